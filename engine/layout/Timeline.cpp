/*
 * Plays keyed tracks and named frame events on a node tree by moving a fractional frame position
 * forward. A goto sets the range and the position, step() advances it, fires the events passed and
 * then has apply() write the interpolated values to the nodes found by resolveNodes(). _lastFired
 * marks how far events have fired in the current pass, and _generation lets step() notice that a
 * callback issued a goto. A goto made before the timeline has a target is remembered and shown
 * once it starts.
 */
#include "engine/layout/Timeline.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/base/Log.h"

namespace mf {

float TimelineData::ease(Ease e, float t) {
    constexpr float pi = std::numbers::pi_v<float>;
    t = std::clamp(t, 0.0f, 1.0f);
    switch (e) {
        case Ease::Linear:
            return t;
        case Ease::SineIn:
            return 1.0f - std::cos(t * pi / 2);
        case Ease::SineOut:
            return std::sin(t * pi / 2);
        case Ease::SineInOut:
            return -0.5f * (std::cos(pi * t) - 1.0f);
        // Passes 1 before settling: t = 0.5 gives u = -0.5 and a result of about 1.088, so values
        // can go beyond the next key's.
        case Ease::BackOut: {
            constexpr float s = 1.70158f;
            const float u = t - 1.0f;
            return u * u * ((s + 1) * u + s) + 1.0f;
        }
        // Four arcs of one parabola, each shifting t to its own centre; t = 0.5 falls in the
        // second and gives about 0.766.
        case Ease::BounceOut:
            if (t < 1 / 2.75f) {
                return 7.5625f * t * t;
            }
            if (t < 2 / 2.75f) {
                t -= 1.5f / 2.75f;
                return 7.5625f * t * t + 0.75f;
            }
            if (t < 2.5f / 2.75f) {
                t -= 2.25f / 2.75f;
                return 7.5625f * t * t + 0.9375f;
            }
            t -= 2.625f / 2.75f;
            return 7.5625f * t * t + 0.984375f;
        case Ease::Step:
            return t < 1.0f ? 0.0f : 1.0f;
    }
    return t;
}

Timeline* Timeline::create() {
    return createRef<Timeline>();
}

Timeline* Timeline::create(std::shared_ptr<const TimelineData> data) {
    return createRef<Timeline>(std::move(data));
}

bool Timeline::init(std::shared_ptr<const TimelineData> data) {
    // Null data becomes an empty timeline, so the other methods can dereference _data unchecked.
    _data = data ? std::move(data) : std::make_shared<TimelineData>();
    _start = 0;
    _end = _data->duration;
    return true;
}

Timeline* Timeline::clone() const {
    Timeline* copy = create(_data);
    copy->_speed = _speed;
    copy->_onEvent = _onEvent;
    copy->_onLast = _onLast;
    return copy;
}

void Timeline::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    // Must precede apply(), which writes through _nodes.
    resolveNodes();
    if (_pendingApply) {
        _pendingApply = false;
        apply(_position);
    }
}

void Timeline::stop() {
    _nodes.clear();
    _held.clear();
    _playing = false;
    Action::stop();
}

// Keeps _nodes parallel to the tracks, leaving nullptr for a missing name so that the other tracks
// still play. _held keeps the found descendants alive while _nodes points at them, even if they
// leave the tree.
void Timeline::resolveNodes() {
    _nodes.assign(_data->tracks.size(), nullptr);
    _held.clear();
    if (_target == nullptr) {
        return;
    }
    for (size_t i = 0; i < _data->tracks.size(); ++i) {
        const std::string& name = _data->tracks[i].node;
        if (name.empty()) {
            _nodes[i] = _target;  // not held: the target owns this action
            continue;
        }
        Node* n = _target->findDescendant(name);
        if (n == nullptr) {
            log("Timeline: no node named \"%s\" under the target", name.c_str());
            continue;
        }
        _nodes[i] = n;
        _held.emplace_back(n);
    }
}

int Timeline::getCurrentFrame() const {
    // The small offset absorbs rounding in the summed position: 11.99995 counts as frame 12.
    return static_cast<int>(std::floor(_position + 1e-4f));
}

void Timeline::gotoFrameAndPlay(int startFrame, bool loop) {
    gotoFrameAndPlay(startFrame, _data->duration, loop);
}

void Timeline::gotoFrameAndPlay(int startFrame, int endFrame, bool loop) {
    ++_generation;
    _start = std::clamp(startFrame, 0, _data->duration);
    // An end before the start collapses to the start: with duration 60, a play from 50 to 20
    // covers just frame 50.
    _end = std::clamp(endFrame, _start, _data->duration);
    _loop = loop;
    _position = float(_start);
    // One below the start, so the next step() also fires events on the start frame itself.
    _lastFired = _start - 1;
    _playing = true;
    apply(_position);
}

void Timeline::gotoFrameAndPause(int frame) {
    ++_generation;
    _position = float(std::clamp(frame, 0, _data->duration));
    // Marks this frame's events as done, so a later resume() fires only those after it. _start,
    // _end and _loop stay as they were.
    _lastFired = getCurrentFrame();
    _playing = false;
    apply(_position);
}

void Timeline::pause() {
    _playing = false;
}

void Timeline::resume() {
    _playing = true;
}

bool Timeline::fireEvents(int from, int to) {
    if (!_onEvent) {
        return true;
    }
    // Both goto methods change _generation, but pause() does not, so a callback that merely pauses
    // lets the current step finish.
    const unsigned generation = _generation;
    for (const auto& e : _data->events) {
        if (e.frame < from) {
            continue;
        }
        if (e.frame > to) {
            break;
        }
        _onEvent(e.name, e.frame);
        if (generation != _generation || _target == nullptr) {
            return false;  // the callback replayed, paused by goto, or removed the timeline
        }
    }
    return true;
}

void Timeline::step(float dt) {
    if (!_playing || _target == nullptr) {
        return;
    }
    // A callback may remove this timeline from its node; the reference keeps it alive until step()
    // returns.
    RefPtr<Timeline> keep(this);
    _position += dt * _data->fps * _speed;
    // A frame time longer than many passes still fires each pass's events at most once.
    for (int passes = 0; passes < 64; ++passes) {
        const int current = getCurrentFrame();
        if (current < _end) {
            const int last = _lastFired;
            // Updated before the callbacks run, so that a goto inside one has the last word. The
            // maximum stops the mark from moving back under a negative speed.
            _lastFired = std::max(_lastFired, current);
            if (!fireEvents(last + 1, current)) {
                return;
            }
            apply(_position);
            return;
        }
        const int last = _lastFired;
        _lastFired = _end;
        if (!fireEvents(last + 1, _end)) {
            return;
        }
        // A loop of zero length cannot use up any of the position by wrapping, so it rests on its
        // frame, still playing, with its events already marked as fired.
        if (!_loop || _end <= _start) {
            _position = float(_end);
            apply(_position);
            if (!_loop) {
                // Cleared before the callback, which may therefore start a new play.
                _playing = false;
                if (_onLast) {
                    _onLast();
                }
            }
            return;
        }
        // Carries the overshoot into the next pass: in a loop from 0 to 10, position 11.5 fires
        // events up to 10, wraps to 1.5, then fires those on 0 and 1.
        _position = float(_start) + (_position - float(_end));
        _lastFired = _start - 1;
    }
    // Reached when 64 passes did not use up the advance; the remainder is dropped.
    _position = float(_start);
    apply(_position);
}

namespace {

void setProperty(Node* n, TimelineData::Property p, const float v[3]) {
    using P = TimelineData::Property;
    switch (p) {
        case P::Position:
            n->setPosition(v[0], v[1]);
            break;
        case P::Scale:
            n->setScaleX(v[0]);
            n->setScaleY(v[1]);
            break;
        case P::Rotation:
            n->setRotation(v[0]);
            break;
        case P::Opacity:
            // Easing can overshoot, so the value is clamped before narrowing: 277 would otherwise
            // wrap to 21.
            n->setOpacity(static_cast<uint8_t>(std::clamp(std::lround(v[0]), 0L, 255L)));
            break;
        case P::Visible:
            n->setVisible(v[0] != 0);
            break;
        case P::Color:
            n->setColor(Color3B{static_cast<uint8_t>(std::clamp(std::lround(v[0]), 0L, 255L)),
                                static_cast<uint8_t>(std::clamp(std::lround(v[1]), 0L, 255L)),
                                static_cast<uint8_t>(std::clamp(std::lround(v[2]), 0L, 255L))});
            break;
    }
}

}  // namespace

void Timeline::apply(float framePosition) {
    if (_target == nullptr) {
        _pendingApply = true;
        return;
    }
    for (size_t i = 0; i < _data->tracks.size() && i < _nodes.size(); ++i) {
        Node* n = _nodes[i];
        const auto& track = _data->tracks[i];
        if (n == nullptr || track.keys.empty()) {
            continue;
        }
        const auto& keys = track.keys;
        float v[3];
        if (framePosition <= float(keys.front().frame)) {
            std::copy(std::begin(keys.front().value), std::end(keys.front().value), v);
        } else if (framePosition >= float(keys.back().frame)) {
            std::copy(std::begin(keys.back().value), std::end(keys.back().value), v);
        } else {
            // Finds the first key strictly after the position. The branches above ensure that it
            // exists and has a predecessor, and span is at least 1 even if keys share a frame.
            // With linear keys 0 at frame 10 and 100 at frame 20, position 12.5 gives t = 0.25 and
            // the value 25.
            auto next = std::upper_bound(
                keys.begin(), keys.end(), framePosition,
                [](float f, const TimelineData::Key& k) { return f < float(k.frame); });
            const auto& b = *next;
            const auto& a = *(next - 1);
            const bool stepped = a.ease == TimelineData::Ease::Step ||
                                 track.property == TimelineData::Property::Visible;
            const float span = float(b.frame - a.frame);
            const float t =
                stepped ? 0.0f
                        : TimelineData::ease(a.ease, (framePosition - float(a.frame)) / span);
            for (int c = 0; c < 3; ++c) {
                v[c] = a.value[c] + (b.value[c] - a.value[c]) * t;
            }
        }
        setProperty(n, track.property, v);
    }
}

}  // namespace mf
