#pragma once

#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace mf {

// A picture the renderer can draw. Back-ends derive from it to hold their own handle.
class Texture : public Ref {
public:
    ~Texture() override = default;
    int getPixelsWide() const { return _width; }
    int getPixelsHigh() const { return _height; }
    Size getContentSize() const { return Size(float(_width), float(_height)); }
    const std::string& getPath() const { return _path; }
    void setPath(const std::string& p) { _path = p; }
    // True for the stand-in made when a picture could not be loaded.
    bool isPlaceholder() const { return _placeholder; }
    void setPlaceholder(bool p) { _placeholder = p; }
    // True when the picture's pixels can be had again from the file its path names, so that a
    // renderer may let them go while it draws the picture from a copy of its own.
    bool isReloadable() const { return _reloadable; }
    void setReloadable(bool r) { _reloadable = r; }

    // A texture that knows only its size, for when there is nothing to draw on.
    static RefPtr<Texture> sizeOnly(int width, int height) {
        return adoptRef(new Texture(width, height));
    }

protected:
    Texture(int width, int height) : _width(width), _height(height) {}

private:
    int _width;
    int _height;
    std::string _path;
    bool _placeholder = false;
    bool _reloadable = false;
};

}  // namespace mf
