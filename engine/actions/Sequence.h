#pragma once

#include <type_traits>
#include <vector>

#include "engine/actions/Action.h"

namespace mf {

// Actions one after the other. Each starts in the frame in which the one before it ends, with
// the time left over from that frame, so a call after a wait of 0.5 s happens in the frame in
// which 0.5 s has passed, however the sequences are nested. Under an easing, time may run
// backwards (bounce) or past the end (back-out); the actions follow it. Null entries (actions
// that could not be made) are logged and left out.
class Sequence : public ActionInterval {
public:
    template <class... A>
    requires(std::is_convertible_v<A, FiniteTimeAction*>&&...) static Sequence* create(
        A... actions) {
        return createWithActions({static_cast<FiniteTimeAction*>(actions)...});
    }
    static Sequence* createWithActions(const std::vector<FiniteTimeAction*>& actions);
    bool init(const std::vector<FiniteTimeAction*>& actions);
    ~Sequence() override;

    Sequence* clone() const override;
    // The reversed actions in reverse order; none when one of them has no reverse.
    Sequence* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    size_t size() const { return _children.size(); }

    Sequence() = default;

private:
    enum class State { Idle, Running, Done };
    struct Child {
        FiniteTimeAction* action;  // retained
        double start;
        double end;
        State state;
    };
    std::vector<Child> _children;
    // The last action that takes time: under an easing that overshoots the end (or dips below
    // the start, for the first) it is given fractions beyond 1 (or below 0).
    size_t _lastTimed = 0;
    bool _hasTimed = false;
    unsigned _run = 0;  // changes whenever the sequence is started or stopped
};

// Actions at the same time; lasts as long as the longest.
class Spawn : public ActionInterval {
public:
    template <class... A>
    requires(std::is_convertible_v<A, FiniteTimeAction*>&&...) static Spawn* create(A... actions) {
        return createWithActions({static_cast<FiniteTimeAction*>(actions)...});
    }
    static Spawn* createWithActions(const std::vector<FiniteTimeAction*>& actions);
    bool init(const std::vector<FiniteTimeAction*>& actions);
    ~Spawn() override;

    Spawn* clone() const override;
    Spawn* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    Spawn() = default;

private:
    struct Child {
        FiniteTimeAction* action;  // retained
        bool running;
        bool done;
    };
    std::vector<Child> _children;
    unsigned _run = 0;
};

// An action run a number of times, each run starting where the last one ended.
class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    bool init(FiniteTimeAction* action, unsigned times);
    ~Repeat() override;

    Repeat* clone() const override;
    Repeat* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    FiniteTimeAction* getInnerAction() const { return _inner; }

    Repeat() = default;

private:
    FiniteTimeAction* _inner = nullptr;  // retained
    unsigned _times = 1;
    unsigned _completed = 0;
    bool _innerRunning = false;
    unsigned _run = 0;
};

// An interval action run again and again until it is stopped. The time by which a run
// overshoots its end in a frame is carried into the next run.
class RepeatForever : public Action {
public:
    static RepeatForever* create(ActionInterval* action);
    bool init(ActionInterval* action);
    ~RepeatForever() override;

    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }

    ActionInterval* getInnerAction() const { return _inner; }

    RepeatForever() = default;

private:
    ActionInterval* _inner = nullptr;  // retained
    unsigned _run = 0;
};

}  // namespace mf
