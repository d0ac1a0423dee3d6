/*
 * Runs actions in combination: in a row, side by side, a fixed number of times, or without end.
 * The three timed kinds receive a fraction t, turn it into seconds of their own duration and pass
 * each child its local fraction; the endless one has no duration and hands on time steps instead.
 * Children are retained in init and released in the destructor. A call into a child may stop or
 * restart its parent, so each start and stop changes _run, and the loops compare it with a saved
 * copy after starting, updating or stepping a child and return when it differs.
 */
#include "engine/actions/Sequence.h"

#include <algorithm>

#include "engine/actions/DelayTime.h"
#include "engine/base/Log.h"

namespace mf {

namespace {

// Keeps the actions that exist, logging the gaps.
std::vector<FiniteTimeAction*> present(const std::vector<FiniteTimeAction*>& actions,
                                       const char* who) {
    std::vector<FiniteTimeAction*> out;
    for (FiniteTimeAction* a : actions) {
        if (a == nullptr) {
            log("%s: an action that could not be made is left out", who);
        } else {
            out.push_back(a);
        }
    }
    return out;
}

// The local fraction of [start, end] at `time`.
float fractionOf(double time, double start, double end) {
    // A span without length counts as complete, so an instant action gets 1. This also keeps the
    // division below from dividing by zero.
    if (end <= start) {
        return 1.0f;
    }
    // The arguments are in reverse order: this asks whether start has reached time, which holds
    // when time is before start, at it, or past it only by rounding.
    if (timeReached(start, time)) {
        return 0.0f;  // just started: rounding noise is no time
    }
    return static_cast<float>(std::clamp((time - start) / (end - start), 0.0, 1.0));
}

}  // namespace

// --- Sequence ----------------------------------------------------------------------------------

Sequence* Sequence::createWithActions(const std::vector<FiniteTimeAction*>& actions) {
    return createRef<Sequence>(actions);
}

bool Sequence::init(const std::vector<FiniteTimeAction*>& actions) {
    // The sum is kept in double so that long lists gather less rounding. Durations 0.5, 0 and 1
    // give the spans 0 to 0.5, 0.5 to 0.5 and 0.5 to 1.5.
    double at = 0;
    for (FiniteTimeAction* a : present(actions, "Sequence")) {
        a->retain();
        const double end = at + a->getDuration();
        _children.push_back(Child{a, at, end, State::Idle});
        // Instant actions don't move this index: durations 1, 0 leave it at 0, while 1, 0, 2 bring
        // it to 2.
        if (end > at) {
            _lastTimed = _children.size() - 1;
            _hasTimed = true;
        }
        at = end;
    }
    return initWithDuration(static_cast<float>(at));
}

Sequence::~Sequence() {
    for (Child& c : _children) {
        c.action->release();
    }
}

Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (const Child& c : _children) {
        copies.push_back(c.action->clone());
    }
    return createWithActions(copies);
}

Sequence* Sequence::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    for (auto it = _children.rbegin(); it != _children.rend(); ++it) {
        FiniteTimeAction* r = it->action->reverse();
        // One missing reverse voids the whole. Passed on as null, it would be dropped by present()
        // and leave a shorter sequence.
        if (r == nullptr) {
            return nullptr;
        }
        reversed.push_back(r);
    }
    return createWithActions(reversed);
}

// A restart first stops the child that is still running; the done ones were stopped when they
// finished.
void Sequence::startWithTarget(Node* target) {
    for (Child& c : _children) {
        if (c.state == State::Running) {
            c.action->stop();
        }
        c.state = State::Idle;
    }
    ActionInterval::startWithTarget(target);
    // Tells an update() further up the call stack that its loop is out of date.
    ++_run;
    // The first action starts with the sequence, like any action started on the node.
    if (!_children.empty()) {
        _children.front().state = State::Running;
        _children.front().action->startWithTarget(target);
    }
}

void Sequence::stop() {
    ++_run;
    for (Child& c : _children) {
        if (c.state == State::Running) {
            // The state changes before the call, so a stop() of the sequence made from within the
            // child's own stop() doesn't stop the child twice.
            c.state = State::Done;
            c.action->stop();
        }
    }
    ActionInterval::stop();
}

void Sequence::update(float t) {
    if (_target == nullptr) {
        return;
    }
    Node* target = _target;
    const unsigned run = _run;
    // A t of exactly 1 reaches every boundary, whatever the rounding: the boundaries are sums in
    // double, while _duration is a float.
    const bool atEnd = t == 1.0f;
    const bool past = t > 1.0f;    // an easing overshoots the end
    const bool before = t < 0.0f;  // or dips below the start
    const double now = static_cast<double>(t) * _duration;
    const auto reached = [&](double boundary) { return atEnd || timeReached(now, boundary); };
    // Past the end, calls after the last timed action wait for the real end.
    const size_t last = past && _hasTimed ? _lastTimed : _children.size() - 1;

    // Time can run backwards under an easing that bounces: wind back the actions that now lie
    // in the future, latest first, so they start again when their time comes.
    for (size_t i = _children.size(); i-- > 1;) {
        Child& c = _children[i];
        // With two 1 s actions, a drop from t = 0.75 to 0.25 puts now at 0.5, before the second
        // one's start at 1, so that one becomes idle. Beyond the end, actions after `last` become
        // idle too and wait until t comes back to 1.
        if (c.state != State::Idle && (!reached(c.start) || i > last)) {
            // Only an action with length has progress to undo. An instant one just becomes idle,
            // so it fires again when its time returns.
            if (c.end > c.start) {
                c.action->setTarget(target);  // a finished action has let go of it
                c.action->update(0);
                if (_run != run) {
                    return;
                }
                c.action->stop();
            } else if (c.state == State::Running) {
                c.action->stop();
            }
            c.state = State::Idle;
        }
    }

    // Two 1 s actions at t = 0.75: now is 1.5, so the first gets 1 and is done, and the second
    // starts and gets 0.5. The second test matters for an empty sequence, where size() - 1 wraps
    // around to the largest size_t.
    for (size_t i = 0; i <= last && i < _children.size(); ++i) {
        Child& c = _children[i];
        // The spans are in order, so no later action is due either. The first is exempt, so it is
        // still updated when now is below 0.
        if (i > 0 && !reached(c.start)) {
            break;
        }
        // A stretched action is not finished in this update, whatever its end says; it stays
        // running and can take fractions outside 0 to 1.
        const bool stretched = (past && i == _lastTimed) || (before && i == 0);
        const bool finished = !stretched && reached(c.end);
        if (c.state == State::Done) {
            // Skipping it keeps a call that has fired from firing again on each later update.
            if (finished) {
                continue;
            }
            c.state = State::Running;  // back inside it: time ran backwards
            // Only the target is given back. Without a second startWithTarget the action goes on
            // from what it set up at its first start.
            c.action->setTarget(target);
        }
        if (c.state == State::Idle) {
            c.state = State::Running;
            c.action->startWithTarget(target);
            if (_run != run) {
                return;
            }
        }
        float fraction = 1.0f;
        if (stretched && c.end > c.start) {
            // Not clamped, unlike fractionOf. With two 1 s actions, t = 1.1 makes now 2.2 and the
            // second gets (2.2 - 1) / 1 = 1.2; t = -0.1 gives the first -0.2.
            fraction = static_cast<float>((now - c.start) / (c.end - c.start));
        } else if (!finished) {
            fraction = fractionOf(now, c.start, c.end);
        }
        c.action->update(fraction);
        // A call may stop (or restart) the sequence, or remove the node.
        if (_run != run) {
            return;
        }
        // The action has just been given exactly 1, so it is stopped at its end and not a little
        // short of it.
        if (finished) {
            c.state = State::Done;
            c.action->stop();
        }
    }
}

// --- Spawn -------------------------------------------------------------------------------------

Spawn* Spawn::createWithActions(const std::vector<FiniteTimeAction*>& actions) {
    return createRef<Spawn>(actions);
}

bool Spawn::init(const std::vector<FiniteTimeAction*>& actions) {
    float longest = 0;
    for (FiniteTimeAction* a : present(actions, "Spawn")) {
        a->retain();
        _children.push_back(Child{a, false, false});
        longest = std::max(longest, a->getDuration());
    }
    return initWithDuration(longest);
}

Spawn::~Spawn() {
    for (Child& c : _children) {
        c.action->release();
    }
}

Spawn* Spawn::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (const Child& c : _children) {
        copies.push_back(c.action->clone());
    }
    return createWithActions(copies);
}

Spawn* Spawn::reverse() const {
    // Each reversed action ends when the spawn ends.
    std::vector<FiniteTimeAction*> reversed;
    for (const Child& c : _children) {
        FiniteTimeAction* r = c.action->reverse();
        if (r == nullptr) {
            return nullptr;
        }
        // In a 2 s spawn, a 0.5 s action that ran from 0 to 0.5 has to run from 1.5 to 2 in
        // reverse, so it waits 1.5 s first.
        const float wait = _duration - c.action->getDuration();
        if (timeReached(0, wait)) {
            reversed.push_back(r);
        } else {
            reversed.push_back(Sequence::create(DelayTime::create(wait), r));
        }
    }
    return createWithActions(reversed);
}

void Spawn::startWithTarget(Node* target) {
    for (Child& c : _children) {
        if (c.running) {
            c.action->stop();
        }
        c.running = false;
        c.done = false;
    }
    ActionInterval::startWithTarget(target);
    ++_run;
    const unsigned run = _run;
    for (Child& c : _children) {
        c.running = true;
        c.action->startWithTarget(target);
        // Starting one child can stop or restart the spawn. Going on would start the remaining
        // children for a run that is over.
        if (_run != run) {
            return;
        }
    }
}

void Spawn::stop() {
    ++_run;
    for (Child& c : _children) {
        if (c.running) {
            c.running = false;
            c.done = true;
            c.action->stop();
        }
    }
    ActionInterval::stop();
}

void Spawn::update(float t) {
    if (_target == nullptr) {
        return;
    }
    Node* target = _target;
    const unsigned run = _run;
    const bool atEnd = t == 1.0f;
    const double now = static_cast<double>(t) * _duration;
    for (Child& c : _children) {
        const double length = c.action->getDuration();
        // The longest actions follow an easing beyond the ends; shorter ones end on time.
        const bool stretched = (t > 1.0f || t < 0.0f) && timeReached(length, _duration);
        const bool finished = atEnd || (!stretched && timeReached(now, length));
        if (c.done) {
            // An instant action stays done even when time dips below 0, so a call isn't made twice
            // in one run.
            if (finished || length <= 0) {
                continue;
            }
            c.done = false;  // back inside it: time ran backwards
            c.running = true;
            c.action->setTarget(target);
        }
        if (!c.running) {
            continue;
        }
        float fraction = 1.0f;
        // In a 2 s spawn at t = 1.1, now is 2.2: a 2 s action gets 1.1, while a 1 s action counts
        // as finished and gets 1.
        if (stretched) {
            fraction = static_cast<float>(now / length);
        } else if (!finished) {
            fraction = fractionOf(now, 0, length);
        }
        c.action->update(fraction);
        if (_run != run) {
            return;
        }
        if (finished) {
            c.running = false;
            c.done = true;
            c.action->stop();
        }
    }
}

// --- Repeat ------------------------------------------------------------------------------------

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    return createRef<Repeat>(action, times);
}

bool Repeat::init(FiniteTimeAction* action, unsigned times) {
    if (action == nullptr) {
        log("Repeat: no action to repeat");
        return false;
    }
    action->retain();
    _inner = action;
    _times = times;
    // Three runs of 0.5 s last 1.5 s. Zero times gives a duration of 0, and startWithTarget then
    // leaves the inner action alone.
    return initWithDuration(static_cast<float>(double(action->getDuration()) * times));
}

Repeat::~Repeat() {
    // _inner is still null when init refused the action.
    if (_inner != nullptr) {
        _inner->release();
    }
}

Repeat* Repeat::clone() const {
    return Repeat::create(_inner->clone(), _times);
}

Repeat* Repeat::reverse() const {
    FiniteTimeAction* r = _inner->reverse();
    return r != nullptr ? Repeat::create(r, _times) : nullptr;
}

void Repeat::startWithTarget(Node* target) {
    if (_innerRunning) {
        _inner->stop();
    }
    ActionInterval::startWithTarget(target);
    ++_run;
    _completed = 0;
    _innerRunning = _times > 0;
    if (_innerRunning) {
        _inner->startWithTarget(target);
    }
}

void Repeat::stop() {
    ++_run;
    if (_innerRunning) {
        _innerRunning = false;
        _inner->stop();
    }
    ActionInterval::stop();
}

void Repeat::update(float t) {
    if (_target == nullptr) {
        return;
    }
    Node* target = _target;
    const unsigned run = _run;
    const bool atEnd = t >= 1.0f;
    // Overshoot is cut off here, and finished runs are not wound back: when time falls before the
    // current run's start, that run is held at 0.
    const double now = static_cast<double>(std::clamp(t, 0.0f, 1.0f)) * _duration;
    const double length = _inner->getDuration();
    // Finish every run that ends by now, then move the current one on.
    while (_completed < _times) {
        // A further run starts here, in the same call that finished the one before it. After the
        // last run the loop ends without another start.
        if (!_innerRunning) {
            _innerRunning = true;
            _inner->startWithTarget(target);
            if (_run != run) {
                return;
            }
        }
        // A 0.5 s action four times at t = 0.6: now is 1.2, so the runs ending at 0.5 and 1.0
        // finish, and the third gets (1.2 - 1.0) / 0.5 = 0.4.
        const double runStart = length * _completed;
        const double runEnd = runStart + length;
        if (!(atEnd || timeReached(now, runEnd))) {
            _inner->update(fractionOf(now, runStart, runEnd));
            return;
        }
        _inner->update(1.0f);
        if (_run != run) {
            return;
        }
        _innerRunning = false;
        ++_completed;
        _inner->stop();
    }
}

// --- RepeatForever -----------------------------------------------------------------------------

RepeatForever* RepeatForever::create(ActionInterval* action) {
    return createRef<RepeatForever>(action);
}

bool RepeatForever::init(ActionInterval* action) {
    if (action == nullptr) {
        log("RepeatForever: no action to repeat");
        return false;
    }
    action->retain();
    _inner = action;
    return true;
}

RepeatForever::~RepeatForever() {
    if (_inner != nullptr) {
        _inner->release();
    }
}

RepeatForever* RepeatForever::clone() const {
    return RepeatForever::create(_inner->clone());
}

RepeatForever* RepeatForever::reverse() const {
    ActionInterval* r = _inner->reverse();
    return r != nullptr ? RepeatForever::create(r) : nullptr;
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    ++_run;
    _inner->startWithTarget(target);
}

void RepeatForever::stop() {
    ++_run;
    // There is no running flag as in Repeat; the inner action's target tells whether there is
    // anything to stop.
    if (_inner->getTarget() != nullptr) {
        _inner->stop();
    }
    Action::stop();
}

void RepeatForever::step(float dt) {
    if (_target == nullptr) {
        return;
    }
    Node* target = _target;
    const unsigned run = _run;
    _inner->step(dt);
    // Each finished run starts the next in the same frame, with the time left over. A run
    // that takes no time runs once a frame.
    for (int guard = 0; _run == run && _inner->isDone() && guard < 1000; ++guard) {
        // Read before the restart, which begins a new run. If a 0.5 s run has got to 0.7 s, the
        // 0.2 s over goes to the next one. The guard allows 1000 restarts a call, so a tiny
        // duration can't hold up the frame without limit.
        const float over = std::max(0.0f, _inner->getElapsed() - _inner->getDuration());
        _inner->stop();
        _inner->startWithTarget(target);
        if (_run != run || timeReached(0, _inner->getDuration())) {
            return;
        }
        _inner->step(0);
        if (_run != run) {
            return;
        }
        if (over > 0) {
            _inner->step(over);
        }
    }
}

}  // namespace mf
