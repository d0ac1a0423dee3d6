/*
 * Shows one picture sized by one of two rules: the widget takes the picture's size, or the picture
 * is stretched to the widget's. `_customSize` holds the choice, and each change of picture, size
 * or rule ends by fitting the picture again.
 */
#include "engine/ui/ImageView.h"

namespace mf::ui {

ImageView* ImageView::create() {
    return createRef<ImageView>();
}

ImageView* ImageView::create(const std::string& name) {
    return createRef<ImageView>(name);
}

bool ImageView::init() {
    return Widget::init();
}

bool ImageView::init(const std::string& name) {
    if (!init()) {
        return false;
    }
    loadTexture(name);
    return true;
}

void ImageView::loadTexture(const std::string& name) {
    _picture.load(name);
    if (!_customSize) {
        // The base class's setter is named outright, since this class's own would switch to the
        // custom size.
        Node::setContentSize(_picture.getSize());
    }
    _picture.fit(_contentSize, _customSize);
}

void ImageView::setContentSize(const Size& s) {
    _customSize = true;
    Node::setContentSize(s);
    _picture.fit(_contentSize, true);
}

void ImageView::ignoreContentAdaptWithSize(bool ignore) {
    _customSize = !ignore;
    if (ignore) {
        Node::setContentSize(_picture.getSize());
    }
    _picture.fit(_contentSize, _customSize);
}

void ImageView::draw(const DrawState& self) {
    _picture.draw(self);
}

}  // namespace mf::ui
