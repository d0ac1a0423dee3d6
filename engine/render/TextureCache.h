#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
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

    // Turns a PNG's bytes into RGBA pixels on any thread, with no renderer.
    using Decoder = std::function<bool(const std::vector<uint8_t>& encoded, int& width, int& height,
                                       std::vector<uint8_t>& rgba)>;

    void setRenderer(Renderer* r) { _renderer = r; }
    // Decodes the prefetches started while there is no renderer yet (the first pictures of
    // the run, decoded while the window opens).
    void setDecoder(Decoder d) { _decoder = std::move(d); }
    Renderer* getRenderer() const { return _renderer; }
    // Never nullptr: the placeholder stands in for a picture that cannot be had. A picture a
    // prefetch is decoding is waited for rather than decoded twice.
    Texture* addImage(const std::string& name);
    Texture* getTextureForKey(const std::string& name) const;
    bool hasPicture(const std::string& name) const;
    // Drops every picture and the placeholder (made again when next needed), and forgets which
    // pictures were kept.
    void removeAllTextures();
    // Drops one picture (and its texture from a prefetch under way); its texture goes once no
    // sprite holds it any more.
    void removeTexture(const std::string& name);
    // Drops every picture that nothing but the cache holds (no sprite, frame or screen), except
    // those kept; gives how many went. The director calls it once a screen has been left, with
    // that screen's name: what went is remembered as that screen's pictures.
    size_t removeUnusedTextures(const std::string& screen = {});
    // Prefetches the pictures freed when `screen` was last left, for a screen that is about to
    // be shown again: it then finds them decoded.
    void prefetchScreen(const std::string& screen);
    // While on, every picture asked for is kept for the whole run: for pictures a dialog must
    // find ready whichever screen opens it.
    void setKeepingLoads(bool on) { _keepingLoads = on; }
    bool isKept(const std::string& name) const { return _kept.count(name) != 0; }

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
    // True when a prefetch under way will make `name`.
    bool pending(const std::string& name) const;
    // The texture of a picture a prefetch has under way, waited for; nullptr when none has.
    RefPtr<Texture> takePrefetched(const std::string& name);
    RefPtr<Texture> makeTexture(const std::string& name, int width, int height,
                                const std::vector<uint8_t>& rgba, bool ok);

    Renderer* _renderer = nullptr;
    Decoder _decoder;
    bool _keepingLoads = false;
    std::set<std::string> _kept;
    std::map<std::string, std::vector<std::string>> _screenPictures;
    std::vector<std::unique_ptr<Prefetch>> _prefetches;
    std::map<std::string, RefPtr<Texture>> _textures;
    RefPtr<Texture> _placeholder;
};

}  // namespace mf
