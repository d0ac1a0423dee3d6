#pragma once

#include <map>
#include <string>

#include "engine/base/Ref.h"
#include "engine/render/Texture.h"

namespace mf {

class Renderer;

// Loads each picture once. A missing or broken picture is logged once by name and replaced by
// a visible placeholder, so the game goes on. Without a renderer (pure logic tests) textures
// carry only their size, read from the PNG header.
class TextureCache {
public:
    void setRenderer(Renderer* r) { _renderer = r; }
    Renderer* getRenderer() const { return _renderer; }
    // Never nullptr: the placeholder stands in for a picture that cannot be had.
    Texture* addImage(const std::string& name);
    Texture* getTextureForKey(const std::string& name) const;
    bool hasPicture(const std::string& name) const;
    // Drops every picture and the placeholder (made again when next needed).
    void removeAllTextures();
    size_t size() const { return _textures.size(); }
    Texture* placeholder();

    // The size of a PNG from its header; false when the bytes are not a PNG.
    static bool pngSize(const std::string& bytes, int& width, int& height);

private:
    Renderer* _renderer = nullptr;
    std::map<std::string, RefPtr<Texture>> _textures;
    RefPtr<Texture> _placeholder;
};

}  // namespace mf
