#include "engine/render/TextureCache.h"

#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Renderer.h"

namespace mf {

bool TextureCache::pngSize(const std::string& bytes, int& width, int& height) {
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (bytes.size() < 24 || bytes.compare(0, 8, reinterpret_cast<const char*>(sig), 8) != 0) {
        return false;
    }
    auto be32 = [&](size_t at) {
        return (unsigned(uint8_t(bytes[at])) << 24) | (unsigned(uint8_t(bytes[at + 1])) << 16) |
               (unsigned(uint8_t(bytes[at + 2])) << 8) | unsigned(uint8_t(bytes[at + 3]));
    };
    width = int(be32(16));
    height = int(be32(20));
    return width > 0 && height > 0;
}

void TextureCache::removeAllTextures() {
    _textures.clear();
    _placeholder.reset();
}

Texture* TextureCache::placeholder() {
    if (!_placeholder) {
        constexpr int kSize = 32;
        if (_renderer != nullptr) {
            // Magenta and black checks: impossible to mistake for a real picture.
            std::vector<uint8_t> px(kSize * kSize * 4);
            for (int y = 0; y < kSize; ++y) {
                for (int x = 0; x < kSize; ++x) {
                    const bool on = ((x / 8) + (y / 8)) % 2 == 0;
                    uint8_t* p = &px[size_t(y * kSize + x) * 4];
                    p[0] = on ? 255 : 0;
                    p[1] = 0;
                    p[2] = on ? 255 : 0;
                    p[3] = 255;
                }
            }
            _placeholder = _renderer->createTexture(kSize, kSize, px.data(), "<placeholder>");
        }
        if (!_placeholder) {
            _placeholder = Texture::sizeOnly(kSize, kSize);
        }
        _placeholder->setPlaceholder(true);
    }
    return _placeholder.get();
}

Texture* TextureCache::getTextureForKey(const std::string& name) const {
    auto it = _textures.find(name);
    return it == _textures.end() ? nullptr : it->second.get();
}

bool TextureCache::hasPicture(const std::string& name) const {
    Texture* t = getTextureForKey(name);
    return t != nullptr && !t->isPlaceholder();
}

Texture* TextureCache::addImage(const std::string& name) {
    if (Texture* t = getTextureForKey(name)) {
        return t;
    }
    const std::string bytes = FileUtils::getInstance()->getStringFromFile(name);
    RefPtr<Texture> tex;
    if (bytes.empty()) {
        log("TextureCache: missing picture %s", name.c_str());
    } else if (_renderer != nullptr) {
        tex = _renderer->createTexture(std::vector<uint8_t>(bytes.begin(), bytes.end()), name);
        if (!tex) {
            log("TextureCache: cannot decode picture %s", name.c_str());
        }
    } else {
        int w = 0, h = 0;
        if (pngSize(bytes, w, h)) {
            tex = Texture::sizeOnly(w, h);
        } else {
            log("TextureCache: cannot decode picture %s", name.c_str());
        }
    }
    if (!tex) {
        tex = placeholder();
    } else {
        tex->setPath(name);
    }
    _textures[name] = tex;
    return tex.get();
}

}  // namespace mf
