/*
 * Shows a list of sprite frames on a sprite over time. An Animation holds the frames, the delay
 * and the loop count; an Animate fixes its duration from them in init and then, at each update,
 * works out from the elapsed fraction which frame is due. Whether the node is a sprite is checked
 * once at the start, and update and stop rely on that answer for their casts.
 */
#include "engine/actions/Animate.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/NodeServices.h"

namespace mf {

// --- Animation ---------------------------------------------------------------------------------

Animation* Animation::create() {
    return createRef<Animation>();
}

Animation* Animation::create(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                             unsigned loops) {
    return createRef<Animation>(frames, delayPerUnit, loops);
}

bool Animation::init(const std::vector<SpriteFrame*>& frames, float delayPerUnit, unsigned loops) {
    for (SpriteFrame* f : frames) {
        addSpriteFrame(f);
    }
    _delayPerUnit = delayPerUnit;
    _loops = loops;
    return true;
}

void Animation::addSpriteFrame(SpriteFrame* frame) {
    if (frame == nullptr) {
        log("Animation: a missing sprite frame is left out");
        return;
    }
    _frames.emplace_back(frame);
}

void Animation::addSpriteFrameWithFile(const std::string& name) {
    Texture* texture = NodeServices::get()->getTextureCache()->addImage(name);
    const Size s = texture->getContentSize();
    addSpriteFrame(SpriteFrame::create(texture, Rect(0, 0, s.width, s.height)));
}

Animation* Animation::clone() const {
    Animation* a = Animation::create();
    // Copies the list but shares the frames, so adding a frame to one animation leaves the other's
    // list as it was.
    a->_frames = _frames;
    a->_delayPerUnit = _delayPerUnit;
    a->_loops = _loops;
    a->_restoreOriginalFrame = _restoreOriginalFrame;
    return a;
}

// --- Animate -----------------------------------------------------------------------------------

Animate* Animate::create(Animation* animation) {
    return createRef<Animate>(animation);
}

bool Animate::init(Animation* animation) {
    if (animation == nullptr) {
        log("Animate: no animation");
        return false;
    }
    _animation = animation;
    // Frames, delay or loops changed later do not alter this duration; 4 frames of 0.1 s played
    // twice make 0.8 s.
    return initWithDuration(animation->getDuration() * float(animation->getLoops()));
}

Animate* Animate::clone() const {
    return Animate::create(_animation->clone());
}

Animate* Animate::reverse() const {
    const auto& frames = _animation->getFrames();
    std::vector<SpriteFrame*> reversed;
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
        reversed.push_back(it->get());
    }
    Animation* a =
        Animation::create(reversed, _animation->getDelayPerUnit(), _animation->getLoops());
    a->setRestoreOriginalFrame(_animation->getRestoreOriginalFrame());
    return Animate::create(a);
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _nextFrame = 0;
    _executedLoops = 0;
    auto* sprite = dynamic_cast<Sprite*>(target);
    _onSprite = sprite != nullptr;
    _originalFrame.reset();
    if (!_onSprite) {
        log("Animate: the node is not a sprite; the animation does nothing");
        return;
    }
    if (_animation->getRestoreOriginalFrame() && sprite->getTexture() != nullptr) {
        // Taken before the first update puts another picture on the sprite.
        _originalFrame = SpriteFrame::create(sprite->getTexture(), sprite->getTextureRect());
    }
}

void Animate::stop() {
    // Must come before ActionInterval::stop, which clears the target needed here.
    if (_onSprite && _originalFrame && _target != nullptr) {
        static_cast<Sprite*>(_target)->setSpriteFrame(_originalFrame.get());
    }
    _originalFrame.reset();
    ActionInterval::stop();
}

void Animate::update(float t) {
    if (_target == nullptr || !_onSprite) {
        return;
    }
    const auto& frames = _animation->getFrames();
    const int count = static_cast<int>(frames.size());
    if (count == 0) {
        return;
    }
    // The position within the current loop, in frames.
    const unsigned loops = std::max(1u, _animation->getLoops());
    // With 4 frames and 2 loops, t = 0.625 gives 5 units: loop 1 begins, the 4 units of loop 0 are
    // taken off and 1 is left, so frame 1 is due.
    double units = std::clamp(double(t), 0.0, 1.0) * loops * count;
    // At t = 1 the floor would give a loop past the last one and start again at frame 0, so the
    // end is handled apart.
    if (t < 1.0f) {
        const auto loop = static_cast<unsigned>(std::floor(units / count + 1e-6));
        if (loop > _executedLoops) {
            _executedLoops = loop;
            _nextFrame = 0;
        }
        units -= double(_executedLoops) * count;
    } else {
        units = count;  // the end: the last frame
    }
    auto* sprite = static_cast<Sprite*>(_target);
    int show = -1;
    // A long tick can pass several frames, of which only the last is shown; when no new one is
    // due, show stays -1. The margin lets units a hair below a whole number count as reached.
    while (_nextFrame < count && units + 1e-6 >= _nextFrame) {
        show = _nextFrame++;
    }
    if (show >= 0) {
        sprite->setSpriteFrame(frames[size_t(show)].get());
    }
}

}  // namespace mf
