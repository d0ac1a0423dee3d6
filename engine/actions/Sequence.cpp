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
    if (end <= start) {
        return 1.0f;
    }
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
    double at = 0;
    for (FiniteTimeAction* a : present(actions, "Sequence")) {
        a->retain();
        const double end = at + a->getDuration();
        _children.push_back(Child{a, at, end, State::Idle});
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
        if (r == nullptr) {
            return nullptr;
        }
        reversed.push_back(r);
    }
    return createWithActions(reversed);
}

void Sequence::startWithTarget(Node* target) {
    for (Child& c : _children) {
        if (c.state == State::Running) {
            c.action->stop();
        }
        c.state = State::Idle;
    }
    ActionInterval::startWithTarget(target);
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
    const bool atEnd = t >= 1.0f;
    const double now = static_cast<double>(std::clamp(t, 0.0f, 1.0f)) * _duration;
    const auto reached = [&](double boundary) { return atEnd || timeReached(now, boundary); };

    // Time can run backwards under an easing that overshoots: wind back the actions that now
    // lie in the future, latest first, so they start again when their time comes.
    for (size_t i = _children.size(); i-- > 1;) {
        Child& c = _children[i];
        if (c.state != State::Idle && !reached(c.start)) {
            if (c.state == State::Running || c.end > c.start) {
                c.action->update(0);
            }
            if (c.state == State::Running) {
                c.action->stop();
            }
            c.state = State::Idle;
            if (_run != run) {
                return;
            }
        }
    }

    for (size_t i = 0; i < _children.size(); ++i) {
        if (i > 0 && !reached(_children[i].start)) {
            break;
        }
        const bool finished = reached(_children[i].end);
        if (_children[i].state == State::Done) {
            if (finished) {
                continue;
            }
            _children[i].state = State::Running;  // back inside it after an overshoot
        }
        if (_children[i].state == State::Idle) {
            _children[i].state = State::Running;
            _children[i].action->startWithTarget(target);
            if (_run != run) {
                return;
            }
        }
        FiniteTimeAction* action = _children[i].action;
        action->update(finished ? 1.0f : fractionOf(now, _children[i].start, _children[i].end));
        // A call may stop (or restart) the sequence, or remove the node.
        if (_run != run) {
            return;
        }
        if (finished) {
            _children[i].state = State::Done;
            action->stop();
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
    const unsigned run = _run;
    const bool atEnd = t >= 1.0f;
    const double now = static_cast<double>(std::clamp(t, 0.0f, 1.0f)) * _duration;
    for (Child& c : _children) {
        const double length = c.action->getDuration();
        const bool finished = atEnd || timeReached(now, length);
        if (c.done) {
            if (finished || length <= 0) {
                continue;
            }
            c.done = false;  // back inside it after an overshoot
            c.running = true;
        }
        if (!c.running) {
            continue;
        }
        c.action->update(finished ? 1.0f : fractionOf(now, 0, length));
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
    return initWithDuration(static_cast<float>(double(action->getDuration()) * times));
}

Repeat::~Repeat() {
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
    const double now = static_cast<double>(std::clamp(t, 0.0f, 1.0f)) * _duration;
    const double length = _inner->getDuration();
    // Finish every run that ends by now, then move the current one on.
    while (_completed < _times) {
        if (!_innerRunning) {
            _innerRunning = true;
            _inner->startWithTarget(target);
            if (_run != run) {
                return;
            }
        }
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
