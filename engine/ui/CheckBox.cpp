/*
 * Draws a background picture and, while selected, a cross over it; a release inside flips the
 * selection and reports it. All five pictures share one content size, and each load or size change
 * refits them all. The size comes from the background, or from the cross when no background is
 * loaded, until `setContentSize` fixes it.
 */
#include "engine/ui/CheckBox.h"

namespace mf::ui {

CheckBox* CheckBox::create() {
    return createRef<CheckBox>();
}

CheckBox* CheckBox::create(const std::string& back, const std::string& cross) {
    return createRef<CheckBox>(back, std::string(), cross, std::string(), std::string());
}

CheckBox* CheckBox::create(const std::string& back, const std::string& backPressed,
                           const std::string& cross, const std::string& backDisabled,
                           const std::string& crossDisabled) {
    return createRef<CheckBox>(back, backPressed, cross, backDisabled, crossDisabled);
}

bool CheckBox::init() {
    if (!Widget::init()) {
        return false;
    }
    setTouchEnabled(true);
    return true;
}

bool CheckBox::init(const std::string& back, const std::string& backPressed,
                    const std::string& cross, const std::string& backDisabled,
                    const std::string& crossDisabled) {
    // The plain `init` runs first, so a failed widget set-up loads no pictures.
    if (!init()) {
        return false;
    }
    loadTextureBackGround(back);
    loadTextureBackGroundSelected(backPressed);
    loadTextureFrontCross(cross);
    loadTextureBackGroundDisabled(backDisabled);
    loadTextureFrontCrossDisabled(crossDisabled);
    return true;
}

void CheckBox::loadTextureBackGround(const std::string& name) {
    _back.load(name);
    if (!_customSize) {
        Node::setContentSize(_back.getSize());
    }
    layoutPictures();
}

void CheckBox::loadTextureBackGroundSelected(const std::string& name) {
    _backPressed.load(name);
    layoutPictures();
}

void CheckBox::loadTextureBackGroundDisabled(const std::string& name) {
    _backDisabled.load(name);
    layoutPictures();
}

void CheckBox::loadTextureFrontCross(const std::string& name) {
    _cross.load(name);
    if (!_customSize && !_back.isLoaded()) {
        Node::setContentSize(_cross.getSize());
    }
    layoutPictures();
}

void CheckBox::loadTextureFrontCrossDisabled(const std::string& name) {
    _crossDisabled.load(name);
    layoutPictures();
}

void CheckBox::setContentSize(const Size& s) {
    _customSize = true;
    // Must come before the layout, which fits the pictures to `_contentSize`.
    Node::setContentSize(s);
    layoutPictures();
}

void CheckBox::layoutPictures() {
    for (Picture* p : {&_back, &_backPressed, &_backDisabled, &_cross, &_crossDisabled}) {
        p->fit(_contentSize, _customSize);
    }
}

void CheckBox::draw(const DrawState& self) {
    const Picture* back = &_back;
    if (!_bright && _backDisabled.isLoaded()) {
        back = &_backDisabled;
    } else if (_bright && _highlighted && _backPressed.isLoaded()) {
        back = &_backPressed;
    }
    back->draw(self);
    if (_selected) {
        // Chosen apart from the background: with only a disabled cross loaded, a box that is not
        // bright draws it over the normal background. A press changes the background alone.
        const Picture* cross = (!_bright && _crossDisabled.isLoaded()) ? &_crossDisabled : &_cross;
        cross->draw(self);
    }
}

void CheckBox::onReleasedInside() {
    // Flipped before the callback runs, so a handler that reads the box's state finds the new
    // value, matching the event it is given. Without a callback the box still toggles.
    _selected = !_selected;
    noteDrawChange();
    if (_eventCallback) {
        _eventCallback(this,
                       _selected ? CheckBoxEventType::SELECTED : CheckBoxEventType::UNSELECTED);
    }
}

}  // namespace mf::ui
