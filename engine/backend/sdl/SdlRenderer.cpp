#include "engine/backend/sdl/SdlRenderer.h"

#include <SDL2/SDL_image.h>

#include "engine/base/Log.h"

namespace mf {

namespace {

SDL_BlendMode toSdl(BlendMode b) {
    return b == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
}

RefPtr<Texture> adopt(Texture* t) {
    RefPtr<Texture> p(t);
    t->release();  // the RefPtr holds the only reference now
    return p;
}

}  // namespace

SdlTexture::SdlTexture(SDL_Texture* texture, int width, int height,
                       std::shared_ptr<bool> rendererAlive)
    : Texture(width, height), _texture(texture), _alive(std::move(rendererAlive)) {}

SdlTexture::~SdlTexture() {
    if (*_alive && _texture != nullptr) {
        SDL_DestroyTexture(_texture);
    }
}

SdlRenderer::SdlRenderer(SDL_Renderer* renderer)
    : _renderer(renderer), _alive(std::make_shared<bool>(true)) {
    SDL_GetRendererOutputSize(_renderer, &_frameW, &_frameH);
    _vertices.reserve(4096);
    _indices.reserve(6144);
}

SdlRenderer::~SdlRenderer() {
    *_alive = false;
}

RefPtr<Texture> SdlRenderer::createTexture(const std::vector<uint8_t>& encoded,
                                           const std::string& name) {
    if (encoded.empty()) {
        return {};
    }
    SDL_RWops* rw = SDL_RWFromConstMem(encoded.data(), int(encoded.size()));
    if (rw == nullptr) {
        return {};
    }
    SDL_Texture* t = IMG_LoadTexture_RW(_renderer, rw, 1);
    if (t == nullptr) {
        log("SdlRenderer: cannot decode %s: %s", name.c_str(), IMG_GetError());
        return {};
    }
    int w = 0, h = 0;
    SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    auto texture = adopt(new SdlTexture(t, w, h, _alive));
    texture->setPath(name);
    return texture;
}

RefPtr<Texture> SdlRenderer::createTexture(int width, int height, const uint8_t* rgba,
                                           const std::string& name) {
    if (width <= 0 || height <= 0 || rgba == nullptr) {
        return {};
    }
    SDL_Texture* t = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                       width, height);
    if (t == nullptr) {
        log("SdlRenderer: cannot make the texture %s (%dx%d): %s", name.c_str(), width, height,
            SDL_GetError());
        return {};
    }
    SDL_UpdateTexture(t, nullptr, rgba, width * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    auto texture = adopt(new SdlTexture(t, width, height, _alive));
    texture->setPath(name);
    return texture;
}

void SdlRenderer::beginFrame(const Color4B& clear) {
    _stats = Stats{};
    _vertices.clear();
    _indices.clear();
    SDL_GetRendererOutputSize(_renderer, &_frameW, &_frameH);
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(_renderer, clear.r, clear.g, clear.b, clear.a);
    SDL_RenderClear(_renderer);
}

void SdlRenderer::drawTriangles(Texture* texture, const Vertex* vertices, size_t vertexCount,
                                const uint16_t* indices, size_t indexCount, BlendMode blend) {
    if (vertices == nullptr || vertexCount == 0) {
        return;
    }
    SDL_Texture* handle = nullptr;
    if (texture != nullptr) {
        if (auto* t = dynamic_cast<SdlTexture*>(texture)) {
            handle = t->handle();
        }
    }
    if (!_vertices.empty() && (handle != _batchTexture || blend != _batchBlend)) {
        flush();
    }
    _batchTexture = handle;
    _batchBlend = blend;

    const float sx = _designSize.width > 0 ? float(_frameW) / _designSize.width : 1.0f;
    const float sy = _designSize.height > 0 ? float(_frameH) / _designSize.height : 1.0f;
    const float fh = float(_frameH);
    const int base = int(_vertices.size());
    for (size_t i = 0; i < vertexCount; ++i) {
        const Vertex& v = vertices[i];
        _vertices.push_back(SDL_Vertex{SDL_FPoint{v.x * sx, fh - v.y * sy},
                                       SDL_Color{v.color.r, v.color.g, v.color.b, v.color.a},
                                       SDL_FPoint{v.u, v.v}});
    }
    if (indices == nullptr || indexCount == 0) {
        // No index list: the vertices are a plain triangle list.
        for (size_t i = 0; i + 2 < vertexCount; i += 3) {
            for (size_t k = 0; k < 3; ++k) {
                _indices.push_back(base + int(i + k));
            }
        }
        return;
    }
    for (size_t i = 0; i + 2 < indexCount; i += 3) {
        // A triangle naming a vertex that does not exist is dropped, not drawn from garbage.
        if (indices[i] >= vertexCount || indices[i + 1] >= vertexCount ||
            indices[i + 2] >= vertexCount) {
            continue;
        }
        for (size_t k = 0; k < 3; ++k) {
            _indices.push_back(base + int(indices[i + k]));
        }
    }
}

void SdlRenderer::flush() {
    if (_vertices.empty()) {
        return;
    }
    if (!_indices.empty()) {
        const SDL_BlendMode mode = toSdl(_batchBlend);
        if (_batchTexture != nullptr) {
            SDL_SetTextureBlendMode(_batchTexture, mode);
        } else {
            SDL_SetRenderDrawBlendMode(_renderer, mode);
        }
        SDL_RenderGeometry(_renderer, _batchTexture, _vertices.data(), int(_vertices.size()),
                           _indices.data(), int(_indices.size()));
        ++_stats.drawCalls;
        _stats.triangles += unsigned(_indices.size() / 3);
    }
    _vertices.clear();
    _indices.clear();
}

void SdlRenderer::endFrame() {
    flush();
}

void SdlRenderer::present() {
    flush();
    SDL_RenderPresent(_renderer);
}

bool SdlRenderer::readPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
    flush();
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(_renderer, &w, &h) != 0 || w <= 0 || h <= 0) {
        return false;
    }
    rgba.assign(size_t(w) * size_t(h) * 4, 0);
    if (SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), w * 4) != 0) {
        log("SdlRenderer: cannot read the frame: %s", SDL_GetError());
        return false;
    }
    width = w;
    height = h;
    return true;
}

Size SdlRenderer::getFrameSize() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(_renderer, &w, &h);
    return Size(float(w), float(h));
}

std::string SdlRenderer::driverName() const {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(_renderer, &info) != 0 || info.name == nullptr) {
        return "unknown";
    }
    return info.name;
}

}  // namespace mf
