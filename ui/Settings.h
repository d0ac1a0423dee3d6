#pragma once

#include <functional>

#include "engine/scene/Node.h"

namespace mf::ui {
class CheckBox;
}

// The small settings button in a corner of the play screen and of the level map. A tap opens
// the settings panel next to it inside a modal layer without darkening; the owning screen
// supplies the home action.
class SettingBtn : public mf::Node {
public:
    static SettingBtn* create();
    bool init() override;

    void setHomeCallback(std::function<void()> cb) { _homeCallback = std::move(cb); }
    // Runs the home action (logged and skipped when none was set).
    void homeCallback();
    void setTouchEnabled(bool on);
    // Checks or unchecks the button without opening or closing anything.
    void setSelected(bool on);
    mf::ui::CheckBox* getCheckBox() const { return _checkBox; }

    const char* typeName() const override { return "SettingBtn"; }

private:
    void onCheck(bool checked);

    mf::ui::CheckBox* _checkBox = nullptr;
    std::function<void()> _homeCallback;
};

// The settings panel: the sound and music switches (checked means off), the home button and
// the statistics and accessibility buttons, loaded from "common/setting.csb". A change of either
// switch is stored at once and closes the panel by removing its modal layer; leaving the scene
// unchecks the button that opened it.
class SettingNode : public mf::Node {
public:
    static SettingNode* create();
    bool init() override;

    // The button that opened the panel (not owned; it is an ancestor of the panel).
    void setSettingBtn(SettingBtn* btn) { _settingBtn = btn; }
    SettingBtn* getSettingBtn() const { return _settingBtn; }

    void onExit() override;
    const char* typeName() const override { return "SettingNode"; }

private:
    void onSwitch(bool sound, bool checked);
    // Opens the statistics panel over the screen and closes this strip.
    void openStats();
    void close();

    mf::Node* _root = nullptr;
    SettingBtn* _settingBtn = nullptr;
};
