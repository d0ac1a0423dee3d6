#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/scene/Node.h"

namespace mf {

// A frame-based animation over a node tree, as stored in a layout document: keyed tracks of
// node properties and named frame events. The data is shared between clones.
struct TimelineData {
    enum class Property { Position, Scale, Rotation, Opacity, Visible, Color };
    // How the span from a key to the next is shaped.
    enum class Ease { Linear, SineIn, SineOut, SineInOut, BackOut, BounceOut, Step };

    struct Key {
        int frame = 0;
        float value[3] = {0, 0, 0};
        Ease ease = Ease::Linear;
    };
    struct Track {
        std::string node;  // "" is the timeline's target itself
        Property property = Property::Position;
        std::vector<Key> keys;  // ascending by frame
    };
    struct Event {
        int frame = 0;
        std::string name;
    };

    float fps = 60;
    int duration = 0;  // the last frame
    std::vector<Track> tracks;
    std::vector<Event> events;  // ascending by frame

    static float ease(Ease e, float t);
};

// Plays a TimelineData on a node: run it with `root->runAction(timeline)`, then choose what
// to play. It animates the named descendants of its target (looked up once, when it starts).
// It never finishes by itself: after a single play it rests on the last frame and can be
// played again. Frames advance at the data's fps with the frame time.
class Timeline : public Action {
public:
    using FrameEventCallback = std::function<void(const std::string& eventName, int frame)>;

    static Timeline* create();
    static Timeline* create(std::shared_ptr<const TimelineData> data);
    bool init() { return init(std::make_shared<TimelineData>()); }
    bool init(std::shared_ptr<const TimelineData> data);

    // Plays from `startFrame` to the last frame (or to `endFrame`), once or in a loop.
    void gotoFrameAndPlay(int startFrame, bool loop);
    void gotoFrameAndPlay(int startFrame, int endFrame, bool loop);
    // Shows one frame and stops there.
    void gotoFrameAndPause(int frame);
    void pause();
    void resume();
    bool isPlaying() const { return _playing; }
    bool isLooping() const { return _loop; }
    int getCurrentFrame() const;
    int getStartFrame() const { return _start; }
    int getEndFrame() const { return _end; }
    // The last frame of the data.
    int getDuration() const { return _data->duration; }
    float getFps() const { return _data->fps; }
    void setTimeSpeed(float speed) { _speed = speed; }
    float getTimeSpeed() const { return _speed; }

    // Called for each event as play reaches its frame (once per pass of a loop).
    void setFrameEventCallFunc(FrameEventCallback callback) { _onEvent = std::move(callback); }
    void clearFrameEventCallFunc() { _onEvent = nullptr; }
    // Called when a single play reaches its last frame.
    void setLastFrameCallFunc(std::function<void()> callback) { _onLast = std::move(callback); }

    const TimelineData& getData() const { return *_data; }

    // The same data, speed and callbacks, with its own play state (not started).
    Timeline* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }

private:
    void resolveNodes();
    void apply(float framePosition);
    // Fires the events with frames in [from, to]; false when a callback changed the play.
    bool fireEvents(int from, int to);

    std::shared_ptr<const TimelineData> _data;
    std::vector<Node*> _nodes;  // per track; nullptr when the node is not found
    std::vector<RefPtr<Node>> _held;
    float _position = 0;  // in frames
    int _start = 0;
    int _end = 0;
    int _lastFired = -1;  // events up to this frame are done for this pass
    bool _loop = false;
    bool _playing = false;
    bool _pendingApply = false;
    float _speed = 1;
    unsigned _generation = 0;
    FrameEventCallback _onEvent;
    std::function<void()> _onLast;
};

}  // namespace mf
