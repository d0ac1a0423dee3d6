#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/render/Texture.h"

namespace mf {

// One corner of a drawn triangle, in design units (origin bottom left, y upward).
struct Vertex {
    float x, y;
    Color4B color;
    float u, v;  // texture coordinates, 0 to 1, v downward in the picture
};

// What the engine asks of a drawing back-end. Positions are design units; the renderer maps
// the design area onto the whole frame (exact fit: x and y stretched independently).
class Renderer {
public:
    virtual ~Renderer() = default;

    // Decodes a picture (PNG) from its bytes. Gives nullptr when it cannot.
    virtual RefPtr<Texture> createTexture(const std::vector<uint8_t>& encoded,
                                          const std::string& name) = 0;
    // A texture from straight (not premultiplied) RGBA pixels, rows top to bottom.
    virtual RefPtr<Texture> createTexture(int width, int height, const uint8_t* rgba,
                                          const std::string& name) = 0;

    // Decodes a picture's bytes to RGBA rows, on any thread (textures are made on the main
    // thread from the result). False when this renderer cannot, or the bytes are no picture.
    virtual bool decode(const std::vector<uint8_t>& encoded, int& width, int& height,
                        std::vector<uint8_t>& rgba) const {
        return false;
    }
    // True when createEmptyTexture and updateTexture work.
    virtual bool fillsTexturesLater() const { return false; }
    // A texture whose pixels come later, in bands of rows through `updateTexture`: for a
    // picture decoded on a worker thread and uploaded over several frames. What it shows
    // before its last band is undefined. nullptr when this renderer cannot.
    virtual RefPtr<Texture> createEmptyTexture(int /*width*/, int /*height*/,
                                               const std::string& /*name*/) {
        return {};
    }
    // Fills `rows` rows from `top` of a texture from createEmptyTexture with straight RGBA
    // rows; `last` says the picture is whole with them.
    virtual void updateTexture(Texture* /*texture*/, int /*top*/, int /*rows*/,
                               const uint8_t* /*rgba*/, bool /*last*/) {}
    // A texture of this size is about to be made (its picture is being read): a renderer may
    // make ready its memory ahead, off the main thread.
    virtual void prepareTexture(int /*width*/, int /*height*/) {}
    virtual void beginFrame(const Color4B& clear) = 0;
    // Draws indexed triangles with one texture (nullptr: plain colour) and blending.
    virtual void drawTriangles(Texture* texture, const Vertex* vertices, size_t vertexCount,
                               const uint16_t* indices, size_t indexCount, BlendMode blend) = 0;
    virtual void endFrame() = 0;
    // A rehearsal, between two frames: what is drawn from beginRehearsal to endRehearsal is
    // not shown, but what a renderer would make on first sight of it (a software renderer's
    // copy of a picture stretched to the size it is drawn at) is made now, so that a screen's
    // first frame finds it made. A rehearsal does a frame's share at most (half of a large
    // picture: it is made, or filled in); endRehearsal is false while some of what was drawn
    // is left for another.
    virtual void beginRehearsal() {}
    virtual bool endRehearsal() { return true; }
    // Whether the frame drawn last may be shown again in place of the next one, for a scene in
    // which nothing changed since: false when this renderer cannot, or when the next frame must
    // be drawn from the scene (the window lost what it showed or changed size, or pictures the
    // frame draws are still settling).
    virtual bool canRepeatFrame() const { return false; }
    // Stands for beginFrame, the drawing of the same triangles and endFrame, once
    // canRepeatFrame said so.
    virtual void repeatFrame() {}
    // True when the frame just ended drew what the frame before it drew.
    virtual bool frameRepeated() const { return false; }
    // Reads the last drawn frame as RGBA rows, top to bottom. False when not possible.
    virtual bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height) = 0;

    // Limits drawing to an axis-aligned rectangle in design units; nullptr lifts the limit.
    // The limit holds until it is changed; every frame begins without one.
    virtual void setClipRect(const Rect* designRect);
    // The limit in force, or nullptr.
    const Rect* getClipRect() const { return _clipping ? &_clip : nullptr; }

    void setDesignSize(const Size& design) { _designSize = design; }
    const Size& getDesignSize() const { return _designSize; }
    virtual Size getFrameSize() const = 0;

    // Helpers built on drawTriangles.
    // A textured quad: `rect` in the node's space, `uv` the picture rectangle in pixels.
    void drawTexturedRect(const Mat4& transform, Texture* texture, const Rect& rect,
                          const Rect& uvPixels, const Color4B& color, bool flipX = false,
                          bool flipY = false, BlendMode blend = BlendMode::Alpha);
    void drawRect(const Mat4& transform, const Rect& rect, const Color4B& color);

    // Counters for the last frame, for benchmarks.
    struct Stats {
        unsigned drawCalls = 0;
        unsigned triangles = 0;
    };
    const Stats& stats() const { return _stats; }

protected:
    Stats _stats;
    Size _designSize{1136, 640};
    Rect _clip;
    bool _clipping = false;
};

// Narrows the clip to `designRect` (within the clip already in force, so clips nest) for the
// life of the scope, then puts back the clip that was there.
class ScopedClip {
public:
    ScopedClip(Renderer* renderer, const Rect& designRect);
    ~ScopedClip();
    ScopedClip(const ScopedClip&) = delete;
    ScopedClip& operator=(const ScopedClip&) = delete;

private:
    Renderer* _renderer;
    Rect _previous;
    bool _hadPrevious = false;
};

}  // namespace mf
