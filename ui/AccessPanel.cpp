/*
 * Shows a page of accessibility settings: a check box for each flag and a button that steps
 * through the animation speeds. The settings live in the store and the panel keeps no copy of
 * them. A control reads the stored settings afresh, alters one field and hands the whole set to
 * `change`, which saves it, passes the speed to the Director and renews the button's title. `open`
 * puts the page in a modal layer over the running scene, while `init` builds the rows from the
 * flag table.
 */
#include "ui/AccessPanel.h"

#include <iterator>
#include <string>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/render/Label.h"
#include "engine/render/LayerColor.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "model/GameCfg.h"
#include "progress/UserData.h"
#include "ui/ModelLayer.h"
#include "ui/MusicManager.h"
#include "ui/Services.h"

namespace {

constexpr float kWidth = 560;
constexpr float kHeight = 470;
// Rows go down from here by kRowStep: the six flags sit at 370 to 130 and the speed row, row 6, at
// 370 - 6 * 48 = 82.
constexpr float kFirstRowY = 370;
constexpr float kRowStep = 48;
constexpr float kControlX = 480;
const mf::Color3B kWords{236, 232, 255};

struct Text {
    const char* key;
    const char* english;
};

// The row titles: one per flag of `Accessibility::kFlags`, in that order, then the speed's.
constexpr Text kFlagTexts[] = {
    {"access_fourColour", "Four-colour deck"},      {"access_largeIndex", "Large card indices"},
    {"access_shapes", "Obstacles marked by shape"}, {"access_leftHanded", "Left-handed"},
    {"access_reducedMotion", "Reduced motion"},     {"access_showPlayable", "Show playable cards"},
};
// `init` indexes the titles by the flag's position, so a flag added without a title must not
// compile. Only the counts are compared; the order has to be kept by hand.
static_assert(std::size(kFlagTexts) == std::size(Accessibility::kFlags));
constexpr Text kSpeedRow{"access_animSpeed", "Animation speed"};
// The speed button's titles, one per `Accessibility::kSpeeds`.
constexpr Text kSpeedTexts[] = {
    {"speed_slow", "SLOW"},
    {"speed_normal", "NORMAL"},
    {"speed_fast", "FAST"},
};
static_assert(std::size(kSpeedTexts) == std::size(Accessibility::kSpeeds));

std::string words(const Text& t) {
    return GameCfg::getInstance()->getText(t.key, t.english);
}

mf::Label* label(const std::string& text, float size) {
    return mf::Label::createWithTTF(text, GameCfg::getInstance()->getFontNameBorghs(), size);
}

}  // namespace

// Only the speed has to be pushed to the Director here. It is read from the store, so new settings
// must be saved before this is called.
void applyAccessibility() {
    mf::Director::getInstance()->setAnimationSpeed(store()->access().animSpeed);
}

AccessPanel* AccessPanel::create() {
    return mf::createRef<AccessPanel>();
}

AccessPanel* AccessPanel::open() {
    mf::Scene* running = mf::Director::getInstance()->getRunningScene();
    AccessPanel* panel = create();
    ModelLayer* modal = ModelLayer::create();
    // Nothing is attached until all three are there, so a failure leaves the scene as it was and
    // the caller gets null.
    if (running == nullptr || panel == nullptr || modal == nullptr) {
        mf::log("AccessPanel: the page could not be opened");
        return nullptr;
    }
    const mf::Size win = winSize();
    modal->addModelNode(panel, mf::Vec2(win.width / 2, win.height / 2));
    running->addChild(modal, 1000);
    return panel;
}

bool AccessPanel::init() {
    if (!mf::Node::init()) {
        return false;
    }
    setName("access_panel");
    setContentSize(mf::Size(kWidth, kHeight));
    // The centre anchor lets `open` place the panel by the middle of the window.
    setAnchorPoint(mf::Vec2(0.5f, 0.5f));
    addChild(mf::LayerColor::create(mf::Color4B{20, 24, 52, 250}, kWidth, kHeight));
    if (mf::Label* title = label(words({"access_title", "ACCESSIBILITY"}), 28)) {
        title->setPosition(kWidth / 2, kHeight - 36);
        addChild(title);
    }
    const Accessibility& now = store()->access();
    int row = 0;
    for (const Accessibility::Flag& flag : Accessibility::kFlags) {
        mf::ui::CheckBox* box =
            mf::ui::CheckBox::create("common/check_box.png", "common/check_box_on.png");
        box->setSelected(now.*flag.member);
        // `member` is captured by value because the listener outlives the loop variable `flag`.
        box->addEventListener([this, member = flag.member](mf::Ref*, mf::ui::CheckBoxEventType t) {
            sound()->PlayButton();
            // A fresh copy, not `now` or a set captured earlier, so that changes made since by the
            // other controls are kept.
            Accessibility next = store()->access();
            next.*member = t == mf::ui::CheckBoxEventType::SELECTED;
            change(next);
        });
        box->setName(flag.key);
        addRow(row, kFlagTexts[row].english, kFlagTexts[row].key, box);
        ++row;
    }
    _speed = mf::ui::Button::create("game/btn_end.png", "game/btn_end_p.png");
    _speed->setTitleFontName(GameCfg::getInstance()->getFontNameBorghs());
    _speed->setTitleFontSize(26);
    _speed->setTitleColor(kWords);
    _speed->setName(Accessibility::kSpeedKey);
    _speed->setScale(0.75f);
    _speed->addTouchEventListener([this](mf::Ref*, mf::ui::TouchEventType type) {
        if (type == mf::ui::TouchEventType::BEGAN) {
            sound()->PlayButton();
            return;
        }
        if (type != mf::ui::TouchEventType::ENDED) {
            return;
        }
        // Slow, normal, fast, and round to slow again.
        Accessibility next = store()->access();
        const auto& speeds = Accessibility::kSpeeds;
        size_t i = 0;
        // When the stored speed is not in the table, `i` ends at 3 and the step below gives (3 +
        // 1) % 3 = 1, the normal speed. From fast, i = 2 wraps round to 0.
        while (i < std::size(speeds) && speeds[i] != next.animSpeed) {
            ++i;
        }
        next.animSpeed = speeds[(i + 1) % std::size(speeds)];
        change(next);
    });
    // The loop has left `row` one past the last flag, which is the speed's place.
    addRow(row, kSpeedRow.english, kSpeedRow.key, _speed);
    showSpeed();
    return true;
}

void AccessPanel::addRow(int row, const char* english, const char* key, mf::Node* control) {
    const float y = kFirstRowY - kRowStep * float(row);
    // Without a label the control is still placed, so the setting stays within reach.
    if (mf::Label* title = label(words({key, english}), 22)) {
        title->setAnchorPoint(mf::Vec2(0, 0.5f));
        title->setPosition(40, y);
        title->setName(std::string(key) + "_title");
        addChild(title);
    }
    control->setPosition(mf::Vec2(kControlX, y));
    addChild(control);
}

// The order matters: the two calls after SetAccess both read the store, and before it they would
// still see the old speed.
void AccessPanel::change(const Accessibility& next) {
    store()->SetAccess(next);
    applyAccessibility();
    showSpeed();
}

void AccessPanel::showSpeed() {
    const float speed = store()->access().animSpeed;
    for (size_t i = 0; i < std::size(Accessibility::kSpeeds); ++i) {
        // A speed that equals none of the table's leaves the title unchanged.
        if (Accessibility::kSpeeds[i] == speed) {
            _speed->setTitleText(words(kSpeedTexts[i]));
        }
    }
}
