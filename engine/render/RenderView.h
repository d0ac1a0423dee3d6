#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/base/Types.h"

namespace mf {

class Renderer;

// Attributes of the drawing context, asked for before the render view is made.
struct ContextAttributes {
    int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8, multisampling = 0;
};

enum class ResolutionPolicy { ExactFit };

// The surface the game draws on: a window on the desktop, an offscreen surface headless. The
// back-end provides it through the factory.
class RenderView {
public:
    virtual ~RenderView() = default;

    // Makes a render view through the installed back-end factory (nullptr when none is).
    static RenderView* create(const std::string& title);
    using Factory = std::function<RenderView*(const std::string& title)>;
    static void setFactory(Factory f);

    static void setContextAttributes(const ContextAttributes& a);
    static const ContextAttributes& getContextAttributes();

    virtual Size getFrameSize() const = 0;
    virtual Renderer* getRenderer() = 0;
    virtual const std::string& getTitle() const = 0;

    // Window manners; a surface that is no window ignores them. The icon is an asset name.
    virtual void setIcon(const std::string& /*asset*/) {}
    // Asks for a new frame size in window units; false when this surface cannot change size.
    virtual bool setFrameSize(int /*width*/, int /*height*/) { return false; }
    virtual void setFullscreen(bool /*on*/) {}
    virtual bool isFullscreen() const { return false; }

    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    const Size& getDesignResolutionSize() const { return _designSize; }
    // A point in frame pixels (origin top left) to design units (origin bottom left).
    Vec2 frameToDesign(float px, float py) const;

protected:
    Size _designSize{1136, 640};
};

}  // namespace mf
