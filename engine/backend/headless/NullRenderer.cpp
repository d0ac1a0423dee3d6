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

void NullRenderer::beginFrame(const Color4B&) {
    _stats = Stats{};
    setClipRect(nullptr);
}

void NullRenderer::drawTriangles(Texture*, const Vertex*, size_t, const uint16_t*,
                                 size_t indexCount, BlendMode) {
    ++_stats.drawCalls;
    _stats.triangles += unsigned(indexCount / 3);
}

bool NullRenderer::readPixels(std::vector<uint8_t>&, int&, int&) {
    return false;
}

}  // namespace mf
