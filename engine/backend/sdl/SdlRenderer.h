#pragma once

#include <SDL2/SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"

namespace mf {

// A texture of an SDL_Renderer. It outlives its renderer safely: once the renderer is gone
// (which frees its textures) the handle is simply dropped.
class SdlTexture : public Texture {
public:
    SdlTexture(SDL_Texture* texture, int width, int height, std::shared_ptr<bool> rendererAlive);
    ~SdlTexture() override;
    SDL_Texture* handle() const { return *_alive ? _texture : nullptr; }

private:
    SDL_Texture* _texture;
    std::shared_ptr<bool> _alive;
};

// Draws the engine's triangles with SDL_RenderGeometry. Consecutive draws with the same
// texture and blend mode are merged into one call; a change of either, a read-back and the
// end of the frame flush the batch. Design units are mapped onto the whole output (exact fit):
// px = x * frameW / designW, py = frameH - y * frameH / designH.
class SdlRenderer : public Renderer {
public:
    // Does not own `renderer`; the owner destroys it after this object.
    explicit SdlRenderer(SDL_Renderer* renderer);
    ~SdlRenderer() override;

    RefPtr<Texture> createTexture(const std::vector<uint8_t>& encoded,
                                  const std::string& name) override;
    RefPtr<Texture> createTexture(int width, int height, const uint8_t* rgba,
                                  const std::string& name) override;
    void beginFrame(const Color4B& clear) override;
    void drawTriangles(Texture* texture, const Vertex* vertices, size_t vertexCount,
                       const uint16_t* indices, size_t indexCount, BlendMode blend) override;
    void endFrame() override;
    bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height) override;
    Size getFrameSize() const override;

    // Shows the drawn frame. Pixels can be read back only between endFrame and this.
    void present();
    // The SDL render driver in use ("opengl", "software", ...).
    std::string driverName() const;
    SDL_Renderer* sdlRenderer() const { return _renderer; }

private:
    void flush();

    SDL_Renderer* _renderer;
    std::shared_ptr<bool> _alive;
    std::vector<SDL_Vertex> _vertices;
    std::vector<int> _indices;
    SDL_Texture* _batchTexture = nullptr;
    BlendMode _batchBlend = BlendMode::Alpha;
    int _frameW = 0;
    int _frameH = 0;
};

}  // namespace mf
