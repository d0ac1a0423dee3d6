#pragma once

#include <functional>
#include <string>

#include "engine/ui/Picture.h"
#include "engine/ui/Widget.h"

namespace mf::ui {

enum class CheckBoxEventType { SELECTED, UNSELECTED };

// A two-state box: a back picture (another while pressed, another while disabled) with a
// check mark drawn over it while selected. A tap (a release inside) flips the state and
// reports SELECTED or UNSELECTED; `setSelected` changes the state without any event. Its
// content size is the back picture's. Touches are on from creation.
class CheckBox : public Widget {
public:
    using EventCallback = std::function<void(Ref* sender, CheckBoxEventType type)>;

    static CheckBox* create();
    static CheckBox* create(const std::string& back, const std::string& cross);
    static CheckBox* create(const std::string& back, const std::string& backPressed,
                            const std::string& cross, const std::string& backDisabled = "",
                            const std::string& crossDisabled = "");
    bool init() override;
    bool init(const std::string& back, const std::string& backPressed, const std::string& cross,
              const std::string& backDisabled, const std::string& crossDisabled);

    void loadTextureBackGround(const std::string& name);
    void loadTextureBackGroundSelected(const std::string& name);  // the back while pressed
    void loadTextureBackGroundDisabled(const std::string& name);
    void loadTextureFrontCross(const std::string& name);
    void loadTextureFrontCrossDisabled(const std::string& name);

    bool isSelected() const { return _selected; }
    void setSelected(bool on) { changeTo(_selected, on); }
    void addEventListener(EventCallback callback) { _eventCallback = std::move(callback); }

    void setContentSize(const Size& s) override;
    void draw(const DrawState& self) override;
    const char* typeName() const override { return "CheckBox"; }

protected:
    void onReleasedInside() override;
    void layoutPictures();

    Picture _back;
    Picture _backPressed;
    Picture _backDisabled;
    Picture _cross;
    Picture _crossDisabled;
    bool _customSize = false;
    bool _selected = false;
    EventCallback _eventCallback;
};

}  // namespace mf::ui
