/*
 * Shows a timed, full-screen animation and reports once whether it ran to its end. init builds the
 * picture from layers, sprites and textures computed in code; onEnter then takes over touches and
 * keys, starts the sound and schedules update. From there _elapsed drives the countdown, the
 * progress bar, the coin shower and the end of the clip. The end of the time, an early close and
 * leaving the scene all meet in finish, where _finished lets the first one through and turns later
 * ones away.
 */
#include "ui/RewardClip.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Singleton.h"
#include "engine/input/EventDispatcher.h"
#include "engine/render/Label.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/ui/Button.h"
#include "model/GameCfg.h"
#include "progress/UserData.h"
#include "ui/MusicManager.h"

namespace {

// The escapes are the UTF-8 bytes of an em dash. The space after them matters: a hex escape takes
// in all hex digits that follow, so a letter from a to f placed there would become part of it.
const char* const kTitle = "Moonfold \xE2\x80\x94 watch to earn 5 cards";
const char* const kCloseMark = "\xE2\x9C\x95";
constexpr int kBats = 5;
constexpr float kShowerFrom = 8.0f;  // the coin shower thickens with the closing chord
constexpr float kLastCoin = 10.8f;   // the last coins land as the sound fades out

const mf::Color3B kSkyTop{6, 8, 34};
const mf::Color3B kSkyBottom{66, 34, 102};
const mf::Color3B kHills{12, 9, 30};
const mf::Color4B kGold{255, 212, 92, 255};
const mf::Color4B kInk{58, 18, 64, 255};

// An even spread in [0, 1): the fractional parts of multiples of an irrational step, so the
// sky is the same on every run without drawing from the game's random generator.
float spread(int i, float step) {
    // With a step of 0.618034, i = 0 gives 0.5, i = 1 gives 0.118034 (from 1.118034) and i = 2
    // gives 0.736068. Callers use different steps for different properties, so that these do not
    // move in line with each other.
    const float v = 0.5f + float(i) * step;
    return v - std::floor(v);
}

uint8_t mix(uint8_t a, uint8_t b, float t) {
    // t must stay within 0 to 1, or the result can leave the byte range. Mixing 6 and 66 at t =
    // 0.5 gives 36; the float arithmetic also lets b be smaller than a.
    return uint8_t(std::lround(float(a) + (float(b) - float(a)) * t));
}

// A full moon: a pale disc with a soft rim, a little shading and a few craters.
mf::RefPtr<mf::Texture> makeMoon(mf::Renderer* renderer, int size) {
    struct Crater {
        float x, y, r, depth;
    };
    const Crater craters[] = {{0.36f, 0.40f, 0.13f, 0.10f},
                              {0.62f, 0.30f, 0.08f, 0.08f},
                              {0.58f, 0.62f, 0.16f, 0.09f},
                              {0.30f, 0.68f, 0.07f, 0.10f},
                              {0.72f, 0.48f, 0.05f, 0.12f}};
    std::vector<uint8_t> px(size_t(size) * size_t(size) * 4);
    // The 1.5 pixel margin keeps the soft rim inside the texture, so the disc is not cut flat at
    // its sides. Size 168 gives a radius of 82.5.
    const float r = float(size) * 0.5f - 1.5f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float fx = (float(x) + 0.5f) / float(size);
            const float fy = (float(y) + 0.5f) / float(size);
            const float dx = float(x) + 0.5f - float(size) * 0.5f;
            const float dy = float(y) + 0.5f - float(size) * 0.5f;
            const float d = std::sqrt(dx * dx + dy * dy);
            // The rim fades over one pixel: with r = 82.5, a distance of 82 is opaque, 82.5 is
            // half covered and 83 is clear.
            const float alpha = std::clamp(r - d + 0.5f, 0.0f, 1.0f);
            // Lit from the upper left.
            float light = 1.0f - 0.16f * std::clamp((dx + dy) / (2 * r) + 0.5f, 0.0f, 1.0f);
            for (const Crater& c : craters) {
                const float cx = fx - c.x;
                const float cy = fy - c.y;
                // Distance from the crater's middle in units of its radius; crater positions and
                // radii are fractions of the texture's side, so they scale with size. The
                // darkening below is full at 0 and falls to nothing at 1, which leaves no hard
                // edge.
                const float cd = std::sqrt(cx * cx + cy * cy) / c.r;
                if (cd < 1) {
                    light -= c.depth * (1 - cd * cd);
                }
            }
            uint8_t* p = &px[(size_t(y) * size_t(size) + size_t(x)) * 4];
            p[0] = uint8_t(std::clamp(252 * light, 0.0f, 255.0f));
            p[1] = uint8_t(std::clamp(246 * light, 0.0f, 255.0f));
            p[2] = uint8_t(std::clamp(218 * light, 0.0f, 255.0f));
            p[3] = uint8_t(alpha * 255);
        }
    }
    return renderer->createTexture(size, size, px.data(), "reward-clip-moon");
}

// A soft round glow, brightest in the middle.
mf::RefPtr<mf::Texture> makeGlow(mf::Renderer* renderer, int size) {
    std::vector<uint8_t> px(size_t(size) * size_t(size) * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float dx = (float(x) + 0.5f) / float(size) * 2 - 1;
            const float dy = (float(y) + 0.5f) / float(size) * 2 - 1;
            // Reaches zero on the circle that touches the texture's sides, so the square corners
            // stay invisible. The alpha uses the square of f for a softer fall: halfway out, f =
            // 0.5 gives 63 rather than 127.
            const float f = std::max(0.0f, 1 - std::sqrt(dx * dx + dy * dy));
            uint8_t* p = &px[(size_t(y) * size_t(size) + size_t(x)) * 4];
            p[0] = 255;
            p[1] = 238;
            p[2] = 196;
            p[3] = uint8_t(f * f * 255);
        }
    }
    return renderer->createTexture(size, size, px.data(), "reward-clip-glow");
}

// A thin gold frame around a w x h box, added to `parent` with its lower left corner at `at`.
void addFrame(mf::Node* parent, const mf::Vec2& at, float w, float h, int z) {
    constexpr float kLine = 2;
    const mf::Color4B c{255, 212, 92, 200};
    // The lines lie inside the box, so the frame's outer size is exactly w x h.
    const mf::Rect sides[] = {{at.x, at.y, w, kLine},
                              {at.x, at.y + h - kLine, w, kLine},
                              {at.x, at.y, kLine, h},
                              {at.x + w - kLine, at.y, kLine, h}};
    for (const mf::Rect& r : sides) {
        auto* line = mf::LayerColor::create(c, r.size.width, r.size.height);
        line->setPosition(r.origin);
        parent->addChild(line, z);
    }
}

bool soundOn() {
    // The clip starts its track on the audio engine directly, not through MusicManager, so it has
    // to read the sound switch itself.
    return mf::Singleton<UserData>::getInstance()->_soundOff == 0;
}

}  // namespace

RewardClip* RewardClip::create(DoneCallback done) {
    return mf::createRef<RewardClip>(std::move(done));
}

bool RewardClip::init(DoneCallback done) {
    if (!mf::Layer::init()) {
        return false;
    }
    _done = std::move(done);
    // Must come before the builders, which all lay themselves out from the content size or, for
    // the moon, also from the renderer.
    setContentSize(mf::Director::getInstance()->getWinSize());
    buildSky();
    buildMoon();
    buildBats();
    buildHills();
    buildTitle();
    buildCountdown();
    buildCloseButton();
    return true;
}

void RewardClip::buildSky() {
    const mf::Size win = getContentSize();
    constexpr int kBands = 24;
    // Rounded up so the bands cover the whole height: 640 / 24 becomes 27, and 24 bands reach 648,
    // the last one running 8 below the screen. Each strip is also one unit taller than its band,
    // overlapping its neighbour to hide seams.
    const float band = std::ceil(win.height / kBands);
    for (int i = 0; i < kBands; ++i) {
        const float t = float(i) / float(kBands - 1);  // 0 at the top
        const mf::Color4B c{mix(kSkyTop.r, kSkyBottom.r, t), mix(kSkyTop.g, kSkyBottom.g, t),
                            mix(kSkyTop.b, kSkyBottom.b, t), 255};
        auto* strip = mf::LayerColor::create(c, win.width, band + 1);
        strip->setPosition(0, win.height - band * float(i + 1));
        addChild(strip);
    }
    for (int i = 0; i < 80; ++i) {
        const float size = i % 7 == 0 ? 3.0f : 2.0f;
        auto* star = mf::LayerColor::create(mf::Color4B{255, 250, 230, 255}, size, size);
        star->setPosition(spread(i, 0.618034f) * win.width,
                          win.height * (0.3f + 0.7f * spread(i, 0.754878f)));
        // The remainder is at most 135, so the opacity runs from 120 to 255 and fits a byte. Star
        // 4 gets 120 + 148 % 136 = 132.
        star->setOpacity(uint8_t(120 + (i * 37) % 136));
        if (i % 3 == 0) {
            // Each fade takes from 0.6 to just under 1.6 seconds, so the twinkling stars drift out
            // of step.
            const float t = 0.6f + spread(i, 0.414214f);
            star->runAction(mf::RepeatForever::create(
                mf::Sequence::create(mf::FadeTo::create(t, 40), mf::FadeTo::create(t, 255))));
        }
        addChild(star);
    }
}

void RewardClip::buildMoon() {
    mf::Renderer* renderer = mf::Director::getInstance()->getRenderer();
    // Without a renderer no texture can be made; the clip then runs without moon and glow, and the
    // rest is built as usual.
    if (renderer == nullptr) {
        return;
    }
    const mf::Size win = getContentSize();
    const mf::Vec2 at(win.width * 0.18f, win.height * 0.64f);
    mf::RefPtr<mf::Texture> glowTexture = makeGlow(renderer, 128);
    mf::RefPtr<mf::Texture> moonTexture = makeMoon(renderer, 168);
    if (glowTexture) {
        auto* glow = mf::Sprite::createWithTexture(glowTexture.get());
        glow->setPosition(at);
        // 128 * 3.6 makes the glow about 461 across, against about 160 for the moon, so it shows
        // as a wide halo. It is added first and lies behind the moon.
        glow->setScale(3.6f);
        glow->setOpacity(120);
        glow->setBlendMode(mf::BlendMode::Additive);
        glow->runAction(mf::RepeatForever::create(
            mf::Sequence::create(mf::FadeTo::create(2.0f, 80), mf::FadeTo::create(2.0f, 130))));
        addChild(glow);
    }
    if (moonTexture) {
        auto* moon = mf::Sprite::createWithTexture(moonTexture.get());
        moon->setPosition(at);
        moon->setScale(0.95f);
        // The growth lasts as long as the clip, so the moon is still moving at the end.
        moon->runAction(mf::ScaleTo::create(kSeconds, 1.05f));
        addChild(moon);
    }
}

void RewardClip::buildHills() {
    const mf::Size win = getContentSize();
    constexpr float kColumn = 6;
    for (float x = 0; x < win.width; x += kColumn) {
        // The two waves add at most 37 either way, so a column stays between 21 and 95 high. Their
        // different lengths keep the outline from looking regular, and the extra unit of width
        // below closes gaps between columns.
        const float h = 58 + 24 * std::sin(x / 97.0f) + 13 * std::sin(x / 37.0f + 1.3f);
        auto* column =
            mf::LayerColor::create(mf::Color4B{kHills.r, kHills.g, kHills.b, 255}, kColumn + 1, h);
        column->setPosition(x, 0);
        addChild(column, 2);
    }
}

void RewardClip::buildBats() {
    const mf::Size win = getContentSize();
    // Heights as fractions of the screen; the first crosses the moon.
    const float heights[kBats] = {0.66f, 0.46f, 0.74f, 0.36f, 0.56f};
    for (int i = 0; i < kBats; ++i) {
        auto* animation = mf::Animation::create();
        for (int f = 1; f <= 8; ++f) {
            animation->addSpriteFrameWithFile("effect/bat/bat" + std::to_string(f) + ".png");
        }
        animation->setDelayPerUnit(0.05f + 0.01f * float(i % 3));
        auto* bat = mf::Sprite::create("effect/bat/bat1.png");
        bat->setColor(mf::Color3B{30, 18, 48});
        bat->runAction(mf::RepeatForever::create(mf::Animate::create(animation)));
        const float bob = 10.0f + 4.0f * float(i);
        // Up and down by the same amount, so the bat returns to its place in the holder and does
        // not drift. The crossing needs a node of its own because MoveTo aims at a fixed position
        // and would work against this movement.
        bat->runAction(mf::RepeatForever::create(
            mf::Sequence::create(mf::MoveBy::create(0.45f, mf::Vec2(0, bob)),
                                 mf::MoveBy::create(0.45f, mf::Vec2(0, -bob)))));

        // The holder crosses the sky; the bat bobs inside it.
        auto* holder = mf::Node::create();
        holder->setScale(0.7f + 0.15f * float(i % 3));
        holder->addChild(bat);
        const float y = win.height * heights[i];
        const float crossing = 4.0f + 0.8f * float(i % 3);
        const mf::Vec2 from(-90, y);
        const mf::Vec2 to(win.width + 90, y + 50.0f * (i % 2 == 0 ? 1.0f : -1.0f));
        holder->setPosition(from);
        // The delay is inside the repeat, so it is waited out again before every crossing: bat 0
        // comes round every 4 seconds, bat 1 every 1.1 + 4.8 = 5.9. Place puts the holder back
        // beyond the left edge before that wait.
        holder->runAction(mf::RepeatForever::create(
            mf::Sequence::create(mf::DelayTime::create(1.1f * float(i)),
                                 mf::MoveTo::create(crossing, to), mf::Place::create(from))));
        addChild(holder, 1);
    }
}

void RewardClip::buildTitle() {
    const mf::Size win = getContentSize();
    const std::string font = GameCfg::getInstance()->getFontNameBorghs();
    auto* title =
        mf::Label::createWithTTF(GameCfg::getInstance()->getText("video_title", kTitle), font, 44);
    title->setTextColor(kGold);
    title->enableOutline(kInk, 3);
    title->enableShadow(mf::Color4B{0, 0, 0, 150}, mf::Size(2, -3));
    title->setPosition(win.width / 2, win.height * 0.86f);
    title->setOpacity(0);
    title->runAction(mf::FadeIn::create(0.6f));
    addChild(title, 5);

    // The reward itself, pulsing in the middle of the sky.
    auto* cards = mf::Sprite::create("game/more_cards.png");
    cards->setPosition(win.width * 0.58f, win.height * 0.5f);
    cards->setScale(0.2f);
    // The endless pulse is started from a callback because a RepeatForever never finishes and so
    // cannot be a step of a sequence. It begins at 1.3, the scale where the pop-in ends.
    cards->runAction(mf::Sequence::create(
        mf::EaseBackOut::create(mf::ScaleTo::create(0.6f, 1.3f)),
        mf::CallFuncN::create([](mf::Node* n) {
            n->runAction(mf::RepeatForever::create(mf::Sequence::create(
                mf::ScaleTo::create(0.5f, 1.4f), mf::ScaleTo::create(0.5f, 1.3f))));
        })));
    addChild(cards, 4);
}

void RewardClip::buildCountdown() {
    const mf::Size win = getContentSize();
    auto* badge = mf::LayerColor::create(mf::Color4B{10, 6, 30, 170}, 86, 86);
    badge->setPosition(24, win.height - 110);
    addChild(badge, 6);
    addFrame(this, badge->getPosition(), 86, 86, 6);
    _countdown = mf::Label::createWithTTF(std::to_string(secondsLeft()),
                                          GameCfg::getInstance()->getFontNameBorghs(), 46);
    _countdown->setTextColor(kGold);
    _countdown->enableOutline(kInk, 2);
    // 43 is half the badge's side of 86, which puts the number in its middle.
    _countdown->setPosition(24 + 43, win.height - 110 + 43);
    addChild(_countdown, 7);

    // Leaves 120 on both sides. update repeats the 240 to size the bar, so the two must change
    // together.
    const float trackWidth = win.width - 240;
    auto* track = mf::LayerColor::create(mf::Color4B{10, 6, 30, 200}, trackWidth, 12);
    track->setPosition(120, 22);
    addChild(track, 6);
    // Two units out on all sides, the thickness of the frame's lines, so the frame surrounds the
    // 12-high track without covering it.
    addFrame(this, mf::Vec2(118, 20), trackWidth + 4, 16, 6);
    _progress = mf::LayerColor::create(kGold, 0, 12);
    _progress->setPosition(120, 22);
    addChild(_progress, 7);
}

void RewardClip::buildCloseButton() {
    const mf::Size win = getContentSize();
    _closeButton = mf::ui::Button::create();
    _closeButton->setContentSize(mf::Size(64, 64));
    _closeButton->setAnchorPoint(mf::Vec2(0.5f, 0.5f));
    _closeButton->setPosition(win.width - 50, win.height - 50);
    _closeButton->setTitleFontName(GameCfg::getInstance()->getFontNameBorghs());
    _closeButton->setTitleFontSize(34);
    _closeButton->setTitleColor(mf::Color3B{255, 255, 255});
    _closeButton->setTitleText(kCloseMark);
    auto* backdrop = mf::LayerColor::create(mf::Color4B{10, 6, 30, 170}, 64, 64);
    _closeButton->addChild(backdrop, -1);
    addFrame(_closeButton, mf::Vec2(0, 0), 64, 64, -1);
    _closeButton->addTouchEventListener([this](mf::Ref*, mf::ui::TouchEventType type) {
        if (type == mf::ui::TouchEventType::BEGAN) {
            // The click sounds on press and the clip closes on release. The click belongs to
            // MusicManager, so stopSound, which stops the clip's own track, does not cut it off.
            mf::Singleton<MusicManager>::getInstance()->PlayButton();
        } else if (type == mf::ui::TouchEventType::ENDED) {
            close();
        }
    });
    addChild(_closeButton, 10);
}

void RewardClip::dropCoin(float x, float fallSeconds) {
    const mf::Size win = getContentSize();
    auto* coin = mf::Sprite::create("effect/gold.png");
    coin->setPosition(x, win.height + 40);
    // _coins numbers the coins and seeds their look: coin 0 gets scale 0.55 + 0.35 * 0.5 = 0.725
    // and a rotation of 180 degrees. It is raised last, so update's position and fall time for a
    // coin use the same number.
    coin->setScale(0.55f + 0.35f * spread(_coins, 0.381966f));
    coin->setRotation(360 * spread(_coins, 0.707107f));
    // Falls from 40 above the screen to 40 below it, then removes itself, so landed coins do not
    // pile up as children.
    coin->runAction(
        mf::Sequence::create(mf::Spawn::create(mf::MoveTo::create(fallSeconds, mf::Vec2(x, -40)),
                                               mf::RotateBy::create(fallSeconds, 540)),
                             mf::RemoveSelf::create()));
    addChild(coin, 3);
    ++_coins;
}

int RewardClip::secondsLeft() const {
    // Rounds up, so 12 shows during the first second and 11 from 1.0 on. The small margin absorbs
    // rounding in the summed frame times: at 0.99999 it already gives 11. The lower bound covers a
    // last frame that overshoots the end.
    return std::max(0, int(std::ceil(kSeconds - _elapsed - 1e-4f)));
}

void RewardClip::onEnter() {
    mf::Layer::onEnter();
    if (_listener == nullptr) {
        // Nothing below the clip is touched while it shows; its close button lies above this
        // listener and is asked first.
        _listener = mf::EventListenerTouchOneByOne::create();
        _listener->setSwallowTouches(true);
        _listener->onTouchBegan = [](mf::Touch*) { return true; };
        mf::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
            _listener, this);
    }
    if (_keys == nullptr) {
        // The back key closes the clip like its close button, and reaches no screen below.
        _keys = mf::EventListenerKeyboard::create();
        _keys->setSwallowKeys(true);
        _keys->onKeyReleased = [this](mf::KeyCode k) {
            if (k == mf::KeyCode::Back && !_finished) {
                mf::Singleton<MusicManager>::getInstance()->PlayButton();
                close();
            }
        };
        mf::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
            _keys, this);
    }
    // The id test keeps a second entry from starting the track twice, and _finished keeps an ended
    // clip silent. With sound off the clip runs its full time without the track.
    if (_audioId < 0 && !_finished && soundOn()) {
        _audioId = mf::AudioEngine::play2d(kSoundTrack, false, 1.0f);
    }
    scheduleUpdate();
}

void RewardClip::onExit() {
    mf::Layer::onExit();
    // Taken away with its scene: that counts as closed early.
    finish(false);
}

void RewardClip::update(float dt) {
    if (_finished) {
        return;
    }
    _elapsed += dt;
    const float progress = std::min(1.0f, _elapsed / kSeconds);
    _progress->setContentSize(mf::Size((getContentSize().width - 240) * progress, 12));
    const std::string left = std::to_string(secondsLeft());
    // The label is changed when the number changes, about once a second, not on every frame.
    if (_countdown->getString() != left) {
        _countdown->setString(left);
    }
    const float every = _elapsed < kShowerFrom ? 0.2f : 0.05f;
    // A loop, so a slow frame catches up on the coins it missed: a first frame of 0.5 seconds
    // drops those due at 0, 0.2 and 0.4. The spacing is chosen once per frame from _elapsed.
    while (_nextCoin <= _elapsed && _nextCoin < kLastCoin) {
        dropCoin(spread(_coins, 0.618034f) * getContentSize().width,
                 1.6f + 0.9f * spread(_coins, 0.414214f));
        _nextCoin += every;
    }
    // Uses the same margin as secondsLeft, so the countdown has reached 0 when the clip ends. This
    // stays the last step, since finish may detach the clip and run the callback.
    if (_elapsed >= kSeconds - 1e-4f) {
        finish(true);
    }
}

void RewardClip::stopSound() {
    if (_audioId >= 0) {
        mf::AudioEngine::stop(_audioId);
        // Forgetting the id makes a second call harmless and keeps a stale id from being stopped.
        _audioId = -1;
    }
}

void RewardClip::finish(bool watched) {
    if (_finished) {
        return;
    }
    // Set before anything else happens, so a call that comes back here from the removal or from
    // the callback returns at the check above.
    _finished = true;
    stopSound();
    unscheduleUpdate();
    // Moved into a local so that the call below does not depend on the clip's members. A
    // moved-from std::function has an unspecified value, hence the explicit reset. After
    // forgetDone it is empty and nothing is reported.
    DoneCallback done = std::move(_done);
    _done = nullptr;
    if (getParent() != nullptr && isRunning()) {
        // A touch or a timer of the clip is on the call stack: the release pool lets it go at
        // the end of the frame.
        retain();
        // Balances the retain, leaving the count unchanged in the end. Both must come before the
        // removal, as the parent may hold the last reference.
        autorelease();
        removeFromParentAndCleanup(true);
    }
    if (done) {
        // Called last, with the sound stopped and the clip already out of its parent if it was
        // running, so the receiver can change screens or open another clip.
        done(watched);
    }
}
