#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/base/Types.h"

namespace mf {

class Node;

// Random play for finding faults: sends a number of seeded random events over whatever screen
// is running (taps, drags, the back key and pauses), most of them aimed at what can be touched
// there, and checks every registered invariant after each frame. The first broken invariant
// ends the run with a line naming the seed and the event, so that the same run can be played
// again up to that point (the game's own draws are pinned by the same seed).
class Monkey {
public:
    // "" when the invariant holds, else what is wrong.
    using Invariant = std::function<std::string()>;
    // Adds rectangles (in design coordinates) worth touching on the running screen, beyond
    // the enabled, visible widgets the monkey finds by itself.
    using TargetSource = std::function<void(std::vector<Rect>&)>;
    // Called around each press: before it is sent, and after it has been handled; the second
    // returns what is wrong ("" when nothing is).
    using PressHook = std::function<void()>;
    using PressCheck = std::function<std::string()>;

    static void addInvariant(const std::string& name, Invariant check);
    static void addTargetSource(TargetSource source);
    static void addPressCheck(PressHook before, PressCheck after);
    // How the game starts again from its first screen when it quits before the run is over.
    static void setRestart(std::function<void()> restart);
    // The part of the screen that takes touches now (the dialog on top), or nullptr for all.
    static void setFocus(std::function<const Node*()> focus);
    // Forgets every registration (tests).
    static void clearRegistrations();

    Monkey(long events, unsigned seed);

    void beforeFrame();
    // Checks the invariants; false once one is broken (the run should end).
    bool afterFrame();
    // The game asked to quit: starts it again when there are events left and it can be, else
    // lets it end.
    void gameEnded();
    bool finished() const { return _finished; }
    // The line describing the first broken invariant ("" when none broke).
    const std::string& failure() const { return _failure; }
    long eventsSent() const { return _sent; }

private:
    enum class Step { None, Release, Drag };
    void sendEvent();
    void press(const Vec2& p);
    void fail(const std::string& what);
    Vec2 pickPoint();
    int uniform(int lo, int hi);

    long _events;
    unsigned _seed;
    std::mt19937 _rng;
    long _sent = 0;
    int _waitFrames = 0;
    Step _step = Step::None;
    Vec2 _from, _to;
    int _dragFrame = 0, _dragFrames = 0;
    bool _finished = false;
    std::string _failure;
};

}  // namespace mf
