/*
 * Turns rectangles into two textured triangles for the back-end's drawTriangles, and keeps the
 * clip rectangle in design units. drawRect goes through drawTexturedRect with no texture.
 * ScopedClip saves the clip in force, sets its intersection with the new one and puts the old one
 * back when destroyed, so nested scopes must end in reverse order.
 */
#include "engine/render/Renderer.h"

namespace mf {

void Renderer::drawTexturedRect(const Mat4& transform, Texture* texture, const Rect& rect,
                                const Rect& uvPixels, const Color4B& color, bool flipX, bool flipY,
                                BlendMode blend) {
    // The full 0 to 1 range stays when there is no texture or a side of it is zero, which also
    // avoids dividing by zero. In a texture 200 pixels wide, origin x 50 and width 100 give u0 =
    // 0.25 and u1 = 0.75.
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    if (texture != nullptr && texture->getPixelsWide() > 0 && texture->getPixelsHigh() > 0) {
        const float tw = float(texture->getPixelsWide());
        const float th = float(texture->getPixelsHigh());
        u0 = uvPixels.origin.x / tw;
        u1 = (uvPixels.origin.x + uvPixels.size.width) / tw;
        v0 = uvPixels.origin.y / th;
        v1 = (uvPixels.origin.y + uvPixels.size.height) / th;
    }
    if (flipX) {
        std::swap(u0, u1);
    }
    if (flipY) {
        std::swap(v0, v1);
    }
    const Vec2 bl = transform.transformPoint(Vec2(rect.minX(), rect.minY()));
    const Vec2 br = transform.transformPoint(Vec2(rect.maxX(), rect.minY()));
    const Vec2 tl = transform.transformPoint(Vec2(rect.minX(), rect.maxY()));
    const Vec2 tr = transform.transformPoint(Vec2(rect.maxX(), rect.maxY()));
    // Picture rows run downward, so the top of the quad takes v0.
    const Vertex v[4] = {{bl.x, bl.y, color, u0, v1},
                         {br.x, br.y, color, u1, v1},
                         {tl.x, tl.y, color, u0, v0},
                         {tr.x, tr.y, color, u1, v0}};
    // The triangles bl, br, tl and tl, br, tr share one diagonal and wind the same way.
    static const uint16_t idx[6] = {0, 1, 2, 2, 1, 3};
    drawTriangles(texture, v, 4, idx, 6, blend);
}

void Renderer::setClipRect(const Rect* designRect) {
    _clipping = designRect != nullptr;
    _clip = designRect != nullptr ? *designRect : Rect();
}

ScopedClip::ScopedClip(Renderer* renderer, const Rect& designRect) : _renderer(renderer) {
    if (_renderer == nullptr) {
        return;
    }
    Rect clip = designRect;
    if (const Rect* previous = _renderer->getClipRect()) {
        // Copied by value, because getClipRect points into the renderer's own _clip, which
        // setClipRect below overwrites.
        _previous = *previous;
        _hadPrevious = true;
        clip = clip.intersection(*previous);
    }
    _renderer->setClipRect(&clip);
}

ScopedClip::~ScopedClip() {
    if (_renderer != nullptr) {
        _renderer->setClipRect(_hadPrevious ? &_previous : nullptr);
    }
}

void Renderer::drawRect(const Mat4& transform, const Rect& rect, const Color4B& color) {
    drawTexturedRect(transform, nullptr, rect, Rect(), color);
}

}  // namespace mf
