#pragma once

#include <string>

#include "engine/render/RenderView.h"
#include "engine/render/Renderer.h"

namespace mf {

// A renderer that draws nothing but counts what it was asked to draw. Textures carry their
// size only. Used by logic tests and tools that need no pixels.
class NullRenderer : public Renderer {
public:
    explicit NullRenderer(const Size& frame) : _frame(frame) {}
    RefPtr<Texture> createTexture(const std::vector<uint8_t>& encoded,
                                  const std::string& name) override;
    RefPtr<Texture> createTexture(int width, int height, const uint8_t* rgba,
                                  const std::string& name) override;
    void beginFrame(const Color4B& clear) override;
    void drawTriangles(Texture* texture, const Vertex* vertices, size_t vertexCount,
                       const uint16_t* indices, size_t indexCount, BlendMode blend) override;
    void endFrame() override;
    // A frame is known by a digest of what it draws, so that a repeat can be told.
    bool canRepeatFrame() const override { return _ended; }
    bool frameRepeated() const override { return _repeated; }
    bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height) override;
    Size getFrameSize() const override { return _frame; }
    void setClipRect(const Rect* designRect) override;

private:
    void digest(const void* bytes, size_t size);

    Size _frame;
    uint64_t _digest = 0;
    uint64_t _lastDigest = 0;
    bool _ended = false;  // the frame drawn last was ended
    bool _everEnded = false;
    bool _repeated = false;
};

// A render view with no window, drawing through a NullRenderer.
class NullRenderView : public RenderView {
public:
    NullRenderView(const std::string& title, const Size& frame) : _title(title), _renderer(frame) {
        _renderer.setDesignSize(_designSize);
    }
    Size getFrameSize() const override { return _renderer.getFrameSize(); }
    Renderer* getRenderer() override { return &_renderer; }
    const std::string& getTitle() const override { return _title; }

private:
    std::string _title;
    NullRenderer _renderer;
};

}  // namespace mf
