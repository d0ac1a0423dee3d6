/*
 * Turns each frame's draw calls into a running hash instead of pixels. beginFrame restarts the
 * counters and the digest, and drawTriangles and setClipRect feed it in call order. endFrame then
 * compares it with the previous frame's to set what frameRepeated reports.
 */
#include "engine/backend/headless/NullRenderer.h"

#include "engine/render/TextureCache.h"

namespace mf {

RefPtr<Texture> NullRenderer::createTexture(const std::vector<uint8_t>& encoded,
                                            const std::string& name) {
    int w = 0, h = 0;
    if (!TextureCache::pngSize(std::string(encoded.begin(), encoded.end()), w, h)) {
        return {};
    }
    return Texture::sizeOnly(w, h);
}

RefPtr<Texture> NullRenderer::createTexture(int width, int height, const uint8_t*,
                                            const std::string&) {
    if (width <= 0 || height <= 0) {
        return {};
    }
    return Texture::sizeOnly(width, height);
}

void NullRenderer::beginFrame(const Color4B& clear) {
    _stats = Stats{};
    _digest = 14695981039346656037ull;
    _ended = false;
    // Calls the base class directly, so this reset of the clip adds nothing to the digest.
    Renderer::setClipRect(nullptr);
    digest(&clear, sizeof clear);
    digest(&_frame, sizeof _frame);
}

void NullRenderer::drawTriangles(Texture* texture, const Vertex* vertices, size_t vertexCount,
                                 const uint16_t* indices, size_t indexCount, BlendMode blend) {
    ++_stats.drawCalls;
    _stats.triangles += unsigned(indexCount / 3);
    // The texture counts by its address, not by its size or contents.
    digest(&texture, sizeof texture);
    digest(&blend, sizeof blend);
    if (vertices != nullptr) {
        digest(vertices, vertexCount * sizeof(Vertex));
    }
    if (indices != nullptr) {
        digest(indices, indexCount * sizeof(uint16_t));
    }
}

void NullRenderer::setClipRect(const Rect* designRect) {
    Renderer::setClipRect(designRect);
    // A null rect is hashed as this marker, so lifting the clip also feeds the digest.
    const Rect none(-1, -1, -1, -1);
    digest(designRect != nullptr ? designRect : &none, sizeof(Rect));
}

void NullRenderer::endFrame() {
    // _everEnded keeps the first frame from matching the initial _lastDigest, which belongs to no
    // frame.
    _repeated = _everEnded && _digest == _lastDigest;
    _lastDigest = _digest;
    _ended = true;
    _everEnded = true;
}

void NullRenderer::digest(const void* bytes, size_t size) {
    const auto* p = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < size; ++i) {
        // An FNV-1a step: the order of the bytes matters.
        _digest = (_digest ^ p[i]) * 1099511628211ull;
    }
}

bool NullRenderer::readPixels(std::vector<uint8_t>&, int&, int&) {
    return false;
}

}  // namespace mf
