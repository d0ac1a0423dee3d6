#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/render/Texture.h"

namespace mf {

class Renderer;

// Loads each picture once. A missing or broken picture is logged once by name and replaced by
// a visible placeholder, so the game goes on. Without a renderer (pure logic tests) textures
// carry only their size, read from the PNG header.
class TextureCache {
public:
    TextureCache();
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    void setRenderer(Renderer* r) { _renderer = r; }
    Renderer* getRenderer() const { return _renderer; }
    // Never nullptr: the placeholder stands in for a picture that cannot be had.
    Texture* addImage(const std::string& name);
    Texture* getTextureForKey(const std::string& name) const;
    bool hasPicture(const std::string& name) const;
    // Drops every picture and the placeholder (made again when next needed).
    void removeAllTextures();
    // Drops one picture (and its texture from a prefetch under way); its texture goes once no
    // sprite holds it any more.
    void removeTexture(const std::string& name);

    // Reads the pictures now and decodes them on a worker thread; `pump` makes their textures
    // on the main thread, so that a screen about to show them never waits for a decode. A
    // picture the renderer cannot decode off the main thread is loaded by `pump` as `addImage`
    // would.
    void prefetch(const std::vector<std::string>& names);
    // Makes the textures of at most `budget` decoded pictures; the director calls it every
    // frame.
    void pump(size_t budget = 1);
    // True while a prefetch has pictures left to decode or to make textures of.
    bool prefetching() const { return !_prefetches.empty(); }
    // True when every one of `names` is in the cache (loaded, prefetched, or a placeholder).
    bool hasAll(const std::vector<std::string>& names) const;
    size_t size() const { return _textures.size(); }
    Texture* placeholder();

    // The size of a PNG from its header; false when the bytes are not a PNG.
    static bool pngSize(const std::string& bytes, int& width, int& height);

private:
    struct Prefetch;
    Renderer* _renderer = nullptr;
    std::vector<std::unique_ptr<Prefetch>> _prefetches;
    std::map<std::string, RefPtr<Texture>> _textures;
    RefPtr<Texture> _placeholder;
};

}  // namespace mf
