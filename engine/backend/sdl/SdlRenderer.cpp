#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/backend/sdl/SdlPng.h"
#include "engine/backend/sdl/SoftBlit.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

#include "engine/base/LargeBlocks.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace mf {

namespace {

SDL_BlendMode toSdl(BlendMode b) {
    return b == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
}

// Whether every pixel of 4-byte pixels with alpha in the fourth byte (RGBA32, and ARGB8888 on
// a little-endian machine) is fully opaque.
bool allOpaque(const uint8_t* pixels, int width, int height, int pitch) {
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = pixels + size_t(y) * size_t(pitch);
        for (int x = 0; x < width; ++x) {
            if (row[size_t(x) * 4 + 3] != 255) {
                return false;
            }
        }
    }
    return true;
}

// The smallest rectangle (left, top, right, bottom) holding the vertices `idx` names.
template <class Index>
void extent(const SDL_Vertex* v, const Index* idx, int count, float box[4]) {
    box[0] = box[2] = v[idx[0]].position.x;
    box[1] = box[3] = v[idx[0]].position.y;
    for (int k = 1; k < count; ++k) {
        const SDL_FPoint& p = v[idx[k]].position;
        box[0] = std::min(box[0], p.x);
        box[1] = std::min(box[1], p.y);
        box[2] = std::max(box[2], p.x);
        box[3] = std::max(box[3], p.y);
    }
}

// The pixel rectangle that holds a box (left, top, right, bottom), one pixel wider on each side
// for the filtering of its edges.
SDL_Rect boxBounds(const float box[4]) {
    // Far past any frame is as good as at a million pixels, and makes whole numbers safely.
    auto whole = [](float f, bool up) {
        const float c = std::isnan(f) ? 0.0f : std::clamp(f, -1e6f, 1e6f);
        return int(up ? std::ceil(c) : std::floor(c));
    };
    const int left = whole(box[0], false) - 1, top = whole(box[1], false) - 1;
    return SDL_Rect{left, top, whole(box[2], true) + 1 - left, whole(box[3], true) + 1 - top};
}

// Which corner of an upright rectangle each of four vertices is: `at` gets the vertices at the
// top left, top right, bottom right and bottom left, `box` the rectangle (left, top, right,
// bottom). False when they are not the corners of one rectangle of some size.
bool uprightCorners(const SDL_Vertex* v, const uint16_t corners[4], int at[4], float box[4]) {
    extent(v, corners, 4, box);
    const float left = box[0], top = box[1], right = box[2], bottom = box[3];
    if (!(right > left) || !(bottom > top)) {
        return false;
    }
    std::fill(at, at + 4, -1);
    for (int i = 0; i < 4; ++i) {
        const SDL_FPoint& p = v[corners[i]].position;
        const bool l = p.x == left, r = p.x == right, t = p.y == top, bt = p.y == bottom;
        const int slot = t && l ? 0 : t && r ? 1 : bt && r ? 2 : bt && l ? 3 : -1;
        if (slot < 0 || at[slot] >= 0) {
            return false;
        }
        at[slot] = corners[i];
    }
    return true;
}

uint64_t g_nextTextureSerial = 1;  // 0 stands for "no texture"
size_t g_liveTextures = 0;
size_t g_liveTextureBytes = 0;
std::set<const SdlTexture*>& liveTextures() {
    static std::set<const SdlTexture*> live;
    return live;
}

}  // namespace

SdlTexture::SdlTexture(SDL_Texture* texture, int width, int height,
                       std::shared_ptr<bool> rendererAlive)
    : Texture(width, height),
      _texture(texture),
      _serial(g_nextTextureSerial++),
      _alive(std::move(rendererAlive)) {
    ++g_liveTextures;
    g_liveTextureBytes += size_t(width) * size_t(height) * 4;
    liveTextures().insert(this);
}

void SdlTexture::forEachLive(const std::function<void(const SdlTexture&)>& visit) {
    for (const SdlTexture* t : liveTextures()) {
        visit(*t);
    }
}

size_t SdlTexture::liveCount() {
    return g_liveTextures;
}

size_t SdlTexture::liveBytes() {
    return g_liveTextureBytes;
}

int SdlTexture::opaqueInset(const SDL_Rect& part) {
    if (_opaque) {
        return 0;
    }
    const uint64_t key = (uint64_t(uint16_t(part.x)) << 48) | (uint64_t(uint16_t(part.y)) << 32) |
                         (uint64_t(uint16_t(part.w)) << 16) | uint64_t(uint16_t(part.h));
    if (auto found = _insets.find(key); found != _insets.end()) {
        return found->second;
    }
    int inset = -1;
    void* pixels = nullptr;
    int pitch = 0;
    const bool inside = part.x >= 0 && part.y >= 0 && part.w > 0 && part.h > 0 &&
                        part.x + part.w <= getPixelsWide() && part.y + part.h <= getPixelsHigh();
    // Only a streaming texture of 4-byte pixels with alpha in the fourth byte can be read.
    Uint32 format = 0;
    if (inside && handle() != nullptr && SDL_BYTEORDER == SDL_LIL_ENDIAN &&
        SDL_QueryTexture(_texture, &format, nullptr, nullptr, nullptr) == 0 &&
        format == SDL_PIXELFORMAT_ARGB8888 &&
        SDL_LockTexture(_texture, &part, &pixels, &pitch) == 0) {
        // Every see-through pixel must lie in a corner square of the inset's side.
        int most = 0;
        for (int y = 0; y < part.h; ++y) {
            const uint8_t* row = static_cast<const uint8_t*>(pixels) + size_t(y) * size_t(pitch);
            const int dy = std::min(y, part.h - 1 - y);
            for (int x = 0; x < part.w; ++x) {
                if (row[size_t(x) * 4 + 3] != 255) {
                    most = std::max(most, std::max(std::min(x, part.w - 1 - x), dy) + 1);
                }
            }
        }
        SDL_UnlockTexture(_texture);
        // Corners that take much of the part leave too little to copy to be worth the parts.
        if (most * 4 <= std::min(part.w, part.h)) {
            inset = most;
        }
    }
    _insets[key] = inset;
    return inset;
}

void SdlTexture::filledIn(bool opaqueRows, bool last) {
    _filledOpaque = _filledOpaque && opaqueRows;
    if (last) {
        _opaque = _filledOpaque;
        _insets.clear();
        _serial = g_nextTextureSerial++;
    }
}

size_t SdlTexture::pixelBytes() const {
    return _givenUp ? 0 : size_t(getPixelsWide()) * size_t(getPixelsHigh()) * 4;
}

SdlTexture* SdlTexture::standIn(const std::string& key, SDL_Rect& at) const {
    if (!_standIn || key != _standInKey) {
        return nullptr;
    }
    at = _standInAt;
    return static_cast<SdlTexture*>(_standIn.get());
}

void SdlTexture::giveUpPixels(RefPtr<Texture> standIn, const std::string& key, const SDL_Rect& at) {
    _standIn = std::move(standIn);
    _standInKey = key;
    _standInAt = at;
    if (_givenUp) {
        return;
    }
    g_liveTextureBytes -= pixelBytes();
    _givenUp = true;
    if (*_alive && _texture != nullptr) {
        SDL_DestroyTexture(_texture);
    }
    _texture = nullptr;
}

void SdlTexture::takePixels(SDL_Texture* texture) {
    if (*_alive && _texture != nullptr) {
        SDL_DestroyTexture(_texture);
    }
    _texture = texture;
    if (_givenUp) {
        _givenUp = false;
        g_liveTextureBytes += pixelBytes();
    }
}

SdlTexture::~SdlTexture() {
    --g_liveTextures;
    liveTextures().erase(this);
    g_liveTextureBytes -= pixelBytes();
    if (*_alive && _texture != nullptr) {
        SDL_DestroyTexture(_texture);
    }
}

// Fences where the context has them (GL 3.2, GLES 3, ARB_sync), else glFinish.
struct SdlRenderer::GlSync {
    using FenceSync = void* (*)(unsigned condition, unsigned flags);
    using ClientWaitSync = unsigned (*)(void* sync, unsigned flags, uint64_t timeoutNs);
    using DeleteSync = void (*)(void* sync);
    using Finish = void (*)();
    static constexpr unsigned kGpuCommandsComplete = 0x9117;
    static constexpr unsigned kFlushCommands = 0x1;
    static constexpr uint64_t kWaitAtMostNs = 1000000000;

    FenceSync fenceSync = nullptr;
    ClientWaitSync clientWaitSync = nullptr;
    DeleteSync deleteSync = nullptr;
    Finish finish = nullptr;
    void* fence = nullptr;  // set after the last present
};

SdlRenderer::SdlRenderer(SDL_Renderer* renderer)
    : _renderer(renderer), _alive(std::make_shared<bool>(true)) {
    SDL_GetRendererOutputSize(_renderer, &_frameW, &_frameH);
    for (FrameRecord* f : {&_frame, &_shown}) {
        f->vertices.reserve(4096);
        f->indices.reserve(6144);
        f->batches.reserve(256);
    }
    _software = driverName() == "software";
    const char* video = SDL_GetCurrentVideoDriver();
    if (video != nullptr && SDL_strcmp(video, "offscreen") == 0 &&
        driverName().rfind("opengl", 0) == 0) {
        auto gl = std::make_unique<GlSync>();
        if (SDL_GL_ExtensionSupported("GL_ARB_sync") == SDL_TRUE) {
            gl->fenceSync =
                reinterpret_cast<GlSync::FenceSync>(SDL_GL_GetProcAddress("glFenceSync"));
            gl->clientWaitSync =
                reinterpret_cast<GlSync::ClientWaitSync>(SDL_GL_GetProcAddress("glClientWaitSync"));
            gl->deleteSync =
                reinterpret_cast<GlSync::DeleteSync>(SDL_GL_GetProcAddress("glDeleteSync"));
        }
        gl->finish = reinterpret_cast<GlSync::Finish>(SDL_GL_GetProcAddress("glFinish"));
        if (gl->fenceSync == nullptr || gl->clientWaitSync == nullptr ||
            gl->deleteSync == nullptr) {
            gl->fenceSync = nullptr;
        }
        if (gl->fenceSync != nullptr || gl->finish != nullptr) {
            _gl = std::move(gl);
        }
    }
}

void SdlRenderer::throttle() {
    if (!_gl) {
        return;
    }
    if (_gl->fenceSync == nullptr) {
        _gl->finish();
        return;
    }
    if (_gl->fence != nullptr) {
        _gl->clientWaitSync(_gl->fence, GlSync::kFlushCommands, GlSync::kWaitAtMostNs);
        _gl->deleteSync(_gl->fence);
    }
    _gl->fence = _gl->fenceSync(GlSync::kGpuCommandsComplete, 0);
}

SdlRenderer::~SdlRenderer() {
    if (_gl && _gl->fence != nullptr) {
        _gl->deleteSync(_gl->fence);
    }
    releaseDimmedLayer();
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
    bool opaque = false;
    SDL_Texture* t = _software ? softwareTexture(rw, opaque) : IMG_LoadTexture_RW(_renderer, rw, 1);
    if (t == nullptr) {
        log("SdlRenderer: cannot decode %s: %s", name.c_str(), IMG_GetError());
        return {};
    }
    int w = 0, h = 0;
    SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    auto* made = new SdlTexture(t, w, h, _alive);
    made->setOpaque(opaque);
    RefPtr<Texture> texture = adoptRef<Texture>(made);
    texture->setPath(name);
    return texture;
}

SDL_Texture* SdlRenderer::softwareTexture(SDL_RWops* rw, bool& opaque) {
    // The window's own pixel layout with alpha: SDL's software blitters have fast paths for it,
    // and convert every other layout pixel by pixel on every draw.
    SDL_Surface* loaded = IMG_Load_RW(rw, 1);
    SDL_Surface* surface =
        loaded != nullptr ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    SDL_FreeSurface(loaded);
    if (surface == nullptr) {
        return nullptr;
    }
    SDL_LockSurface(surface);
    opaque =
        SDL_BYTEORDER == SDL_LIL_ENDIAN && allOpaque(static_cast<const uint8_t*>(surface->pixels),
                                                     surface->w, surface->h, surface->pitch);
    SDL_UnlockSurface(surface);
    // Streaming, so that its pixels can be read back (see SdlTexture::opaqueInset).
    SDL_Texture* t = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888,
                                       SDL_TEXTUREACCESS_STREAMING, surface->w, surface->h);
    if (t != nullptr) {
        SDL_UpdateTexture(t, nullptr, surface->pixels, surface->pitch);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    }
    SDL_FreeSurface(surface);
    return t;
}

bool SdlRenderer::restorePixels(SdlTexture& texture) {
    if (!texture.pixelsGivenUp()) {
        return texture.handle() != nullptr;
    }
    if (texture.pixelsLost()) {
        return false;
    }
    const std::vector<uint8_t> bytes = FileUtils::getInstance()->getDataFromFile(texture.getPath());
    SDL_RWops* rw = bytes.empty() ? nullptr : SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    bool opaque = false;
    SDL_Texture* t = rw != nullptr ? softwareTexture(rw, opaque) : nullptr;
    int w = 0, h = 0;
    if (t != nullptr) {
        SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
    }
    if (t == nullptr || w != texture.getPixelsWide() || h != texture.getPixelsHigh() ||
        opaque != texture.opaque()) {
        // Drawn as a plain quad from now on, which shows that the file went or changed.
        log("SdlRenderer: cannot read %s again", texture.getPath().c_str());
        texture.losePixels();
        if (t != nullptr) {
            SDL_DestroyTexture(t);
        }
        return false;
    }
    log("SdlRenderer: %s read again (%dx%d)", texture.getPath().c_str(), w, h);
    texture.takePixels(t);
    return true;
}

bool SdlRenderer::frameDraws(uint64_t serial) const {
    if (_batchSerial == serial && _frame.vertices.size() > _batchVertex) {
        return true;
    }
    return std::any_of(_frame.batches.begin(), _frame.batches.end(),
                       [serial](const Batch& b) { return b.textureSerial == serial; });
}

RefPtr<Texture> SdlRenderer::createTexture(int width, int height, const uint8_t* rgba,
                                           const std::string& name) {
    if (width <= 0 || height <= 0 || rgba == nullptr) {
        return {};
    }
    // In software, the window's pixel layout (see the other createTexture), converted straight
    // into the texture's own pixels: through a copy of its own first, a picture of the window's
    // size costs a whole frame's budget.
    const Uint32 format = _software ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGBA32;
    SDL_Texture* t = SDL_CreateTexture(
        _renderer, format, _software ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC,
        width, height);
    if (t == nullptr) {
        log("SdlRenderer: cannot make the texture %s (%dx%d): %s", name.c_str(), width, height,
            SDL_GetError());
        return {};
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (format == SDL_PIXELFORMAT_RGBA32) {
        SDL_UpdateTexture(t, nullptr, rgba, width * 4);
    } else if (SDL_LockTexture(t, nullptr, &pixels, &pitch) == 0) {
        SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_RGBA32, rgba, width * 4, format, pixels,
                          pitch);
        SDL_UnlockTexture(t);
    } else {
        std::vector<uint8_t> converted(size_t(width) * size_t(height) * 4);
        SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_RGBA32, rgba, width * 4, format,
                          converted.data(), width * 4);
        SDL_UpdateTexture(t, nullptr, converted.data(), width * 4);
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    auto* made = new SdlTexture(t, width, height, _alive);
    made->setOpaque(_software && allOpaque(rgba, width, height, width * 4));
    RefPtr<Texture> texture = adoptRef<Texture>(made);
    texture->setPath(name);
    return texture;
}

bool SdlRenderer::decode(const std::vector<uint8_t>& encoded, int& width, int& height,
                         std::vector<uint8_t>& rgba) const {
    return decodePng(encoded, width, height, rgba);
}

RefPtr<Texture> SdlRenderer::createEmptyTexture(int width, int height, const std::string& name) {
    if (width <= 0 || height <= 0) {
        return {};
    }
    // The layout and access of the textures made from pixels (see createTexture).
    SDL_Texture* t = SDL_CreateTexture(
        _renderer, _software ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGBA32,
        _software ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC, width, height);
    if (t == nullptr) {
        log("SdlRenderer: cannot make the texture %s (%dx%d): %s", name.c_str(), width, height,
            SDL_GetError());
        return {};
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    RefPtr<Texture> texture = adoptRef<Texture>(new SdlTexture(t, width, height, _alive));
    texture->setPath(name);
    return texture;
}

void SdlRenderer::prepareTexture(int width, int height) {
    // In software a texture's pixels are a block of SDL's memory, which takes the large blocks'
    // spares (see SdlRuntime): one of its size made now, its pages in place, spares the main
    // thread their faults. The margin holds SDL's alignment.
    if (_software && width > 0 && height > 0 && width <= 8192 && height <= 8192) {
        blocks::reserve(size_t(width) * size_t(height) * 4 + 4096);
    }
}

void SdlRenderer::updateTexture(Texture* texture, int top, int rows, const uint8_t* rgba,
                                bool last) {
    auto* t = dynamic_cast<SdlTexture*>(texture);
    if (t == nullptr || t->handle() == nullptr || rgba == nullptr || top < 0 || rows <= 0 ||
        top + rows > t->getPixelsHigh()) {
        return;
    }
    const int width = t->getPixelsWide();
    const SDL_Rect band{0, top, width, rows};
    void* pixels = nullptr;
    int pitch = 0;
    if (!_software) {
        SDL_UpdateTexture(t->handle(), &band, rgba, width * 4);
    } else if (SDL_LockTexture(t->handle(), &band, &pixels, &pitch) == 0) {
        SDL_ConvertPixels(width, rows, SDL_PIXELFORMAT_RGBA32, rgba, width * 4,
                          SDL_PIXELFORMAT_ARGB8888, pixels, pitch);
        SDL_UnlockTexture(t->handle());
    }
    t->filledIn(_software && allOpaque(rgba, width, rows, width * 4), last);
}

void SdlRenderer::beginFrame(const Color4B& clear) {
    _stats = Stats{};
    ++_frameNumber;
    _innerPixelsLearnt = 0;
    dropStaleTurnedPictures();
    _frame.vertices.clear();
    _frame.indices.clear();
    _frame.batches.clear();
    _frame.clear = clear;
    _batchVertex = 0;
    _batchIndex = 0;
    _state = FrameState::Drawing;
    _clearSubmitted = false;
    _submittedBatches = 0;
    _dirty.clear();
    _layerBatches = 0;
    if (_layer.texture != nullptr && _frameNumber > _lastDimFrame + kLayerFramesKept) {
        releaseDimmedLayer();  // no dialog for a while
        releaseLayerPixels();
    }
    _presentPending = false;
    SDL_GetRendererOutputSize(_renderer, &_frameW, &_frameH);
    _frame.width = _frameW;
    _frame.height = _frameH;
    Renderer::setClipRect(nullptr);
    applyClip();
}

void SdlRenderer::drawTriangles(Texture* texture, const Vertex* vertices, size_t vertexCount,
                                const uint16_t* indices, size_t indexCount, BlendMode blend) {
    if (vertices == nullptr || vertexCount == 0) {
        return;
    }
    const float sx = _designSize.width > 0 ? float(_frameW) / _designSize.width : 1.0f;
    const float sy = _designSize.height > 0 ? float(_frameH) / _designSize.height : 1.0f;
    const float fh = float(_frameH);
    auto toPixels = [&](const Vertex& v) {
        return SDL_Vertex{SDL_FPoint{v.x * sx, fh - v.y * sy},
                          SDL_Color{v.color.r, v.color.g, v.color.b, v.color.a},
                          SDL_FPoint{v.u, v.v}};
    };
    if (_rehearsing) {
        auto* t = dynamic_cast<SdlTexture*>(texture);
        if (_software && t != nullptr && t->handle() != nullptr && !t->pixelsGivenUp() &&
            vertexCount == 4 && indices != nullptr && indexCount == 6 &&
            blend == BlendMode::Alpha) {
            SDL_Vertex corners[4];
            for (size_t i = 0; i < 4; ++i) {
                corners[i] = toPixels(vertices[i]);
            }
            rehearseQuad(*t, indices, corners);
        }
        return;
    }
    SDL_Texture* handle = nullptr;
    uint64_t serial = 0;
    bool opaque = false;
    // A picture that gave up its pixels is drawn from its stand-in, as one quad only.
    SdlTexture* givenUp = nullptr;
    if (texture != nullptr) {
        if (auto* t = dynamic_cast<SdlTexture*>(texture)) {
            if (t->pixelsGivenUp() && _software && vertexCount == 4 && indices != nullptr &&
                indexCount == 6 && blend == BlendMode::Alpha) {
                givenUp = t;  // perhaps its stand-in's quad
            } else if (t->pixelsGivenUp()) {
                restorePixels(*t);
            }
            handle = t->handle();
            serial = handle != nullptr ? t->serial() : 0;
            opaque = t->opaque();
        }
    }
    std::vector<SDL_Vertex>& out = _frame.vertices;
    std::vector<int>& outIndices = _frame.indices;
    auto startBatch = [&](SDL_Texture* h, uint64_t sr, bool op) {
        return openBatch(h, sr, op, blend);
    };
    // Particles: square quads of many sizes, drawn from their picture's strip of sizes.
    if (_software && handle != nullptr && blend == BlendMode::Additive && indices != nullptr &&
        indexCount >= 6 && indexCount % 6 == 0) {
        _scratch.resize(vertexCount);
        for (size_t i = 0; i < vertexCount; ++i) {
            _scratch[i] = toPixels(vertices[i]);
        }
        _scratchIndices.clear();
        if (SdlTexture* strip = sizeStrip(*static_cast<SdlTexture*>(texture), _scratch.data(),
                                          vertexCount, indices, indexCount, _scratchIndices)) {
            const int base = startBatch(strip->handle(), strip->serial(), false);
            out.insert(out.end(), _scratch.begin(), _scratch.end());
            for (int k : _scratchIndices) {
                outIndices.push_back(base + k);
            }
            return;
        }
    }
    // One textured quad turned or scaled: perhaps copied from a picture drawn earlier.
    SDL_Vertex corners[4];
    bool replaced = false;
    SdlTexture* cache = nullptr;
    auto* sdlTexture =
        handle != nullptr || givenUp != nullptr ? static_cast<SdlTexture*>(texture) : nullptr;
    if (_software && sdlTexture != nullptr && vertexCount == 4 && indices != nullptr &&
        indexCount == 6) {
        for (size_t i = 0; i < 4; ++i) {
            corners[i] = toPixels(vertices[i]);
        }
        if (turnedPicture(*sdlTexture, indices, corners, cache)) {
            replaced = true;
            handle = cache->handle();
            serial = cache->serial();
            opaque = cache->opaque();
        } else {
            if (givenUp != nullptr && restorePixels(*givenUp)) {
                handle = givenUp->handle();
                serial = givenUp->serial();
            }
            if (handle != nullptr && blend == BlendMode::Alpha && !opaque &&
                drawInParts(*sdlTexture, indices, corners)) {
                return;
            }
        }
    }
    if (replaced && blend == BlendMode::Alpha && !opaque && drawAroundInner(*cache, corners)) {
        return;
    }
    const int base = startBatch(handle, serial, opaque);
    if (replaced) {
        // Corners clockwise from the top left, split as ringQuad wants them.
        out.insert(out.end(), corners, corners + 4);
        for (int k : {0, 1, 2, 0, 2, 3}) {
            outIndices.push_back(base + k);
        }
        return;
    }
    for (size_t i = 0; i < vertexCount; ++i) {
        out.push_back(toPixels(vertices[i]));
    }
    if (indices == nullptr || indexCount == 0) {
        // No index list: the vertices are a plain triangle list.
        for (size_t i = 0; i + 2 < vertexCount; i += 3) {
            for (size_t k = 0; k < 3; ++k) {
                outIndices.push_back(base + int(i + k));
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
        uint16_t quad[6];
        if (_software && i + 5 < indexCount &&
            ringQuad(out.data() + (out.size() - vertexCount), vertexCount, indices + i,
                     texture != nullptr && handle != nullptr ? texture->getPixelsWide() : 0,
                     texture != nullptr && handle != nullptr ? texture->getPixelsHigh() : 0,
                     quad)) {
            for (uint16_t k : quad) {
                outIndices.push_back(base + int(k));
            }
            i += 3;
            continue;
        }
        for (size_t k = 0; k < 3; ++k) {
            outIndices.push_back(base + int(indices[i + k]));
        }
    }
}

int SdlRenderer::openBatch(SDL_Texture* texture, uint64_t serial, bool opaque, BlendMode blend) {
    if (_frame.vertices.size() > _batchVertex &&
        (texture != _batchTexture || serial != _batchSerial || blend != _batchBlend ||
         opaque != _batchOpaque)) {
        flush();
    }
    _batchTexture = texture;
    _batchSerial = serial;
    _batchOpaque = opaque;
    _batchBlend = blend;
    return int(_frame.vertices.size() - _batchVertex);
}

void SdlRenderer::pushPiece(const SdlTexture& source, const SDL_Rect& part, float x, float y,
                            SDL_Color tint, int dx, int dy, int w, int h) {
    if (w <= 0 || h <= 0) {
        return;
    }
    // Texture coordinates a quarter texel in, so that SDL's truncation finds the texel whatever
    // the rounding (but never past the texture's edge, where SDL refuses the whole call).
    const int textureW = source.getPixelsWide(), textureH = source.getPixelsHigh();
    auto at = [](int texel, int size) {
        return std::min(1.0f, (float(texel) + 0.25f) / float(size));
    };
    const float u0 = at(part.x + dx, textureW), u1 = at(part.x + dx + w, textureW);
    const float v0 = at(part.y + dy, textureH), v1 = at(part.y + dy + h, textureH);
    const float x0 = x + float(dx), y0 = y + float(dy), x1 = x0 + float(w), y1 = y0 + float(h);
    const int base = int(_frame.vertices.size() - _batchVertex);
    _frame.vertices.push_back(SDL_Vertex{SDL_FPoint{x0, y0}, tint, SDL_FPoint{u0, v0}});
    _frame.vertices.push_back(SDL_Vertex{SDL_FPoint{x1, y0}, tint, SDL_FPoint{u1, v0}});
    _frame.vertices.push_back(SDL_Vertex{SDL_FPoint{x1, y1}, tint, SDL_FPoint{u1, v1}});
    _frame.vertices.push_back(SDL_Vertex{SDL_FPoint{x0, y1}, tint, SDL_FPoint{u0, v1}});
    for (int k : {0, 1, 2, 0, 2, 3}) {
        _frame.indices.push_back(base + k);
    }
}

bool SdlRenderer::drawAroundInner(const SdlTexture& source, const SDL_Vertex px[4]) {
    const SDL_Rect& in = source.opaqueInner();
    const int w = source.getPixelsWide(), h = source.getPixelsHigh();
    if (in.w <= 0 || in.h <= 0 || px[0].color.a != 255) {
        return false;
    }
    const SDL_Rect part{0, 0, w, h};
    const float x = px[0].position.x, y = px[0].position.y;
    const SDL_Color tint = px[0].color;
    auto piece = [&](int dx, int dy, int pw, int ph) {
        pushPiece(source, part, x, y, tint, dx, dy, pw, ph);
    };
    openBatch(source.handle(), source.serial(), true, BlendMode::Alpha);
    piece(in.x, in.y, in.w, in.h);
    openBatch(source.handle(), source.serial(), false, BlendMode::Alpha);
    piece(0, 0, w, in.y);
    piece(0, in.y, in.x, in.h);
    piece(in.x + in.w, in.y, w - in.x - in.w, in.h);
    piece(0, in.y + in.h, w, h - in.y - in.h);
    return true;
}

bool SdlRenderer::drawInParts(SdlTexture& source, const uint16_t* six, const SDL_Vertex px[4]) {
    const int textureW = source.getPixelsWide(), textureH = source.getPixelsHigh();
    uint16_t ring[6];
    if (!ringQuad(px, 4, six, textureW, textureH, ring) || px[0].color.a != 255) {
        return false;
    }
    const SDL_Vertex& tl = px[ring[0]];
    const SDL_Vertex& br = px[ring[2]];
    // The rectangles SDL copies the quad from and to, worked out as it does.
    const SDL_Rect part{int(tl.tex_coord.x * float(textureW)),
                        int(tl.tex_coord.y * float(textureH)), 0, 0};
    const int partW = int(br.tex_coord.x * float(textureW) - float(part.x));
    const int partH = int(br.tex_coord.y * float(textureH) - float(part.y));
    const float left = tl.position.x, top = tl.position.y;
    if ((left < 0.0f && left != std::floor(left)) || (top < 0.0f && top != std::floor(top)) ||
        int(br.position.x - left) != partW || int(br.position.y - top) != partH) {
        return false;
    }
    const int inset = source.opaqueInset(SDL_Rect{part.x, part.y, partW, partH});
    if (inset < 0) {
        return false;
    }
    const float x = float(int(left)), y = float(int(top));
    const SDL_Color tint = tl.color;
    auto piece = [&](int dx, int dy, int w, int h) {
        pushPiece(source, part, x, y, tint, dx, dy, w, h);
    };
    const int m = inset, w = partW, h = partH;
    // The opaque cross, copied; the corners it leaves, blended.
    openBatch(source.handle(), source.serial(), true, BlendMode::Alpha);
    piece(m, 0, w - 2 * m, h);
    piece(0, m, m, h - 2 * m);
    piece(w - m, m, m, h - 2 * m);
    if (m > 0) {
        openBatch(source.handle(), source.serial(), false, BlendMode::Alpha);
        piece(0, 0, m, m);
        piece(w - m, 0, m, m);
        piece(0, h - m, m, m);
        piece(w - m, h - m, m, m);
    }
    return true;
}

bool SdlRenderer::ringQuad(const SDL_Vertex* vertices, size_t vertexCount, const uint16_t* six,
                           int textureW, int textureH, uint16_t out[6]) {
    // (a b c) (c b d): the two halves of a quad a-b-d-c split along b-c.
    const uint16_t a = six[0], b = six[1], c = six[2], d = six[5];
    if (six[3] != c || six[4] != b || d >= vertexCount || a == d || b == c || a == b || a == c ||
        b == d || c == d) {
        return false;
    }
    const uint16_t corners[4] = {a, b, c, d};
    const SDL_Vertex& first = vertices[a];
    // With one colour the halves' colours do not depend on the diagonal; with several they
    // would, so those quads are left as drawn.
    for (uint16_t k : corners) {
        if (std::memcmp(&vertices[k].color, &first.color, sizeof first.color) != 0) {
            return false;
        }
    }
    // Only an upright rectangle showing an upright part of its texture at its own size (or a
    // plain coloured one): SDL copies those as rectangles. Every other quad stays with SDL's
    // triangle filler, which draws them all correctly.
    int at[4];
    float box[4];
    if (!uprightCorners(vertices, corners, at, box)) {
        return false;
    }
    const float left = box[0], top = box[1], right = box[2], bottom = box[3];
    const SDL_FPoint& tl = vertices[at[0]].tex_coord;
    const SDL_FPoint& tr = vertices[at[1]].tex_coord;
    const SDL_FPoint& br = vertices[at[2]].tex_coord;
    const SDL_FPoint& bl = vertices[at[3]].tex_coord;
    if (textureW > 0) {
        auto inside = [](float t) { return t >= 0.0f && t <= 1.0f; };
        const bool flat = tl.y == tr.y && bl.y == br.y && tl.x == bl.x && tr.x == br.x;
        const float tw = (tr.x - tl.x) * float(textureW);
        const float th = (bl.y - tl.y) * float(textureH);
        const bool unscaled =
            std::fabs(tw - (right - left)) < 0.01f && std::fabs(th - (bottom - top)) < 0.01f;
        if (!flat || !unscaled || !inside(tl.x) || !inside(tl.y) || !inside(br.x) ||
            !inside(br.y)) {
            return false;
        }
    }
    // The same quad split along the top-left to bottom-right diagonal, corners in clockwise
    // order from the top left: SDL's software renderer copies such a quad as a rectangle,
    // several times faster than filling its two triangles.
    const uint16_t ring[6] = {uint16_t(at[0]), uint16_t(at[1]), uint16_t(at[2]),
                              uint16_t(at[0]), uint16_t(at[2]), uint16_t(at[3])};
    std::copy(ring, ring + 6, out);
    return true;
}

void SdlRenderer::learnInner(TurnedPicture& entry) {
    auto* t = static_cast<SdlTexture*>(entry.texture.get());
    if (entry.innerKnown || entry.madeFrame == _frameNumber || t == nullptr || t->opaque()) {
        return;
    }
    const long pixels = long(t->getPixelsWide()) * long(t->getPixelsHigh());
    if (_innerPixelsLearnt > 0 && _innerPixelsLearnt + pixels > kInnerPixelsAFrame) {
        return;
    }
    _innerPixelsLearnt += pixels;
    entry.innerKnown = true;
    void* readable = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(t->handle(), nullptr, &readable, &pitch) == 0) {
        // A stretched copy made in software: its pixels are at hand.
        t->setOpaqueInner(opaqueInnerOf(static_cast<const uint32_t*>(readable), size_t(pitch) / 4,
                                        t->getPixelsWide(), t->getPixelsHigh()));
        SDL_UnlockTexture(t->handle());
        return;
    }
    SDL_Texture* before = SDL_GetRenderTarget(_renderer);
    if (SDL_SetRenderTarget(_renderer, t->handle()) != 0) {
        return;
    }
    t->setOpaqueInner(opaqueInnerOfTarget(t->getPixelsWide(), t->getPixelsHigh()));
    SDL_SetRenderTarget(_renderer, before);
}

SDL_Rect SdlRenderer::opaqueInnerOfTarget(int w, int h) {
    // A small picture has too little inside to be worth drawing in parts.
    constexpr int kLeast = 16;
    SDL_Rect best{0, 0, 0, 0};
    if (w < kLeast || h < kLeast || w > 512 || h > 512) {
        return best;
    }
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    if (SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4) !=
        0) {
        return best;
    }
    return opaqueInnerOf(pixels.data(), size_t(w), w, h);
}

SDL_Rect SdlRenderer::opaqueInnerOf(const uint32_t* pixels, size_t pitch, int w, int h) {
    constexpr int kLeast = 16;
    SDL_Rect best{0, 0, 0, 0};
    if (w < kLeast || h < kLeast || w > 512 || h > 512) {
        return best;
    }
    // Each row's run of fully opaque pixels through the middle column, [begin, end).
    std::vector<std::pair<int, int>> runs(size_t(h), {0, 0});
    const int middle = w / 2;
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = pixels + size_t(y) * pitch;
        if ((row[middle] >> 24) != 255) {
            continue;
        }
        int begin = middle, end = middle + 1;
        while (begin > 0 && (row[begin - 1] >> 24) == 255) {
            --begin;
        }
        while (end < w && (row[end] >> 24) == 255) {
            ++end;
        }
        runs[size_t(y)] = {begin, end};
    }
    // The largest rectangle of whole rows from those runs: for each first row, the rows below
    // it while their runs overlap and could still give a larger one.
    long bestArea = 0;
    for (int top = 0; top < h; ++top) {
        int left = runs[size_t(top)].first, right = runs[size_t(top)].second;
        for (int bottom = top; bottom<h&& long(right - left) * long(h - top)> bestArea; ++bottom) {
            left = std::max(left, runs[size_t(bottom)].first);
            right = std::min(right, runs[size_t(bottom)].second);
            const long area = long(right - left) * long(bottom + 1 - top);
            if (right > left && area > bestArea) {
                bestArea = area;
                best = SDL_Rect{left, top, right - left, bottom + 1 - top};
            }
        }
    }
    // Worth the parts only when most of the picture can be copied.
    if (bestArea * 2 < long(w) * long(h)) {
        best = SDL_Rect{0, 0, 0, 0};
    }
    return best;
}

void SdlRenderer::beginRehearsal() {
    if (_rehearsing) {
        return;
    }
    _rehearsing = true;
    _rehearsalSpent = false;
    _rehearsalSmall = false;
    _rehearsalLeft = false;
    _clipBeforeRehearsal = _clip;
    _clippingBeforeRehearsal = _clipping;
    _statsBeforeRehearsal = _stats;
    SDL_GetRendererOutputSize(_renderer, &_frameW, &_frameH);
}

bool SdlRenderer::endRehearsal() {
    if (!_rehearsing) {
        return true;
    }
    _rehearsing = false;
    _clip = _clipBeforeRehearsal;
    _clipping = _clippingBeforeRehearsal;
    _stats = _statsBeforeRehearsal;
    return !_rehearsalLeft;
}

bool SdlRenderer::rehearsalMay(long pixels) {
    if (!_rehearsing) {
        return true;
    }
    // A large piece alone, or any number of small ones.
    const bool large = pixels >= kRehearsalLargePixels;
    if (_rehearsalSpent || (large && _rehearsalSmall)) {
        _rehearsalLeft = true;
        return false;
    }
    _rehearsalSpent = large;
    _rehearsalSmall = _rehearsalSmall || !large;
    return true;
}

void SdlRenderer::rehearseQuad(SdlTexture& source, const uint16_t* six, SDL_Vertex px[4]) {
    for (int i = 0; i < 6; ++i) {
        if (six[i] >= 4) {
            return;
        }
    }
    uint16_t ring[6];
    if (ringQuad(px, 4, six, source.getPixelsWide(), source.getPixelsHigh(), ring)) {
        return;
    }
    for (int i = 1; i < 4; ++i) {
        if (std::memcmp(&px[i].color, &px[0].color, sizeof(SDL_Color)) != 0) {
            return;
        }
    }
    SdlTexture* cache = nullptr;
    stretchedPicture(source, six, px, cache);
}

bool SdlRenderer::turnedPicture(SdlTexture& source, const uint16_t* six, SDL_Vertex px[4],
                                SdlTexture*& cache) {
    for (int i = 0; i < 6; ++i) {
        if (six[i] >= 4) {
            return false;
        }
    }
    uint16_t ring[6];
    if (ringQuad(px, 4, six, source.getPixelsWide(), source.getPixelsHigh(), ring)) {
        return false;  // copied as a rectangle already
    }
    float left = px[0].position.x, right = left, top = px[0].position.y, bottom = top;
    for (int i = 0; i < 4; ++i) {
        // A tint or fade of the whole picture is kept for the copy; one across it is not.
        if (std::memcmp(&px[i].color, &px[0].color, sizeof(SDL_Color)) != 0) {
            return false;
        }
        left = std::min(left, px[i].position.x);
        right = std::max(right, px[i].position.x);
        top = std::min(top, px[i].position.y);
        bottom = std::max(bottom, px[i].position.y);
    }
    if (stretchedPicture(source, six, px, cache)) {
        return true;
    }
    // Moving by whole pixels leaves what the filler draws the same, except for a corner off the
    // top or left edge between two pixels (the filler rounds it toward zero, not down).
    constexpr float kLargest = 4096.0f;
    if (!(right - left < kLargest) || !(bottom - top < kLargest)) {
        return false;
    }
    for (int i = 0; i < 4; ++i) {
        const SDL_FPoint& p = px[i].position;
        if ((p.x < 0.0f && p.x != std::floor(p.x)) || (p.y < 0.0f && p.y != std::floor(p.y))) {
            return false;
        }
    }
    const float ox = std::floor(left), oy = std::floor(top);
    const int w = int(std::ceil(right) - ox), h = int(std::ceil(bottom) - oy);
    if (w <= 0 || h <= 0) {
        return false;
    }
    const SDL_Color white{255, 255, 255, 255};
    const SDL_Color tint = px[0].color;
    SDL_Vertex local[4];
    for (int i = 0; i < 4; ++i) {
        local[i] = px[i];
        local[i].position.x -= ox;
        local[i].position.y -= oy;
        local[i].color = white;  // the picture is drawn untinted, and tinted as it is copied
    }
    std::string key(sizeof(uint64_t) + 6 * sizeof(uint16_t) + sizeof local, '\0');
    const uint64_t serial = source.serial();
    std::memcpy(key.data(), &serial, sizeof serial);
    std::memcpy(key.data() + sizeof serial, six, 6 * sizeof(uint16_t));
    std::memcpy(key.data() + sizeof serial + 6 * sizeof(uint16_t), local, sizeof local);
    TurnedPicture& entry = _turned[key];
    const bool seenBefore = entry.lastFrame + 1 >= _frameNumber && entry.lastFrame > 0;
    entry.lastFrame = _frameNumber;
    if (!entry.texture) {
        if (!seenBefore || !restorePixels(source)) {
            return false;  // first seen: perhaps it moves on
        }
        SDL_Texture* before = nullptr;
        SDL_Texture* t = drawnTexture(w, h, before);
        if (t == nullptr) {
            return false;
        }
        SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 0);
        SDL_RenderClear(_renderer);
        SDL_SetTextureBlendMode(source.handle(), SDL_BLENDMODE_NONE);
        int idx[6];
        std::copy(six, six + 6, idx);
        SDL_RenderGeometry(_renderer, source.handle(), local, 4, idx, 6);
        SDL_SetRenderTarget(_renderer, before);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        entry.texture = adoptRef<Texture>(new SdlTexture(t, w, h, _alive));
        entry.madeFrame = _frameNumber;
        entry.texture->setPath(source.getPath() + " (turned)");
    }
    learnInner(entry);
    cache = static_cast<SdlTexture*>(entry.texture.get());
    const float x0 = ox, y0 = oy, x1 = ox + float(w), y1 = oy + float(h);
    px[0] = SDL_Vertex{SDL_FPoint{x0, y0}, tint, SDL_FPoint{0, 0}};
    px[1] = SDL_Vertex{SDL_FPoint{x1, y0}, tint, SDL_FPoint{1, 0}};
    px[2] = SDL_Vertex{SDL_FPoint{x1, y1}, tint, SDL_FPoint{1, 1}};
    px[3] = SDL_Vertex{SDL_FPoint{x0, y1}, tint, SDL_FPoint{0, 1}};
    return true;
}

namespace {

// SDL draws a tinted quad that is an upright rectangle as a copy with the tint set on its
// texture, and leaves it there: a plain copy of that texture made later would take it.
void clearTint(SDL_Texture* texture) {
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
}

// A streaming copy of the render target's pixels, read straight into it, or null when SDL
// cannot make one.
SDL_Texture* readableCopy(SDL_Renderer* renderer, int width, int height) {
    SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                       SDL_TEXTUREACCESS_STREAMING, width, height);
    void* pixels = nullptr;
    int pitch = 0;
    if (t == nullptr) {
        return nullptr;
    }
    if (SDL_LockTexture(t, nullptr, &pixels, &pitch) != 0) {
        SDL_DestroyTexture(t);
        return nullptr;
    }
    const bool read =
        SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels, pitch) == 0;
    SDL_UnlockTexture(t);
    if (!read) {
        SDL_DestroyTexture(t);
        return nullptr;
    }
    return t;
}

}  // namespace

bool SdlRenderer::stretchInto(SDL_Texture* source, const SDL_Rect& part, SDL_Texture* into) {
    Uint32 format = 0;
    int sourceW = 0, sourceH = 0, width = 0, height = 0;
    void* from = nullptr;
    int fromPitch = 0;
    if (SDL_QueryTexture(into, nullptr, nullptr, &width, &height) != 0 ||
        SDL_QueryTexture(source, &format, nullptr, &sourceW, &sourceH) != 0 ||
        SDL_LockTexture(source, nullptr, &from, &fromPitch) != 0) {
        return false;
    }
    void* to = nullptr;
    int toPitch = 0;
    if (SDL_LockTexture(into, nullptr, &to, &toPitch) != 0) {
        SDL_UnlockTexture(source);
        return false;
    }
    // SDL's renderer stretches a copy by this same call, to the nearest texel.
    SDL_Surface* in =
        SDL_CreateRGBSurfaceWithFormatFrom(from, sourceW, sourceH, 32, fromPitch, format);
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormatFrom(to, width, height, 32, toPitch,
                                                          SDL_PIXELFORMAT_ARGB8888);
    SDL_Rect cut = part;
    const bool stretched = in != nullptr && out != nullptr &&
                           SDL_SetSurfaceBlendMode(in, SDL_BLENDMODE_NONE) == 0 &&
                           SDL_BlitScaled(in, &cut, out, nullptr) == 0;
    SDL_FreeSurface(in);
    SDL_FreeSurface(out);
    SDL_UnlockTexture(into);
    SDL_UnlockTexture(source);
    return stretched;
}

SDL_Texture* SdlRenderer::drawnTexture(int width, int height, SDL_Texture*& before) {
    SDL_Texture* t = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888,
                                       SDL_TEXTUREACCESS_TARGET, width, height);
    if (t == nullptr) {
        return nullptr;
    }
    before = SDL_GetRenderTarget(_renderer);
    if (SDL_SetRenderTarget(_renderer, t) != 0) {
        SDL_DestroyTexture(t);
        return nullptr;
    }
    return t;
}

bool SdlRenderer::stretchedPicture(SdlTexture& source, const uint16_t* six, SDL_Vertex px[4],
                                   SdlTexture*& cache) {
    // (a b c) (c b d): the two halves of one quad.
    if (six[3] != six[2] || six[4] != six[1]) {
        return false;
    }
    const uint16_t corners[4] = {six[0], six[1], six[2], six[5]};
    int at[4];
    float box[4];
    if (!uprightCorners(px, corners, at, box)) {
        return false;
    }
    // An upright part of the picture, neither flipped nor turned, at whole texels.
    const SDL_FPoint tl = px[at[0]].tex_coord, tr = px[at[1]].tex_coord;
    const SDL_FPoint br = px[at[2]].tex_coord, bl = px[at[3]].tex_coord;
    if (tl.y != tr.y || bl.y != br.y || tl.x != bl.x || tr.x != br.x) {
        return false;
    }
    const float tw = float(source.getPixelsWide()), th = float(source.getPixelsHigh());
    const float texels[4] = {tl.x * tw, tl.y * th, br.x * tw, br.y * th};
    int whole[4];
    for (int k = 0; k < 4; ++k) {
        whole[k] = int(std::lround(texels[k]));
        if (std::fabs(texels[k] - float(whole[k])) > 0.01f) {
            return false;
        }
    }
    const SDL_Rect part{whole[0], whole[1], whole[2] - whole[0], whole[3] - whole[1]};
    if (part.x < 0 || part.y < 0 || part.w <= 0 || part.h <= 0 || part.x + part.w > int(tw) ||
        part.y + part.h > int(th)) {
        return false;
    }
    // The pixels whose centres the quad covers.
    const int x0 = int(std::ceil(box[0] - 0.5f)), x1 = int(std::ceil(box[2] - 0.5f));
    const int y0 = int(std::ceil(box[1] - 0.5f)), y1 = int(std::ceil(box[3] - 0.5f));
    // A picture blown up far past the frame stays with the filler, which draws only what shows.
    constexpr int kLargest = 4096;
    const int w = x1 - x0, h = y1 - y0;
    if (w <= 0 || h <= 0 || w > kLargest || h > kLargest ||
        long(w) * long(h) > 2 * long(_frameW) * long(_frameH)) {
        return false;
    }
    struct Key {
        uint64_t serial;
        SDL_Rect part;
        int w, h;
    };
    const Key k{source.serial(), part, w, h};
    std::string key(1 + sizeof k, 's');
    std::memcpy(key.data() + 1, &k, sizeof k);
    // The stand-in is kept for one place on the frame (the part of the copy that shows there).
    SDL_Rect place{x0, y0, w, h};
    std::string held = key;
    held.append(reinterpret_cast<const char*>(&place), sizeof place);
    if (SdlTexture* standIn = source.standIn(held, place)) {
        cache = standIn;
    } else if (!restorePixels(source) || !stretchAnew(source, key, held, part, place, cache)) {
        return false;
    }
    const SDL_Color tint = px[0].color;
    const float fx0 = float(place.x), fy0 = float(place.y);
    const float fx1 = float(place.x + place.w), fy1 = float(place.y + place.h);
    px[0] = SDL_Vertex{SDL_FPoint{fx0, fy0}, tint, SDL_FPoint{0, 0}};
    px[1] = SDL_Vertex{SDL_FPoint{fx1, fy0}, tint, SDL_FPoint{1, 0}};
    px[2] = SDL_Vertex{SDL_FPoint{fx1, fy1}, tint, SDL_FPoint{1, 1}};
    px[3] = SDL_Vertex{SDL_FPoint{fx0, fy1}, tint, SDL_FPoint{0, 1}};
    return true;
}

void SdlRenderer::adoptStretch(TurnedPicture& entry, const SdlTexture& source, SDL_Texture* t,
                               const SDL_Rect& at, bool drawn) {
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    auto* made = new SdlTexture(t, at.w, at.h, _alive);
    made->setOpaque(source.opaque());
    entry.texture = adoptRef<Texture>(made);
    entry.texture->setPath(source.getPath() + " (stretched)");
    entry.drawn = drawn;
}

bool SdlRenderer::drawnStretch(TurnedPicture& entry, const SdlTexture& source, const SDL_Rect& at) {
    SDL_Texture* before = nullptr;
    SDL_Texture* t = drawnTexture(at.w, at.h, before);
    if (t == nullptr) {
        return false;
    }
    SDL_SetRenderTarget(_renderer, before);
    adoptStretch(entry, source, t, at, true);
    return true;
}

bool SdlRenderer::stretchAnew(SdlTexture& source, const std::string& key, const std::string& held,
                              const SDL_Rect& part, SDL_Rect& at, SdlTexture*& cache) {
    const long pixels = long(at.w) * long(at.h);
    if (_rehearsing && !_turned.count(key) && !rehearsalMay(pixels)) {
        return false;
    }
    TurnedPicture& entry = _turned[key];
    entry.lastFrame = _frameNumber;
    if (_rehearsing) {
        entry.keptUntil = _frameNumber + kRehearsedFramesKept;
    }
    if (!entry.texture) {
        // A rehearsal makes a large texture in one and fills it in the next, each about as
        // long as a frame may give. A copy of a picture the own blits can read can be read by
        // them too; another is drawn.
        int access = 0;
        const bool readable =
            SDL_QueryTexture(source.handle(), nullptr, &access, nullptr, nullptr) == 0 &&
            access == SDL_TEXTUREACCESS_STREAMING;
        SDL_Texture* t = readable ? SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888,
                                                      SDL_TEXTUREACCESS_STREAMING, at.w, at.h)
                                  : nullptr;
        if (t != nullptr) {
            adoptStretch(entry, source, t, at, false);
        } else if (!drawnStretch(entry, source, at)) {
            _turned.erase(key);
            return false;
        }
        entry.madeFrame = _frameNumber;
        entry.filled = false;
        entry.mayGiveUp = part.x == 0 && part.y == 0 && part.w == source.getPixelsWide() &&
                          part.h == source.getPixelsHigh() && source.isReloadable() &&
                          source.pixelBytes() >= kGiveUpBytes;
        if (size_t(at.w) * size_t(at.h) * 4 <= kKeptStretchBytes &&
            source.pixelBytes() < kGiveUpBytes) {
            entry.framesKept = kStretchFramesKept;
        }
    }
    if (!entry.filled) {
        if (!rehearsalMay(pixels)) {
            return false;
        }
        SDL_Texture* t = static_cast<SdlTexture*>(entry.texture.get())->handle();
        if (t == nullptr) {
            _turned.erase(key);
            return false;
        }
        if (entry.drawn || !stretchInto(source.handle(), part, t)) {
            // Not readable after all: drawn instead.
            if (!entry.drawn && !drawnStretch(entry, source, at)) {
                _turned.erase(key);
                return false;
            }
            t = static_cast<SdlTexture*>(entry.texture.get())->handle();
            SDL_Texture* before = SDL_GetRenderTarget(_renderer);
            if (SDL_SetRenderTarget(_renderer, t) != 0) {
                _turned.erase(key);
                return false;
            }
            // Stretched to the nearest texel, as the triangle filler samples, and untinted: the
            // tint is the copy's.
            SDL_SetTextureBlendMode(source.handle(), SDL_BLENDMODE_NONE);
            SDL_SetTextureScaleMode(source.handle(), SDL_ScaleModeNearest);
            clearTint(source.handle());
            SDL_RenderCopy(_renderer, source.handle(), &part, nullptr);
            SDL_SetTextureScaleMode(source.handle(), SDL_ScaleModeLinear);
            SDL_SetRenderTarget(_renderer, before);
        }
        entry.filled = true;
    }
    if (_rehearsing) {
        return true;
    }
    learnInner(entry);
    cache = static_cast<SdlTexture*>(entry.texture.get());
    // A large picture drawn whole at one place for a while (a background) keeps only the part
    // of the stretched copy that shows on the frame (a sheet of many parts, or a picture being
    // zoomed, keeps its pixels): the stand-in goes with the picture, not with the frames that
    // stop drawing it.
    const bool whole = part.x == 0 && part.y == 0 && part.w == source.getPixelsWide() &&
                       part.h == source.getPixelsHigh();
    SDL_Rect shown{};
    const SDL_Rect frame{0, 0, _frameW, _frameH};
    if (!whole || !source.isReloadable() || source.pixelBytes() < kGiveUpBytes ||
        _frameNumber < entry.madeFrame + kSteadyFrames || frameDraws(source.serial()) ||
        SDL_IntersectRect(&at, &frame, &shown) != SDL_TRUE) {
        return true;
    }
    RefPtr<Texture> standIn = entry.texture;
    if (!SDL_RectEquals(&shown, &at)) {
        SDL_Texture* before = nullptr;
        SDL_Texture* t = drawnTexture(shown.w, shown.h, before);
        if (t == nullptr) {
            return true;
        }
        const SDL_Rect from{shown.x - at.x, shown.y - at.y, shown.w, shown.h};
        SDL_SetTextureBlendMode(cache->handle(), SDL_BLENDMODE_NONE);
        clearTint(cache->handle());
        SDL_RenderCopy(_renderer, cache->handle(), &from, nullptr);
        SDL_SetTextureBlendMode(cache->handle(), SDL_BLENDMODE_BLEND);
        SDL_SetRenderTarget(_renderer, before);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        auto* cut = new SdlTexture(t, shown.w, shown.h, _alive);
        cut->setOpaque(source.opaque());
        standIn = adoptRef<Texture>(cut);
        standIn->setPath(source.getPath() + " (stretched, as shown)");
    }
    source.giveUpPixels(standIn, held, shown);
    _turned.erase(key);
    cache = static_cast<SdlTexture*>(standIn.get());
    at = shown;
    return true;
}

SdlTexture* SdlRenderer::sizeStrip(const SdlTexture& source, SDL_Vertex* px, size_t vertexCount,
                                   const uint16_t* indices, size_t indexCount,
                                   std::vector<int>& ring) {
    if (vertexCount > 4 * kStripQuadsMost) {
        return nullptr;
    }
    std::vector<bool>& used = _scratchUsed;
    used.assign(vertexCount, false);
    SDL_FPoint uv0{0, 0}, uv1{0, 0};
    for (size_t q = 0; q < indexCount; q += 6) {
        const uint16_t* six = indices + q;
        const uint16_t a = six[0], b = six[1], c = six[2], d = six[5];
        if (six[3] != c || six[4] != b || a >= vertexCount || b >= vertexCount ||
            c >= vertexCount || d >= vertexCount) {
            return nullptr;
        }
        const uint16_t corners[4] = {a, b, c, d};
        for (uint16_t k : corners) {
            // Each vertex belongs to one quad, and a quad has one colour.
            if (used[k] || std::memcmp(&px[k].color, &px[a].color, sizeof(SDL_Color)) != 0) {
                return nullptr;
            }
            used[k] = true;
        }
        // Upright, square, showing the same upright part of the picture as the other quads.
        int at[4];
        float box[4];
        if (!uprightCorners(px, corners, at, box)) {
            return nullptr;
        }
        const float left = box[0], top = box[1], right = box[2], bottom = box[3];
        const SDL_FPoint tl = px[at[0]].tex_coord, br = px[at[2]].tex_coord;
        if (px[at[1]].tex_coord.x != br.x || px[at[1]].tex_coord.y != tl.y ||
            px[at[3]].tex_coord.x != tl.x || px[at[3]].tex_coord.y != br.y || !(br.x > tl.x) ||
            !(br.y > tl.y)) {
            return nullptr;
        }
        if (q == 0) {
            uv0 = tl;
            uv1 = br;
        } else if (tl.x != uv0.x || tl.y != uv0.y || br.x != uv1.x || br.y != uv1.y) {
            return nullptr;
        }
        const long size = std::lround(right - left);
        if (std::fabs((right - left) - (bottom - top)) > 0.5f || size < 1 || size > kStripLargest) {
            return nullptr;
        }
        // Snapped to whole pixels at a whole size: SDL copies it as a rectangle. A square over
        // the top or left edge is cut there, to the part of it on the frame, which is copied the
        // same way.
        const long sx = std::lround(left), sy = std::lround(top);
        const long cutX = std::max(0L, -sx), cutY = std::max(0L, -sy);
        if (cutX >= size || cutY >= size) {
            continue;  // wholly off the frame: nothing to draw
        }
        const float x0 = float(sx + cutX), y0 = float(sy + cutY);
        const float w = float(size - cutX), h = float(size - cutY);
        const long first = size * (size - 1) / 2 + cutX;
        const float u0 = float(first) / float(kStripWidth),
                    u1 = float(size * (size + 1) / 2) / float(kStripWidth),
                    v0 = float(cutY) / float(kStripLargest),
                    v1 = float(size) / float(kStripLargest);
        px[at[0]].position = SDL_FPoint{x0, y0};
        px[at[0]].tex_coord = SDL_FPoint{u0, v0};
        px[at[1]].position = SDL_FPoint{x0 + w, y0};
        px[at[1]].tex_coord = SDL_FPoint{u1, v0};
        px[at[2]].position = SDL_FPoint{x0 + w, y0 + h};
        px[at[2]].tex_coord = SDL_FPoint{u1, v1};
        px[at[3]].position = SDL_FPoint{x0, y0 + h};
        px[at[3]].tex_coord = SDL_FPoint{u0, v1};
        for (int k : {at[0], at[1], at[2], at[0], at[2], at[3]}) {
            ring.push_back(k);
        }
    }
    std::string key(sizeof(uint64_t) + 2 * sizeof(SDL_FPoint), '\0');
    const uint64_t serial = source.serial();
    std::memcpy(key.data(), &serial, sizeof serial);
    std::memcpy(key.data() + sizeof serial, &uv0, sizeof uv0);
    std::memcpy(key.data() + sizeof serial + sizeof uv0, &uv1, sizeof uv1);
    Strip& entry = _strips[key];
    entry.lastFrame = _frameNumber;
    if (!entry.texture) {
        SDL_Texture* before = nullptr;
        SDL_Texture* t = drawnTexture(kStripWidth, kStripLargest, before);
        if (t == nullptr) {
            _strips.erase(key);
            return nullptr;
        }
        SDL_RenderSetClipRect(_renderer, nullptr);
        SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 0);
        SDL_RenderClear(_renderer);
        SDL_SetTextureBlendMode(source.handle(), SDL_BLENDMODE_NONE);
        const SDL_Color white{255, 255, 255, 255};
        const int six[6] = {0, 1, 2, 0, 2, 3};
        for (int size = 1; size <= kStripLargest; ++size) {
            const float x0 = float(size * (size - 1) / 2), x1 = x0 + float(size);
            const float y1 = float(size);
            const SDL_Vertex quad[4] = {{SDL_FPoint{x0, 0}, white, SDL_FPoint{uv0.x, uv0.y}},
                                        {SDL_FPoint{x1, 0}, white, SDL_FPoint{uv1.x, uv0.y}},
                                        {SDL_FPoint{x1, y1}, white, SDL_FPoint{uv1.x, uv1.y}},
                                        {SDL_FPoint{x0, y1}, white, SDL_FPoint{uv0.x, uv1.y}}};
            SDL_RenderGeometry(_renderer, source.handle(), quad, 4, six, 6);
        }
        // Moved into a streaming texture, whose pixels addParticles can read in place.
        SDL_Texture* readable = readableCopy(_renderer, kStripWidth, kStripLargest);
        SDL_SetRenderTarget(_renderer, before);
        void* pixels = nullptr;
        int pitch = 0;
        if (readable != nullptr && SDL_LockTexture(readable, nullptr, &pixels, &pitch) == 0) {
            SDL_DestroyTexture(t);
            t = readable;
            entry.readable = true;
            entry.spans.assign(size_t(kStripWidth), {0, 0});
            entry.visible.assign(size_t(kStripLargest) + 1, SDL_Rect{0, 0, 0, 0});
            for (int size = 1; size <= kStripLargest; ++size) {
                const int first = size * (size - 1) / 2;
                int left = size, right = 0, top = size, bottom = 0;
                for (int row = 0; row < size; ++row) {
                    const uint32_t* p = static_cast<const uint32_t*>(pixels) +
                                        size_t(row) * size_t(pitch / 4) + size_t(first);
                    int begin = 0, end = size;
                    while (begin < end && (p[begin] >> 24) == 0) {
                        ++begin;
                    }
                    while (end > begin && (p[end - 1] >> 24) == 0) {
                        --end;
                    }
                    entry.spans[size_t(first + row)] = {uint8_t(begin), uint8_t(end)};
                    if (begin < end) {
                        left = std::min(left, begin);
                        right = std::max(right, end);
                        top = std::min(top, row);
                        bottom = row + 1;
                    }
                }
                if (left < right) {
                    entry.visible[size_t(size)] = SDL_Rect{left, top, right - left, bottom - top};
                }
            }
            SDL_UnlockTexture(readable);
        } else if (readable != nullptr) {
            SDL_DestroyTexture(readable);
        }
        entry.texture = adoptRef<Texture>(new SdlTexture(t, kStripWidth, kStripLargest, _alive));
        entry.texture->setPath(source.getPath() + " (sizes)");
    }
    return static_cast<SdlTexture*>(entry.texture.get());
}

void SdlRenderer::dropStaleTurnedPictures() {
    for (auto it = _strips.begin(); it != _strips.end();) {
        if (it->second.lastFrame + kStripFramesKept < _frameNumber) {
            it = _strips.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = _turned.begin(); it != _turned.end();) {
        if (it->second.lastFrame + it->second.framesKept < _frameNumber &&
            it->second.keptUntil < _frameNumber) {
            it = _turned.erase(it);
        } else {
            ++it;
        }
    }
}

void SdlRenderer::flush() {
    std::vector<SDL_Vertex>& vertices = _frame.vertices;
    std::vector<int>& indices = _frame.indices;
    if (vertices.size() <= _batchVertex) {
        return;
    }
    if (indices.size() > _batchIndex) {
        float box[4] = {vertices[_batchVertex].position.x, vertices[_batchVertex].position.y,
                        vertices[_batchVertex].position.x, vertices[_batchVertex].position.y};
        for (size_t i = _batchVertex + 1; i < vertices.size(); ++i) {
            const SDL_FPoint& p = vertices[i].position;
            box[0] = std::min(box[0], p.x);
            box[1] = std::min(box[1], p.y);
            box[2] = std::max(box[2], p.x);
            box[3] = std::max(box[3], p.y);
        }
        const SDL_Rect bounds = boxBounds(box);
        _frame.batches.push_back(Batch{_batchTexture, _batchSerial, _batchOpaque, _batchBlend,
                                       _batchClipped, _batchClip, _batchVertex,
                                       vertices.size() - _batchVertex, _batchIndex,
                                       indices.size() - _batchIndex, bounds});
        ++_stats.drawCalls;
        _stats.triangles += unsigned((indices.size() - _batchIndex) / 3);
    } else {
        vertices.resize(_batchVertex);  // nothing of it is drawn
    }
    _batchVertex = vertices.size();
    _batchIndex = indices.size();
}

void SdlRenderer::submit() {
    if (_state != FrameState::Drawing && _state != FrameState::Ended) {
        return;  // no frame, or it was shown already
    }
    if (!_clearSubmitted) {
        if (_layerBatches > 0) {
            copyDimmedLayer(nullptr);
            _submittedBatches = _layerBatches;
            ++_layeredFrames;
        } else {
            SDL_RenderSetClipRect(_renderer, nullptr);
            SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
            const Color4B& c = _frame.clear;
            SDL_SetRenderDrawColor(_renderer, c.r, c.g, c.b, c.a);
            SDL_RenderClear(_renderer);
        }
        _clearSubmitted = true;
        ++_submittedFrames;
    }
    const std::vector<Batch>& batches = _frame.batches;
    bool clipped = false;
    SDL_Rect clip{};
    if (_submittedBatches > 0) {
        clipped = batches[_submittedBatches - 1].clipped;
        clip = batches[_submittedBatches - 1].clip;
    }
    for (; _submittedBatches < batches.size(); ++_submittedBatches) {
        const Batch& b = batches[_submittedBatches];
        if (b.clipped != clipped || (b.clipped && !SDL_RectEquals(&b.clip, &clip))) {
            SDL_RenderSetClipRect(_renderer, b.clipped ? &b.clip : nullptr);
            clipped = b.clipped;
            clip = b.clip;
        }
        drawBatch(b);
    }
    _presentPending = true;
}

const SdlRenderer::Strip* SdlRenderer::readableStrip(SDL_Texture* texture, uint64_t serial) const {
    for (const auto& [key, entry] : _strips) {
        const auto* t = static_cast<const SdlTexture*>(entry.texture.get());
        if (entry.readable && t != nullptr && t->serial() == serial && t->handle() == texture) {
            return &entry;
        }
    }
    return nullptr;
}

bool SdlRenderer::stripQuad(const SDL_Vertex& tl, const SDL_Vertex& br, StripQuad& quad) {
    quad.at = SDL_Rect{int(std::lround(tl.position.x)), int(std::lround(tl.position.y)),
                       int(std::lround(br.position.x - tl.position.x)),
                       int(std::lround(br.position.y - tl.position.y))};
    quad.x = int(std::lround(tl.tex_coord.x * float(kStripWidth)));
    quad.y = int(std::lround(tl.tex_coord.y * float(kStripLargest)));
    // The square's size, from where its part of the strip ends: size * (size + 1) / 2.
    const int end = int(std::lround(br.tex_coord.x * float(kStripWidth)));
    quad.size = int(std::lround((std::sqrt(8.0 * end + 1) - 1) / 2));
    const int first = quad.size * (quad.size - 1) / 2;
    return quad.size >= 1 && quad.size <= kStripLargest && quad.size * (quad.size + 1) / 2 == end &&
           quad.at.w > 0 && quad.at.h > 0 && quad.x >= first && quad.y >= 0 &&
           quad.x + quad.at.w <= end && quad.y + quad.at.h <= quad.size;
}

bool SdlRenderer::addParticles(const Batch& b, const int* indices, size_t indexCount) {
    const Strip* strip = readableStrip(b.texture, b.textureSerial);
    if (strip == nullptr || indexCount % 6 != 0) {
        return false;
    }
    const SDL_Vertex* v = _frame.vertices.data() + b.firstVertex;
    // Each quad as sizeStrip wrote it: corners top left, top right, bottom right, then top left,
    // bottom right, bottom left again, at whole pixels.
    for (size_t q = 0; q < indexCount; q += 6) {
        const int* six = indices + q;
        for (size_t k = 0; k < 6; ++k) {
            if (six[k] < 0 || size_t(six[k]) >= b.vertexCount) {
                return false;
            }
        }
        if (six[3] != six[0] || six[4] != six[2]) {
            return false;
        }
    }
    OwnDrawing at;
    if (!beginOwnDrawing(b.texture, at)) {
        return false;
    }
    if (at.dst == nullptr) {
        return true;  // nothing of it can show
    }
    uint32_t* dst = at.dst;
    const size_t dstPitch = at.dstPitch;
    const uint32_t* src = at.src;
    const size_t srcPitch = at.srcPitch;
    const SDL_Rect& area = at.area;
    for (size_t q = 0; q < indexCount; q += 6) {
        const SDL_Vertex& tl = v[indices[q]];
        StripQuad quad;
        SDL_Rect to;
        if (!stripQuad(tl, v[indices[q + 2]], quad) ||
            SDL_IntersectRect(&quad.at, &area, &to) != SDL_TRUE) {
            continue;  // nothing of it shows, or it is no part of the strip
        }
        const int x = quad.x + (to.x - quad.at.x), y = quad.y + (to.y - quad.at.y);
        const int first = quad.size * (quad.size - 1) / 2;
        const SDL_Color& c = tl.color;
        const softblit::Tint tint{{c.b, c.g, c.r, c.a}};
        for (int row = 0; row < to.h; ++row) {
            const std::pair<uint8_t, uint8_t> span = strip->spans[size_t(first + y + row)];
            const int from = std::max(x, first + span.first);
            const int until = std::min(x + to.w, first + span.second);
            if (from < until) {
                softblit::addTinted(dst + size_t(to.y + row) * dstPitch + size_t(to.x + from - x),
                                    dstPitch, src + size_t(y + row) * srcPitch + size_t(from),
                                    srcPitch, until - from, 1, tint);
            }
        }
    }
    endOwnDrawing(b.texture, at);
    return true;
}

bool SdlRenderer::beginOwnDrawing(SDL_Texture* texture, OwnDrawing& at) {
    at = OwnDrawing{};
    float scaleX = 1, scaleY = 1;
    SDL_RenderGetScale(_renderer, &scaleX, &scaleY);
    SDL_Rect viewport;
    SDL_RenderGetViewport(_renderer, &viewport);
    SDL_Window* window = SDL_RenderGetWindow(_renderer);
    if (window == nullptr || SDL_GetRenderTarget(_renderer) != nullptr || scaleX != 1 ||
        scaleY != 1 || viewport.x != 0 || viewport.y != 0 || SDL_RenderFlush(_renderer) != 0) {
        return false;
    }
    // SDL draws into the window's surface; what it was sent before is drawn by now.
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface == nullptr || surface->format->BytesPerPixel != 4 ||
        surface->format->Rmask != 0x00ff0000u || surface->format->Gmask != 0x0000ff00u ||
        surface->format->Bmask != 0x000000ffu) {
        return false;
    }
    at.area = SDL_Rect{0, 0, std::min(surface->w, viewport.w), std::min(surface->h, viewport.h)};
    if (SDL_RenderIsClipEnabled(_renderer) == SDL_TRUE) {
        SDL_Rect clip;
        SDL_RenderGetClipRect(_renderer, &clip);
        if (SDL_IntersectRect(&at.area, &clip, &at.area) != SDL_TRUE) {
            return true;  // nothing can show: at.dst stays null
        }
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) {
        return false;
    }
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
        SDL_UnlockTexture(texture);
        return false;
    }
    at.surface = surface;
    at.dst = static_cast<uint32_t*>(surface->pixels);
    at.dstPitch = size_t(surface->pitch) / 4;
    at.src = static_cast<const uint32_t*>(pixels);
    at.srcPitch = size_t(pitch) / 4;
    return true;
}

void SdlRenderer::endOwnDrawing(SDL_Texture* texture, const OwnDrawing& at) {
    if (at.surface != nullptr && SDL_MUSTLOCK(at.surface)) {
        SDL_UnlockSurface(at.surface);
    }
    SDL_UnlockTexture(texture);
}

namespace {

constexpr SDL_Color kUntinted{255, 255, 255, 255};

bool untinted(const SDL_Color& c) {
    return c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255;
}

// The rows softblit draws on a window of `format` in place of SDL's blitter, with its own
// alpha blended (`blend`) or copied; a blend with a tint other than white scales the picture's
// colour and alpha by it first.
void drawOwn(bool blend, Uint32 format, uint32_t* dst, size_t dstPitch, const uint32_t* src,
             size_t srcPitch, int width, int height, SDL_Color tint = kUntinted) {
    const uint32_t keep = SDL_ISPIXELFORMAT_ALPHA(format) ? 0xffffffffu : 0x00ffffffu;
    if (blend && !untinted(tint)) {
        softblit::blendTinted(dst, dstPitch, src, srcPitch, width, height,
                              softblit::Tint{{tint.b, tint.g, tint.r, tint.a}}, keep);
    } else if (blend) {
        softblit::blendOver(dst, dstPitch, src, srcPitch, width, height);
    } else {
        softblit::copyMasked(dst, dstPitch, src, srcPitch, width, height, keep);
    }
}

// True when SDL's blitter blends (or copies) a picture with its own alpha onto pixels of
// `format` as drawOwn does with `tint`, tried on every alpha under a spread of source and
// destination bytes. Another build of SDL may draw otherwise; then SDL keeps doing it.
bool sdlDrawsAsOwn(bool blend, Uint32 format, SDL_Color tint = kUntinted) {
    constexpr int kW = 256, kH = 24;
    std::vector<uint32_t> src(size_t(kW) * kH), bySdl(src.size()), ours;
    for (uint32_t y = 0; y < uint32_t(kH); ++y) {
        for (uint32_t a = 0; a < uint32_t(kW); ++a) {
            const uint32_t c = (a * 37 + y * 71) & 0xffu, d = (a * 113 + y * 29 + 7) & 0xffu;
            src[y * kW + a] = a << 24 | c << 16 | (255 - c) << 8 | ((c * 7 + y) & 0xffu);
            bySdl[y * kW + a] = (255 - d) << 24 | d << 16 | ((d * 5 + 1) & 0xffu) << 8 | (255 - d);
        }
    }
    ours = bySdl;
    SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(src.data(), kW, kH, 32, kW * 4,
                                                           SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* onto =
        SDL_CreateRGBSurfaceWithFormatFrom(bySdl.data(), kW, kH, 32, kW * 4, format);
    const bool blitted =
        from != nullptr && onto != nullptr &&
        SDL_SetSurfaceBlendMode(from, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE) == 0 &&
        SDL_SetSurfaceColorMod(from, tint.r, tint.g, tint.b) == 0 &&
        SDL_SetSurfaceAlphaMod(from, tint.a) == 0 &&
        SDL_BlitSurface(from, nullptr, onto, nullptr) == 0;
    SDL_FreeSurface(from);
    SDL_FreeSurface(onto);
    drawOwn(blend, format, ours.data(), kW, src.data(), kW, kW, kH, tint);
    return blitted && ours == bySdl;
}

}  // namespace

bool SdlRenderer::copiedQuad(const SDL_Vertex* v, size_t vertexCount, const int* six, int textureW,
                             int textureH, SDL_Rect& from, SDL_Rect& to) {
    for (size_t k = 0; k < 6; ++k) {
        if (six[k] < 0 || size_t(six[k]) >= vertexCount) {
            return false;
        }
    }
    if (six[3] != six[0] || six[4] != six[2]) {
        return false;
    }
    const SDL_Vertex& tl = v[six[0]];
    const SDL_Vertex& tr = v[six[1]];
    const SDL_Vertex& br = v[six[2]];
    const SDL_Vertex& bl = v[six[5]];
    const bool upright = tl.position.y == tr.position.y && bl.position.y == br.position.y &&
                         tl.position.x == bl.position.x && tr.position.x == br.position.x &&
                         tl.tex_coord.y == tr.tex_coord.y && bl.tex_coord.y == br.tex_coord.y &&
                         tl.tex_coord.x == bl.tex_coord.x && tr.tex_coord.x == br.tex_coord.x;
    // Only numbers that convert to whole pixels safely (not a node scaled past all sense, nor
    // a NaN), and texture coordinates within the texture.
    constexpr float kFar = 1 << 24;
    auto modest = [](float p) { return p > -kFar && p < kFar; };
    auto inside = [](float t) { return t >= 0.0f && t <= 1.0f; };
    if (!upright || !modest(tl.position.x) || !modest(tl.position.y) || !modest(br.position.x) ||
        !modest(br.position.y) || !inside(tl.tex_coord.x) || !inside(tl.tex_coord.y) ||
        !inside(br.tex_coord.x) || !inside(br.tex_coord.y)) {
        return false;
    }
    from = SDL_Rect{int(tl.tex_coord.x * float(textureW)), int(tl.tex_coord.y * float(textureH)), 0,
                    0};
    from.w = int(br.tex_coord.x * float(textureW) - float(from.x));
    from.h = int(br.tex_coord.y * float(textureH) - float(from.y));
    const float left = tl.position.x, top = tl.position.y;
    to = SDL_Rect{int(left), int(top), from.w, from.h};
    return from.w > 0 && from.h > 0 && from.x >= 0 && from.y >= 0 && from.x + from.w <= textureW &&
           from.y + from.h <= textureH && (left >= 0.0f || left == std::floor(left)) &&
           (top >= 0.0f || top == std::floor(top)) && int(br.position.x - left) == from.w &&
           int(br.position.y - top) == from.h;
}

bool SdlRenderer::ownPictures(const Batch& b, const int* indices, size_t indexCount, bool blend) {
    int textureW = 0, textureH = 0;
    Uint32 format = 0;
    if (!_ownBlits || indexCount == 0 || indexCount % 6 != 0 ||
        SDL_QueryTexture(b.texture, &format, nullptr, &textureW, &textureH) != 0 ||
        format != SDL_PIXELFORMAT_ARGB8888) {
        return false;
    }
    const SDL_Vertex* v = _frame.vertices.data() + b.firstVertex;
    // One tint for the whole batch: white, or (blended only) a fade or a colour.
    SDL_Color tint = kUntinted;
    _ownQuads.clear();
    long area = 0;
    for (size_t q = 0; q < indexCount; q += 6) {
        const int* six = indices + q;
        SDL_Rect from, to;
        if (!copiedQuad(v, b.vertexCount, six, textureW, textureH, from, to)) {
            return false;
        }
        if (q == 0) {
            tint = v[six[0]].color;
        }
        for (size_t k = 0; k < 6; ++k) {
            if (std::memcmp(&v[six[k]].color, &tint, sizeof tint) != 0) {
                return false;
            }
        }
        _ownQuads.emplace_back(from, to);
        area += long(to.w) * long(to.h);
    }
    const bool tinted = !untinted(tint);
    // Small pictures are left to SDL: taking them over costs SDL's batching more than it saves.
    if (area < kOwnLeast || (tinted && !blend)) {
        return false;
    }
    SDL_Window* window = SDL_RenderGetWindow(_renderer);
    const Uint32 layout = window != nullptr ? SDL_GetWindowPixelFormat(window) : 0;
    if (layout != _ownFormat) {
        _ownFormat = layout;
        for (const bool blending : {true, false}) {
            bool& exact = blending ? _ownBlendExact : _ownCopyExact;
            exact = layout != SDL_PIXELFORMAT_UNKNOWN && sdlDrawsAsOwn(blending, layout);
            if (!exact) {
                log("SdlRenderer: SDL %s pictures onto %s its own way; it keeps drawing them",
                    blending ? "blends" : "copies", SDL_GetPixelFormatName(layout));
            }
        }
        // A fade alone, a colour alone and both, at the ends of the range and between.
        const SDL_Color tints[] = {
            {255, 255, 255, 128}, {255, 255, 255, 1}, {200, 120, 40, 255}, {90, 200, 255, 77}};
        _ownTintExact = layout != SDL_PIXELFORMAT_UNKNOWN;
        for (const SDL_Color& t : tints) {
            _ownTintExact = _ownTintExact && sdlDrawsAsOwn(true, layout, t);
        }
        if (!_ownTintExact) {
            log("SdlRenderer: SDL blends tinted pictures onto %s its own way; it keeps drawing "
                "them",
                SDL_GetPixelFormatName(layout));
        }
    }
    if (!(tinted ? _ownTintExact : blend ? _ownBlendExact : _ownCopyExact)) {
        return false;
    }
    OwnDrawing at;
    if (!beginOwnDrawing(b.texture, at)) {
        return false;
    }
    for (const auto& [from, to] : _ownQuads) {
        SDL_Rect shown;
        if (at.dst == nullptr || SDL_IntersectRect(&to, &at.area, &shown) != SDL_TRUE) {
            continue;
        }
        const int x = from.x + (shown.x - to.x), y = from.y + (shown.y - to.y);
        drawOwn(blend, layout, at.dst + size_t(shown.y) * at.dstPitch + size_t(shown.x),
                at.dstPitch, at.src + size_t(y) * at.srcPitch + size_t(x), at.srcPitch, shown.w,
                shown.h, tint);
    }
    if (at.dst != nullptr) {
        endOwnDrawing(b.texture, at);
    }
    return true;
}

void SdlRenderer::drawBatch(const Batch& b, const int* indices, size_t indexCount) {
    if (indices == nullptr) {
        indices = _frame.indices.data() + b.firstIndex;
        indexCount = b.indexCount;
    }
    if (_software && b.blend == BlendMode::Additive && b.texture != nullptr &&
        addParticles(b, indices, indexCount)) {
        return;
    }
    SDL_BlendMode mode = toSdl(b.blend);
    if (b.opaque && b.blend == BlendMode::Alpha) {
        // An opaque picture drawn fully opaque is copied, not blended: in software that is
        // several times cheaper, and the pixels are the same.
        const SDL_Vertex* v = _frame.vertices.data() + b.firstVertex;
        bool solid = true;
        for (size_t i = 0; i < b.vertexCount && solid; ++i) {
            solid = v[i].color.a == 255;
        }
        if (solid) {
            mode = SDL_BLENDMODE_NONE;
        }
    }
    if (_software && b.texture != nullptr &&
        (mode == SDL_BLENDMODE_BLEND || mode == SDL_BLENDMODE_NONE) &&
        ownPictures(b, indices, indexCount, mode == SDL_BLENDMODE_BLEND)) {
        return;
    }
    if (b.texture != nullptr) {
        SDL_SetTextureBlendMode(b.texture, mode);
    } else {
        SDL_SetRenderDrawBlendMode(_renderer, mode);
    }
    SDL_RenderGeometry(_renderer, b.texture, _frame.vertices.data() + b.firstVertex,
                       int(b.vertexCount), indices, int(indexCount));
}

bool SdlRenderer::Batch::operator==(const Batch& o) const {
    return texture == o.texture && textureSerial == o.textureSerial && opaque == o.opaque &&
           blend == o.blend && clipped == o.clipped &&
           (!clipped || SDL_RectEquals(&clip, &o.clip)) && firstVertex == o.firstVertex &&
           vertexCount == o.vertexCount && firstIndex == o.firstIndex && indexCount == o.indexCount;
}

bool SdlRenderer::FrameRecord::operator==(const FrameRecord& o) const {
    // SDL_Vertex is floats and bytes without padding: equal bytes are equal vertices.
    static_assert(sizeof(SDL_Vertex) == 5 * 4);
    return clear == o.clear && width == o.width && height == o.height && batches == o.batches &&
           vertices.size() == o.vertices.size() && indices.size() == o.indices.size() &&
           std::memcmp(vertices.data(), o.vertices.data(), vertices.size() * sizeof(SDL_Vertex)) ==
               0 &&
           std::memcmp(indices.data(), o.indices.data(), indices.size() * sizeof(int)) == 0;
}

void SdlRenderer::touchLayerPixels() {
    if (_software && _keepLayer && _layer.texture != nullptr) {
        // The page faults of the buffer, a part at a time, would otherwise cost the next
        // dialog's opening frame a few ms.
        const size_t want = size_t(_frame.width) * size_t(_frame.height) * 4;
        if (_layerPixels.size() < want) {
            _layerPixels.reserve(want);
            _layerPixels.resize(std::min(want, _layerPixels.size() + kTouchedAtOnce));
        }
    }
}

bool SdlRenderer::canRepeatFrame() const {
    // The frame drawn last was a repeat that was not shown (nor presented): what it recorded is
    // what the window shows, ready to be drawn again for a read-back.
    if (_repeatRun == 0 || _state != FrameState::Ended || !_shownValid || _forcedFrames > 0 ||
        _clearSubmitted || picturesSettling()) {
        return false;
    }
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(_renderer, &w, &h) != 0 || w != _shown.width ||
        h != _shown.height) {
        return false;
    }
    // A kept dimmed layer is freed by frames drawn without its dim, which are counted.
    return _layer.texture == nullptr || dimmedPrefix(_shown) > 0;
}

bool SdlRenderer::picturesSettling() const {
    for (const auto& [key, entry] : _turned) {
        if (entry.lastFrame != _frameNumber) {
            continue;  // not drawn by the frame on show
        }
        const auto* t = static_cast<const SdlTexture*>(entry.texture.get());
        if (t == nullptr || (!entry.innerKnown && !t->opaque()) ||
            (entry.mayGiveUp && _frameNumber <= entry.madeFrame + kSteadyFrames)) {
            return true;
        }
    }
    return false;
}

void SdlRenderer::repeatFrame() {
    ++_skippedFrames;
    ++_repeatedFrames;
    touchLayerPixels();
}

void SdlRenderer::forceRedraw() {
    _shownValid = false;
}

void SdlRenderer::setClipRect(const Rect* designRect) {
    if (_rehearsing) {
        Renderer::setClipRect(designRect);
        return;
    }
    flush();
    Renderer::setClipRect(designRect);
    applyClip();
}

void SdlRenderer::applyClip() {
    if (!_clipping) {
        _batchClipped = false;
        return;
    }
    const float sx = _designSize.width > 0 ? float(_frameW) / _designSize.width : 1.0f;
    const float sy = _designSize.height > 0 ? float(_frameH) / _designSize.height : 1.0f;
    const float fh = float(_frameH);
    const int left = int(std::lround(_clip.minX() * sx));
    const int right = int(std::lround(_clip.maxX() * sx));
    const int top = int(std::lround(fh - _clip.maxY() * sy));
    const int bottom = int(std::lround(fh - _clip.minY() * sy));
    // An empty clip stays a clip (of nothing), not "no clip".
    _batchClip = SDL_Rect{left, top, std::max(0, right - left), std::max(0, bottom - top)};
    _batchClipped = true;
}

void SdlRenderer::endFrame() {
    if (_state != FrameState::Drawing) {
        return;
    }
    flush();
    _state = FrameState::Ended;
    bool forced = !_shownValid;
    if (_forcedFrames > 0) {
        --_forcedFrames;
        forced = true;
    }
    if (!forced && !_clearSubmitted && _frame == _shown) {
        ++_skippedFrames;  // the window shows this frame already
        ++_repeatRun;
        touchLayerPixels();
        return;
    }
    _repeatRun = 0;
    _layerBatches = 0;
    if (_software && !_clearSubmitted) {
        prepareDimmedLayer(!forced);
    }
    if (!forced && !_clearSubmitted && _software && findDirty()) {
        submitDirty();
        return;
    }
    submit();
}

namespace {

// The pixel rectangle that holds a triangle, one pixel wider on each side for the filtering
// of its edges.
SDL_Rect triangleBounds(const SDL_Vertex* v, const int* idx) {
    float box[4];
    extent(v, idx, 3, box);
    return boxBounds(box);
}

// Whether `outer` holds all of `inner`.
bool contains(const SDL_Rect& outer, const SDL_Rect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

long areaOf(const SDL_Rect& r) {
    return long(r.w) * long(r.h);
}

// Adds `r` to the list, merging it with every rectangle it overlaps whose union with it is no
// larger than the two together. Others may overlap it: a region is drawn again whole, so
// drawing some pixels twice costs time, not correctness (two clouds at different heights
// would otherwise make one region of all the rows between them).
void addDirty(std::vector<SDL_Rect>& rects, SDL_Rect r) {
    for (bool merged = true; merged;) {
        merged = false;
        for (auto it = rects.begin(); it != rects.end(); ++it) {
            SDL_Rect both;
            if (SDL_HasIntersection(&*it, &r) == SDL_TRUE &&
                (SDL_UnionRect(&*it, &r, &both), areaOf(both) <= areaOf(*it) + areaOf(r))) {
                r = both;
                rects.erase(it);
                merged = true;
                break;
            }
        }
    }
    rects.push_back(r);
}

// Joins the two rectangles whose union covers the fewest pixels that neither covers: many small
// changes (cards flying in from the deck, a spray of sparks) stay a few regions drawn again,
// rather than a whole frame.
void mergeCheapestPair(std::vector<SDL_Rect>& rects) {
    size_t bestA = 0, bestB = 1;
    long bestCost = -1;
    for (size_t i = 0; i < rects.size(); ++i) {
        for (size_t j = i + 1; j < rects.size(); ++j) {
            SDL_Rect both;
            SDL_UnionRect(&rects[i], &rects[j], &both);
            const long cost = areaOf(both) - areaOf(rects[i]) - areaOf(rects[j]);
            if (bestCost < 0 || cost < bestCost) {
                bestCost = cost;
                bestA = i;
                bestB = j;
            }
        }
    }
    if (bestCost < 0) {
        return;
    }
    SDL_Rect both;
    SDL_UnionRect(&rects[bestA], &rects[bestB], &both);
    rects.erase(rects.begin() + long(bestB));
    rects.erase(rects.begin() + long(bestA));
    addDirty(rects, both);
}

}  // namespace

bool SdlRenderer::findDirty() {
    return dirtyBetween(_shown, _shown.batches.size(), _frame, _frame.batches.size(), _dirty);
}

bool SdlRenderer::dirtyBetween(const FrameRecord& a, size_t na, const FrameRecord& b, size_t nb,
                               std::vector<SDL_Rect>& out) const {
    out.clear();
    if (!(a.clear == b.clear) || a.width != b.width || a.height != b.height) {
        return false;
    }
    constexpr size_t kMostRects = 8;
    auto mark = [&out](SDL_Rect r, const Batch& batch) {
        if (batch.clipped) {
            // Nothing outside the batch's clip was drawn, nor will be.
            SDL_IntersectRect(&r, &batch.clip, &r);
        }
        if (r.w > 0 && r.h > 0) {
            addDirty(out, r);
        }
        if (out.size() > kMostRects) {
            mergeCheapestPair(out);
        }
        return true;
    };
    // Everything a batch drew, as one rectangle.
    auto markAll = [this, &mark](const FrameRecord& f, const Batch& batch) {
        const SDL_Vertex* v = f.vertices.data() + batch.firstVertex;
        const int* idx = f.indices.data() + batch.firstIndex;
        if (batch.blend == BlendMode::Additive && batch.indexCount % 6 == 0) {
            // Particles, quad by quad: a trail of smoke across the table marks the few regions
            // along its path, not the rectangle that holds all of it; and from a strip of
            // sizes, only the part of each square that is not see-through (with a pixel to
            // spare), which of a puff of smoke is half of it.
            const Strip* strip = readableStrip(batch.texture, batch.textureSerial);
            for (size_t q = 0; q < batch.indexCount; q += 6) {
                SDL_Rect r = triangleBounds(v, idx + q);
                const SDL_Rect other = triangleBounds(v, idx + q + 3);
                SDL_UnionRect(&r, &other, &r);
                StripQuad quad;
                if (strip != nullptr && idx[q + 3] == idx[q] && idx[q + 4] == idx[q + 2] &&
                    stripQuad(v[idx[q]], v[idx[q + 2]], quad)) {
                    const SDL_Rect& seen = strip->visible[size_t(quad.size)];
                    const int first = quad.size * (quad.size - 1) / 2;
                    // The square's top left on the frame, before any cut at the frame's edge.
                    const int left = quad.at.x - (quad.x - first), top = quad.at.y - quad.y;
                    const SDL_Rect shown{left + seen.x - 1, top + seen.y - 1, seen.w + 2,
                                         seen.h + 2};
                    if (seen.w == 0 || SDL_IntersectRect(&r, &shown, &r) != SDL_TRUE) {
                        continue;  // nothing of it shows
                    }
                }
                mark(r, batch);
            }
            return true;
        }
        SDL_Rect bounds{0, 0, 0, 0};
        for (size_t t = 0; t + 2 < batch.indexCount; t += 3) {
            const SDL_Rect r = triangleBounds(v, idx + t);
            if (bounds.w == 0) {
                bounds = r;
            } else {
                SDL_UnionRect(&bounds, &r, &bounds);
            }
        }
        return bounds.w == 0 || mark(bounds, batch);
    };
    // Two batches with the same texture, blend and clip: what moved is where any corner of a
    // triangle differs, in its old place and its new one. Batches of other triangles differ
    // wherever either drew.
    auto compare = [&](const Batch& old, const Batch& now) {
        const int* ia = a.indices.data() + old.firstIndex;
        const int* ib = b.indices.data() + now.firstIndex;
        if (old.indexCount != now.indexCount || old.vertexCount != now.vertexCount ||
            std::memcmp(ia, ib, old.indexCount * sizeof(int)) != 0) {
            return markAll(a, old) && markAll(b, now);
        }
        const SDL_Vertex* va = a.vertices.data() + old.firstVertex;
        const SDL_Vertex* vb = b.vertices.data() + now.firstVertex;
        for (size_t t = 0; t + 2 < now.indexCount; t += 3) {
            const int* tri = ib + t;
            bool same = true;
            for (int k = 0; k < 3 && same; ++k) {
                same = std::memcmp(&va[tri[k]], &vb[tri[k]], sizeof(SDL_Vertex)) == 0;
            }
            if (!same &&
                !(mark(triangleBounds(va, tri), now) && mark(triangleBounds(vb, tri), now))) {
                return false;
            }
        }
        return true;
    };
    auto sameKind = [](const Batch& x, const Batch& y) {
        return x.texture == y.texture && x.textureSerial == y.textureSerial &&
               x.opaque == y.opaque && x.blend == y.blend && x.clipped == y.clipped &&
               (!x.clipped || SDL_RectEquals(&x.clip, &y.clip));
    };
    // The batches are paired from the front and from the back while they draw alike; those in
    // between (a batch that came or went, particles that were born or died) differ wherever
    // they drew. Any pixel outside the marked regions is drawn by the same triangles in the
    // same order in both frames.
    size_t front = 0;
    while (front < na && front < nb && sameKind(a.batches[front], b.batches[front])) {
        ++front;
    }
    size_t back = 0;
    while (back < na - front && back < nb - front &&
           sameKind(a.batches[na - 1 - back], b.batches[nb - 1 - back])) {
        ++back;
    }
    for (size_t i = 0; i < front; ++i) {
        if (!compare(a.batches[i], b.batches[i])) {
            return false;
        }
    }
    for (size_t k = 0; k < back; ++k) {
        if (!compare(a.batches[na - 1 - k], b.batches[nb - 1 - k])) {
            return false;
        }
    }
    for (size_t i = front; i + back < na; ++i) {
        if (!markAll(a, a.batches[i])) {
            return false;
        }
    }
    for (size_t i = front; i + back < nb; ++i) {
        if (!markAll(b, b.batches[i])) {
            return false;
        }
    }
    const SDL_Rect frame{0, 0, b.width, b.height};
    long area = 0;
    for (SDL_Rect& r : out) {
        SDL_IntersectRect(&r, &frame, &r);
        area += areaOf(r);
    }
    // Redrawing most of the frame in parts costs more than drawing it whole.
    return !out.empty() && area * 10 < long(b.width) * long(b.height) * 7;
}

void SdlRenderer::drawInRegion(const SDL_Rect& region, size_t first, size_t last) {
    for (size_t i = first; i < last; ++i) {
        const Batch& b = _frame.batches[i];
        SDL_Rect clip = region;
        if ((b.clipped && SDL_IntersectRect(&b.clip, &region, &clip) != SDL_TRUE) ||
            SDL_HasIntersection(&b.bounds, &clip) != SDL_TRUE) {
            continue;
        }
        // Only the triangles that reach the region: SDL would clip every other one away, at
        // a cost for each. Quads stay whole, as SDL copies them as rectangles.
        const SDL_Vertex* v = _frame.vertices.data() + b.firstVertex;
        const int* idx = _frame.indices.data() + b.firstIndex;
        const size_t group = b.indexCount % 6 == 0 ? 6 : 3;
        _regionIndices.clear();
        for (size_t t = 0; t + group <= b.indexCount; t += group) {
            SDL_Rect reach = triangleBounds(v, idx + t);
            if (group == 6) {
                const SDL_Rect other = triangleBounds(v, idx + t + 3);
                SDL_UnionRect(&reach, &other, &reach);
            }
            if (SDL_HasIntersection(&reach, &clip) == SDL_TRUE) {
                _regionIndices.insert(_regionIndices.end(), idx + t, idx + t + group);
            }
        }
        if (_regionIndices.empty()) {
            continue;
        }
        SDL_RenderSetClipRect(_renderer, &clip);
        drawBatch(b, _regionIndices.data(), _regionIndices.size());
    }
}

void SdlRenderer::fillClear(const SDL_Rect& region) {
    const Color4B& c = _frame.clear;
    SDL_RenderSetClipRect(_renderer, &region);
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(_renderer, c.r, c.g, c.b, c.a);
    SDL_RenderFillRect(_renderer, &region);
}

size_t SdlRenderer::coveringBatch(const SDL_Rect& region, size_t first, size_t last,
                                  bool& covered) const {
    covered = false;
    for (size_t i = last; i-- > first;) {
        const Batch& b = _frame.batches[i];
        int textureW = 0, textureH = 0;
        // Copied, as drawBatch does an opaque picture drawn fully opaque, within a clip that
        // leaves all of the region.
        if (!b.opaque || b.blend != BlendMode::Alpha || b.texture == nullptr ||
            b.indexCount % 6 != 0 || (b.clipped && !contains(b.clip, region)) ||
            SDL_QueryTexture(b.texture, nullptr, nullptr, &textureW, &textureH) != 0) {
            continue;
        }
        const SDL_Vertex* v = _frame.vertices.data() + b.firstVertex;
        bool solid = true;
        for (size_t k = 0; k < b.vertexCount && solid; ++k) {
            solid = v[k].color.a == 255;
        }
        const int* idx = _frame.indices.data() + b.firstIndex;
        for (size_t q = 0; solid && q < b.indexCount; q += 6) {
            SDL_Rect from, to;
            if (copiedQuad(v, b.vertexCount, idx + q, textureW, textureH, from, to) &&
                contains(to, region)) {
                covered = true;
                return i;
            }
        }
    }
    return first;
}

void SdlRenderer::submitDirty() {
    for (const SDL_Rect& region : _dirty) {
        if (region.w <= 0 || region.h <= 0) {
            continue;
        }
        // Under a picture that covers the region (the map's background) nothing shows: neither
        // the clear colour nor the kept layer is put there first.
        bool covered = false;
        const size_t first = coveringBatch(region, _layerBatches, _frame.batches.size(), covered);
        if (!covered && _layerBatches > 0) {
            copyDimmedLayer(&region);
        } else if (!covered) {
            fillClear(region);
        }
        drawInRegion(region, first, _frame.batches.size());
    }
    SDL_RenderSetClipRect(_renderer, nullptr);
    _clearSubmitted = true;
    _submittedBatches = _frame.batches.size();
    ++_submittedFrames;
    ++_partialFrames;
    if (_layerBatches > 0) {
        ++_layeredFrames;
    }
    _presentPending = true;
}

size_t SdlRenderer::dimmedPrefix(const FrameRecord& f) {
    const auto w = float(f.width), h = float(f.height);
    for (size_t i = f.batches.size(); i-- > 0;) {
        const Batch& b = f.batches[i];
        if (b.texture != nullptr || b.blend != BlendMode::Alpha || b.clipped ||
            b.vertexCount != 4 || b.indexCount != 6) {
            continue;
        }
        const SDL_Vertex* v = f.vertices.data() + b.firstVertex;
        const SDL_Color c = v[0].color;
        bool plain = c.a > 0 && c.a < 255;
        for (int k = 1; k < 4 && plain; ++k) {
            plain = std::memcmp(&v[k].color, &c, sizeof c) == 0;
        }
        float box[4];
        extent(v, f.indices.data() + b.firstIndex, 6, box);
        if (plain && box[0] <= 0 && box[1] <= 0 && box[2] >= w && box[3] >= h) {
            return i + 1;
        }
    }
    return 0;
}

namespace {

// True when the first `n` batches of `a` and of `b` draw the same, on frames of one size and
// clear colour.
template <class Record>
bool samePrefix(const Record& a, const Record& b, size_t n) {
    if (n == 0 || a.batches.size() < n || b.batches.size() < n || !(a.clear == b.clear) ||
        a.width != b.width || a.height != b.height) {
        return false;
    }
    const auto& last = b.batches[n - 1];
    const size_t vertices = last.firstVertex + last.vertexCount;
    const size_t indices = last.firstIndex + last.indexCount;
    return std::equal(a.batches.begin(), a.batches.begin() + long(n), b.batches.begin()) &&
           a.vertices.size() >= vertices && a.indices.size() >= indices &&
           std::memcmp(a.vertices.data(), b.vertices.data(), vertices * sizeof(SDL_Vertex)) == 0 &&
           std::memcmp(a.indices.data(), b.indices.data(), indices * sizeof(int)) == 0;
}

}  // namespace

void SdlRenderer::setKeepDimmedLayer(bool on) {
    _keepLayer = on;
    if (!on) {
        releaseDimmedLayer();
    }
}

void SdlRenderer::dropDimmedLayer() {
    _layer.key.batches.clear();
    _layer.key.vertices.clear();
    _layer.key.indices.clear();
}

void SdlRenderer::releaseDimmedLayer() {
    dropDimmedLayer();
    if (_layer.texture != nullptr) {
        SDL_DestroyTexture(_layer.texture);
        _layer.texture = nullptr;
    }
}

void SdlRenderer::releaseLayerPixels() {
    // As large as the window: held only while a dialog shows or has shown lately.
    _plainValid = false;
    std::vector<uint8_t>().swap(_layerPixels);
}

void SdlRenderer::copyDimmedLayer(const SDL_Rect* region) {
    SDL_RenderSetClipRect(_renderer, region);
    SDL_SetTextureBlendMode(_layer.texture, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(_renderer, _layer.texture, region, region);
}

bool SdlRenderer::learnDim(const Batch& dim, Uint32 format) {
    const SDL_Color colour = _frame.vertices[dim.firstVertex].color;
    if (_dimKnown && _dimFormat == format &&
        std::memcmp(&_dimColour, &colour, sizeof colour) == 0) {
        return _dimExact;
    }
    // Dialogs come with a few dims (the result screen's is lighter than the others'): each
    // is learnt once, and a dialog's layer over another's takes its dim from what was learnt.
    for (const LearntDim& l : _learntDims) {
        if (l.format == format && std::memcmp(&l.colour, &colour, sizeof colour) == 0) {
            _dimFormat = format;
            _dimColour = colour;
            _dimExact = l.exact;
            std::memcpy(_dimMul, l.mul, sizeof _dimMul);
            std::memcpy(_dimAdd, l.add, sizeof _dimAdd);
            return _dimExact;
        }
    }
    if (_learntDims.size() >= kLearntDims) {
        _learntDims.erase(_learntDims.begin());
    }
    _learntDims.push_back(LearntDim{format, colour});
    _dimKnown = true;
    _dimFormat = format;
    _dimColour = colour;
    _dimExact = false;
    // Two rows of every byte value, the second with the bytes of a pixel far apart (each
    // byte must come out of its own alone), drawn over by the dim's own triangles.
    constexpr int kW = 256, kH = 2;
    std::vector<uint8_t> in(size_t(kW) * kH * 4), out(in.size());
    for (int i = 0; i < kW; ++i) {
        const uint8_t second[4] = {uint8_t(i), uint8_t(255 - i), uint8_t(i * 7), uint8_t(i * 13)};
        for (int k = 0; k < 4; ++k) {
            in[size_t(i) * 4 + size_t(k)] = uint8_t(i);
            in[size_t(kW + i) * 4 + size_t(k)] = second[k];
        }
    }
    SDL_Texture* probe = SDL_CreateTexture(_renderer, format, SDL_TEXTUREACCESS_TARGET, kW, kH);
    if (probe == nullptr) {
        return false;
    }
    SDL_Texture* before = SDL_GetRenderTarget(_renderer);
    const float sx = float(kW) / float(std::max(1, _frame.width));
    const float sy = float(kH) / float(std::max(1, _frame.height));
    std::vector<SDL_Vertex> v(_frame.vertices.begin() + long(dim.firstVertex),
                              _frame.vertices.begin() + long(dim.firstVertex + dim.vertexCount));
    for (SDL_Vertex& corner : v) {
        corner.position.x *= sx;
        corner.position.y *= sy;
    }
    bool drawn = SDL_UpdateTexture(probe, nullptr, in.data(), kW * 4) == 0 &&
                 SDL_SetRenderTarget(_renderer, probe) == 0;
    if (drawn) {
        SDL_RenderSetClipRect(_renderer, nullptr);
        SDL_SetRenderDrawBlendMode(_renderer, toSdl(dim.blend));
        drawn =
            SDL_RenderGeometry(_renderer, nullptr, v.data(), int(v.size()),
                               _frame.indices.data() + dim.firstIndex, int(dim.indexCount)) == 0 &&
            SDL_RenderReadPixels(_renderer, nullptr, format, out.data(), kW * 4) == 0;
    }
    SDL_SetRenderTarget(_renderer, before);
    SDL_DestroyTexture(probe);
    if (!drawn) {
        return false;
    }
    // Each byte must come out as (byte * mul) / 255 + add, the form blendDim computes.
    for (int k = 0; k < 4; ++k) {
        const int add = out[size_t(k)];
        const int mul = int(out[size_t(255) * 4 + size_t(k)]) - add;
        if (mul < 0) {
            return false;
        }
        _dimMul[k] = uint16_t(mul);
        _dimAdd[k] = uint16_t(add);
    }
    for (size_t b = 0; b < in.size(); ++b) {
        if (out[b] != (in[b] * _dimMul[b % 4]) / 255 + _dimAdd[b % 4]) {
            return false;
        }
    }
    _dimExact = true;
    LearntDim& learnt = _learntDims.back();
    learnt.exact = true;
    std::memcpy(learnt.mul, _dimMul, sizeof _dimMul);
    std::memcpy(learnt.add, _dimAdd, sizeof _dimAdd);
    return true;
}

void SdlRenderer::blendDim(const uint8_t* in, uint8_t* out, size_t count) const {
    uint16_t mul[16], add[16];
    for (int t = 0; t < 16; ++t) {
        mul[t] = _dimMul[t % 4];
        add[t] = _dimAdd[t % 4];
    }
    size_t j = 0;
    for (; j + 16 <= count; j += 16) {
        const uint8_t* p = in + j;
        uint8_t* q = out + j;
        for (int t = 0; t < 16; ++t) {
            q[t] = uint8_t(uint16_t(p[t] * mul[t]) / 255 + add[t]);
        }
    }
    for (; j < count; ++j) {
        out[j] = uint8_t(uint16_t(in[j] * _dimMul[j % 4]) / 255 + _dimAdd[j % 4]);
    }
}

bool SdlRenderer::uploadDimmed(const std::vector<SDL_Rect>* regions) {
    // A few rows at a time, through a small buffer, rather than a second copy of the frame.
    constexpr int kRows = 32;
    const size_t pitch = size_t(_frame.width) * 4;
    _dimmedRows.resize(pitch * kRows);
    const SDL_Rect all{0, 0, _frame.width, _frame.height};
    const std::vector<SDL_Rect> whole(1, all);
    for (const SDL_Rect& region : regions != nullptr ? *regions : whole) {
        SDL_Rect r;
        if (!SDL_IntersectRect(&region, &all, &r)) {
            continue;
        }
        const size_t rowBytes = size_t(r.w) * 4;
        for (int y = r.y; y < r.y + r.h; y += kRows) {
            const int rows = std::min(kRows, r.y + r.h - y);
            for (int k = 0; k < rows; ++k) {
                blendDim(_layerPixels.data() + size_t(y + k) * pitch + size_t(r.x) * 4,
                         _dimmedRows.data() + size_t(k) * rowBytes, rowBytes);
            }
            const SDL_Rect part{r.x, y, r.w, rows};
            if (SDL_UpdateTexture(_layer.texture, &part, _dimmedRows.data(), int(rowBytes)) != 0) {
                return false;
            }
        }
    }
    return true;
}

void SdlRenderer::copyPrefix(const FrameRecord& from, size_t n, FrameRecord& to) {
    const Batch& last = from.batches[n - 1];
    to.clear = from.clear;
    to.width = from.width;
    to.height = from.height;
    to.batches.assign(from.batches.begin(), from.batches.begin() + long(n));
    to.vertices.assign(from.vertices.begin(),
                       from.vertices.begin() + long(last.firstVertex + last.vertexCount));
    to.indices.assign(from.indices.begin(),
                      from.indices.begin() + long(last.firstIndex + last.indexCount));
}

bool SdlRenderer::redrawPlain(const std::vector<SDL_Rect>& regions, size_t batches, Uint32 format) {
    // Drawn on the layer's texture, which the dimmed pixels then replace whole.
    SDL_Texture* before = SDL_GetRenderTarget(_renderer);
    if (SDL_SetRenderTarget(_renderer, _layer.texture) != 0) {
        _plainValid = false;
        return false;
    }
    const SDL_Rect all{0, 0, _frame.width, _frame.height};
    const int pitch = _frame.width * 4;
    bool read = true;
    for (const SDL_Rect& region : regions) {
        SDL_Rect r;
        if (!SDL_IntersectRect(&region, &all, &r)) {
            continue;
        }
        fillClear(r);
        drawInRegion(r, 0, batches);
        SDL_RenderSetClipRect(_renderer, nullptr);
        uint8_t* at = _layerPixels.data() + size_t(r.y) * size_t(pitch) + size_t(r.x) * 4;
        read = read && SDL_RenderReadPixels(_renderer, &r, format, at, pitch) == 0;
    }
    SDL_SetRenderTarget(_renderer, before);
    _plainValid = read;
    if (read) {
        copyPrefix(_frame, batches, _plainKey);
    }
    return read;
}

void SdlRenderer::prepareDimmedLayer(bool windowShowsShown) {
    const size_t n = _keepLayer ? dimmedPrefix(_frame) : 0;
    if (n < 2) {
        dropDimmedLayer();
        return;
    }
    _lastDimFrame = _frameNumber;
    FrameRecord& key = _layer.key;
    const bool sameSize = _layer.texture != nullptr && !key.batches.empty() &&
                          key.width == _frame.width && key.height == _frame.height;
    if (sameSize && key.batches.size() == n && samePrefix(key, _frame, n)) {
        _layerBatches = n;
        return;
    }
    auto keep = [&] {
        copyPrefix(_frame, n, key);
        _layerBatches = n;
    };
    std::vector<SDL_Rect> regions;
    SDL_Texture* before = SDL_GetRenderTarget(_renderer);
    const Batch& dim = _frame.batches[n - 1];
    Uint32 format = 0;
    if (_layer.texture != nullptr) {
        SDL_QueryTexture(_layer.texture, &format, nullptr, nullptr, nullptr);
    }
    const bool plainKept = sameSize && _plainValid && SDL_BYTESPERPIXEL(format) == 4 &&
                           _layerPixels.size() == size_t(_frame.width) * size_t(_frame.height) * 4;
    // The screen below changed in a few places: those are drawn again into the layer. Where
    // the screen below is kept without its dim, they are drawn there and dimmed as the rest
    // was, so that it stays whole for the next dim.
    if (sameSize && dirtyBetween(key, key.batches.size(), _frame, n, regions)) {
        std::vector<SDL_Rect> plain;
        if (plainKept && dirtyBetween(_plainKey, _plainKey.batches.size(), _frame, n - 1, plain) &&
            learnDim(dim, format) && redrawPlain(plain, n - 1, format)) {
            if (!uploadDimmed(&plain)) {
                dropDimmedLayer();
                return;
            }
            keep();
            return;
        }
        if (SDL_SetRenderTarget(_renderer, _layer.texture) != 0) {
            dropDimmedLayer();
            return;
        }
        for (const SDL_Rect& r : regions) {
            fillClear(r);
            drawInRegion(r, 0, n);
        }
        SDL_RenderSetClipRect(_renderer, nullptr);
        SDL_SetRenderTarget(_renderer, before);
        keep();
        _plainValid = false;
        return;
    }
    // Only the dim changed (another dialog's took its place) over the screen below read back
    // before: the layer is that screen with the new dim blended over it.
    if (plainKept && _plainKey.batches.size() == n - 1 && samePrefix(_plainKey, _frame, n - 1) &&
        learnDim(dim, format)) {
        if (!uploadDimmed()) {
            dropDimmedLayer();
            return;
        }
        keep();
        return;
    }
    // The dim changed and the screen below it too, in a few places (a dialog declined ends the
    // level beneath it as the next one comes): those places are drawn again into the screen
    // below read back before, and the new dim is blended over all of it.
    if (plainKept && dirtyBetween(_plainKey, _plainKey.batches.size(), _frame, n - 1, regions) &&
        learnDim(dim, format) && redrawPlain(regions, n - 1, format)) {
        if (!uploadDimmed()) {
            dropDimmedLayer();
            return;
        }
        keep();
        return;
    }
    // Made anew, on the window: the frame up to its dim is drawn there (where it differs
    // from the frame on show, when the window holds that one; everywhere otherwise) and read
    // back as the layer, and the rest of the frame follows. Not for a screen below that
    // changes all over frame after frame: only for one that stood still since the frame
    // before, or that a dim just came over, and not two frames running.
    const bool dimCame = dimmedPrefix(_shown) == 0;

    if (_layerMadeFrame + 1 == _frameNumber || !_shownValid ||
        (!dimCame && !samePrefix(_shown, _frame, n))) {
        dropDimmedLayer();
        return;
    }
    // The batches drawn again in the regions: all up to the dim where the window differs
    // from it in a few places (a dialog over it), else those under the dim, which is then
    // blended over all of the window.
    size_t drawn = n;
    if (!windowShowsShown || !dirtyBetween(_shown, _shown.batches.size(), _frame, n, regions)) {
        drawn = n - 1;
        if (!windowShowsShown ||
            !((_shown.batches.size() == n - 1 && samePrefix(_shown, _frame, n - 1)) ||
              dirtyBetween(_shown, _shown.batches.size(), _frame, n - 1, regions))) {
            regions.assign(1, SDL_Rect{0, 0, _frame.width, _frame.height});
        }
    }
    int textureW = 0, textureH = 0;
    if (_layer.texture != nullptr) {
        SDL_QueryTexture(_layer.texture, nullptr, nullptr, &textureW, &textureH);
    }
    if (textureW != _frame.width || textureH != _frame.height) {
        releaseDimmedLayer();
        SDL_Window* window = SDL_RenderGetWindow(_renderer);
        Uint32 layout = window != nullptr ? SDL_GetWindowPixelFormat(window) : 0;
        if (layout == SDL_PIXELFORMAT_UNKNOWN) {
            layout = SDL_PIXELFORMAT_ARGB8888;
        }
        _layer.texture = SDL_CreateTexture(_renderer, layout, SDL_TEXTUREACCESS_TARGET,
                                           _frame.width, _frame.height);
        if (_layer.texture == nullptr) {
            return;
        }
    }
    for (const SDL_Rect& r : regions) {
        fillClear(r);
        drawInRegion(r, 0, drawn);
    }
    SDL_RenderSetClipRect(_renderer, nullptr);
    SDL_QueryTexture(_layer.texture, &format, nullptr, nullptr, nullptr);
    // The dim over all of the frame is blended here, on the pixels read back, where SDL's
    // blend is known to give the same bytes: several times cheaper than SDL's own loop.
    const bool dimHere = drawn < n && SDL_BYTESPERPIXEL(format) == 4 && learnDim(dim, format);
    if (drawn < n && !dimHere) {
        drawBatch(dim);
    }
    const int pitch = _frame.width * SDL_BYTESPERPIXEL(format);
    // Kept from one layer to the next: fresh pages would cost more than the copy.
    _layerPixels.resize(size_t(pitch) * size_t(_frame.height));
    bool made = false;
    if (SDL_RenderReadPixels(_renderer, nullptr, format, _layerPixels.data(), pitch) != 0) {
        dropDimmedLayer();
    } else {
        // The screen below without the dim is kept too, for a dim that takes this one's place.
        _plainValid = dimHere;
        if (dimHere) {
            copyPrefix(_frame, n - 1, _plainKey);
        }
        made = dimHere
                   ? uploadDimmed()
                   : SDL_UpdateTexture(_layer.texture, nullptr, _layerPixels.data(), pitch) == 0;
        if (!made) {
            _plainValid = false;
            dropDimmedLayer();
        } else {
            keep();
            _layerMadeFrame = _frameNumber;
        }
    }
    if (dimHere) {
        if (!made) {
            drawBatch(dim);  // as a last resort, SDL's own blend on the window
        } else {
            copyDimmedLayer(nullptr);
        }
    }
    // The window holds the frame up to the dim: the rest is drawn over it.
    _layerBatches = 0;
    _clearSubmitted = true;
    _submittedBatches = n;
    ++_submittedFrames;
}

void SdlRenderer::present() {
    if (_state == FrameState::Drawing) {
        endFrame();
    }
    if (!_presentPending) {
        return;
    }
    SDL_Window* window = SDL_RenderGetWindow(_renderer);
    if (!_dirty.empty() && window != nullptr && SDL_RenderFlush(_renderer) == 0) {
        // The software renderer draws into the window's surface: only the regions drawn again
        // need to reach the screen.
        SDL_UpdateWindowSurfaceRects(window, _dirty.data(), int(_dirty.size()));
    } else {
        SDL_RenderPresent(_renderer);
    }
    throttle();
    _presentPending = false;
    _state = FrameState::Presented;
    std::swap(_frame, _shown);
    _shownValid = true;
}

bool SdlRenderer::readPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
    // A frame skipped as a repeat is drawn now: after a present the back buffer is undefined.
    flush();
    submit();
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
