#pragma once

#include <string>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/base/Ref.h"
#include "engine/render/SpriteFrame.h"

namespace mf {

// A frame animation: sprite frames shown one after the other, each for `delayPerUnit`
// seconds, the whole played `loops` times. With the restore flag the sprite gets back the
// picture it had when the animation ends.
class Animation : public Ref {
public:
    static Animation* create();
    static Animation* create(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                             unsigned loops = 1);
    bool init() { return true; }
    bool init(const std::vector<SpriteFrame*>& frames, float delayPerUnit, unsigned loops);

    void addSpriteFrame(SpriteFrame* frame);
    // A frame covering the whole of a picture of the pack (a placeholder when it is missing).
    void addSpriteFrameWithFile(const std::string& name);
    const std::vector<RefPtr<SpriteFrame>>& getFrames() const { return _frames; }

    void setDelayPerUnit(float d) { _delayPerUnit = d; }
    float getDelayPerUnit() const { return _delayPerUnit; }
    void setLoops(unsigned n) { _loops = n; }
    unsigned getLoops() const { return _loops; }
    void setRestoreOriginalFrame(bool on) { _restoreOriginalFrame = on; }
    bool getRestoreOriginalFrame() const { return _restoreOriginalFrame; }
    // Seconds for one loop.
    float getDuration() const { return _delayPerUnit * float(_frames.size()); }

    Animation* clone() const;

    Animation() = default;

private:
    std::vector<RefPtr<SpriteFrame>> _frames;
    float _delayPerUnit = 0;
    unsigned _loops = 1;
    bool _restoreOriginalFrame = false;
};

// Plays an animation on a sprite. Frame i shows from i × delay on, within each loop; the
// first shows in the first frame of the action.
class Animate : public ActionInterval {
public:
    static Animate* create(Animation* animation);
    bool init(Animation* animation);

    Animate* clone() const override;
    // The frames in reverse order.
    Animate* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    Animation* getAnimation() const { return _animation.get(); }

    Animate() = default;

private:
    RefPtr<Animation> _animation;
    RefPtr<SpriteFrame> _originalFrame;
    int _nextFrame = 0;
    unsigned _executedLoops = 0;
    bool _onSprite = false;
};

}  // namespace mf
