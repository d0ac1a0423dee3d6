#pragma once

#include <functional>

#include "engine/base/Ref.h"
#include "engine/render/LayerColor.h"
#include "engine/scene/Scene.h"

namespace mf {
class EventListenerKeyboard;
class EventListenerTouchOneByOne;
class Label;
namespace ui {
class Button;
}
}  // namespace mf

// The rewarded clip of the desktop ad plug-in: 12 seconds of night sky, moon, bats and a gold
// coin shower with its sound track, full screen above everything and taking every touch and
// key. It ends by itself when watched to the end, or early by its close button ("✕", top
// right) or the back key, and then removes itself and reports which of the two happened.
class RewardClip : public mf::Layer {
public:
    static constexpr float kSeconds = 12.0f;
    static constexpr const char* kSoundTrack = "video/reward.mp3";
    // Above anything a screen puts in its scene.
    static constexpr int kZOrder = 1 << 20;

    using DoneCallback = std::function<void(bool watched)>;
    static RewardClip* create(DoneCallback done);
    using mf::Layer::init;
    bool init(DoneCallback done);

    // Ends the clip early, as the close button does.
    void close() { finish(false); }
    // Seconds left until the reward (12 at the start).
    int secondsLeft() const;
    float elapsed() const { return _elapsed; }
    mf::ui::Button* getCloseButton() const { return _closeButton; }
    // Drops the report (the plug-in that asked for it is going away).
    void forgetDone() { _done = nullptr; }

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    const char* typeName() const override { return "RewardClip"; }

private:
    void buildSky();
    void buildMoon();
    void buildHills();
    void buildBats();
    void buildTitle();
    void buildCountdown();
    void buildCloseButton();
    void dropCoin(float x, float fallSeconds);
    void finish(bool watched);
    void stopSound();

    DoneCallback _done;
    bool _finished = false;
    float _elapsed = 0;
    float _nextCoin = 0;
    int _coins = 0;
    int _audioId = -1;
    mf::Label* _countdown = nullptr;
    mf::LayerColor* _progress = nullptr;
    mf::ui::Button* _closeButton = nullptr;
    mf::EventListenerTouchOneByOne* _listener = nullptr;
    mf::EventListenerKeyboard* _keys = nullptr;
};
