/*
 * Keeps two lists, per-frame updates and timers, and calls what is due in them once a frame.
 * Removing or replacing an entry only marks it dead; compact() erases it later. While update()
 * walks the lists, `_updating` puts that erasing off until the walk ends, so callbacks can add and
 * remove entries without shifting those still to come.
 */
#include "engine/base/Scheduler.h"

#include <algorithm>

namespace mf {

namespace {

// Whether `elapsed` has reached `due` (seconds). A millionth of a second (per second of the
// wait) counts as no time: far below a frame, above the rounding of summed frame times.
bool due(double elapsed, double wait) {
    // The slack is 0.000001 s for waits up to a second and grows with longer ones: a wait of 100 s
    // counts as reached at 99.9999 s.
    return elapsed + 1e-6 * std::max(1.0, wait) >= wait;
}

}  // namespace

void Scheduler::scheduleUpdate(const void* target, Callback callback, bool paused, int priority) {
    for (auto& u : _updates) {
        if (u.target == target && !u.dead) {
            u.dead = true;
        }
    }
    UpdateEntry e{target, std::move(callback), priority, paused, false};
    // Keep the list sorted by priority, new entries after equal ones.
    auto it = std::upper_bound(_updates.begin(), _updates.end(), priority,
                               [](int p, const UpdateEntry& other) { return p < other.priority; });
    if (_updating) {
        // Do not disturb the walk: append; the order is restored at compaction.
        _updates.push_back(std::move(e));
    } else {
        _updates.insert(it, std::move(e));
        compact();
    }
}

void Scheduler::unscheduleUpdate(const void* target) {
    for (auto& u : _updates) {
        if (u.target == target) {
            u.dead = true;
        }
    }
    if (!_updating) {
        compact();
    }
}

void Scheduler::schedule(Callback callback, const void* target, float interval, unsigned repeat,
                         float delay, bool paused, const std::string& key) {
    for (auto& t : _timers) {
        if (t.target == target && t.key == key && !t.dead) {
            t.dead = true;
        }
    }
    // Without a delay above 0, the first call comes after one full interval.
    _timers.push_back(Timer{target, key, std::move(callback), interval, repeat, delay, 0.0f,
                            delay > 0.0f, paused, false});
    if (!_updating) {
        compact();
    }
}

void Scheduler::unschedule(const std::string& key, const void* target) {
    for (auto& t : _timers) {
        if (t.target == target && t.key == key) {
            t.dead = true;
        }
    }
    if (!_updating) {
        compact();
    }
}

// A timer is marked dead before its last callback runs, so asking from inside that callback gives
// false.
bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    return std::any_of(_timers.begin(), _timers.end(), [&](const Timer& t) {
        return !t.dead && t.target == target && t.key == key;
    });
}

void Scheduler::unscheduleAllForTarget(const void* target) {
    for (auto& t : _timers) {
        if (t.target == target) {
            t.dead = true;
        }
    }
    for (auto& u : _updates) {
        if (u.target == target) {
            u.dead = true;
        }
    }
    if (!_updating) {
        compact();
    }
}

void Scheduler::unscheduleAll() {
    for (auto& t : _timers) {
        t.dead = true;
    }
    for (auto& u : _updates) {
        u.dead = true;
    }
    if (!_updating) {
        compact();
    }
}

// Flags only the entries present now: one scheduled later starts with the `paused` it is given. A
// paused timer keeps its elapsed time and goes on from there once resumed.
void Scheduler::pauseTarget(const void* target) {
    for (auto& t : _timers) {
        if (t.target == target) {
            t.paused = true;
        }
    }
    for (auto& u : _updates) {
        if (u.target == target) {
            u.paused = true;
        }
    }
}

void Scheduler::resumeTarget(const void* target) {
    for (auto& t : _timers) {
        if (t.target == target) {
            t.paused = false;
        }
    }
    for (auto& u : _updates) {
        if (u.target == target) {
            u.paused = false;
        }
    }
}

void Scheduler::compact() {
    _updates.erase(std::remove_if(_updates.begin(), _updates.end(),
                                  [](const UpdateEntry& u) { return u.dead; }),
                   _updates.end());
    // Updates added during a walk sit at the end whatever their priority; the stable sort moves
    // them into place, behind equal ones.
    std::stable_sort(
        _updates.begin(), _updates.end(),
        [](const UpdateEntry& a, const UpdateEntry& b) { return a.priority < b.priority; });
    _timers.erase(
        std::remove_if(_timers.begin(), _timers.end(), [](const Timer& t) { return t.dead; }),
        _timers.end());
}

void Scheduler::update(float dt) {
    dt *= _timeScale;
    _updating = true;
    // Entries added while walking are not run in this frame.
    const size_t updateCount = _updates.size();
    // Goes by index, since a callback may append and make the vector reallocate. The flags are
    // read just before each call, so a callback can still stop a later entry in this frame.
    for (size_t i = 0; i < updateCount; ++i) {
        if (_updates[i].dead || _updates[i].paused) {
            continue;
        }
        Callback cb = _updates[i].callback;  // the entry may be replaced while it runs
        cb(dt);
    }
    // Counted after the updates have run: a timer scheduled by an update callback already gets
    // this frame's dt, one scheduled by a timer callback waits for the next frame.
    const size_t timerCount = _timers.size();
    for (size_t i = 0; i < timerCount; ++i) {
        if (_timers[i].dead || _timers[i].paused) {
            continue;
        }
        Timer& t = _timers[i];
        t.elapsed += dt;
        bool fire = false;
        float passed = 0;
        if (t.useDelay) {
            if (due(t.elapsed, t.delay)) {
                fire = true;
                passed = static_cast<float>(t.elapsed);
                // Time past the delay counts towards the first interval: a delay of 0.5 reached at
                // 0.75 leaves 0.25.
                t.elapsed = std::max(0.0, t.elapsed - t.delay);
                t.useDelay = false;
            }
        } else if (due(t.elapsed, t.interval)) {
            fire = true;
            passed = static_cast<float>(t.elapsed);
            t.elapsed = 0;
        }
        if (!fire) {
            continue;
        }
        // `repeat` counts the runs still to come after this one: 2 gives three calls, seeing 2, 1
        // and 0. The timer is updated before its callback, which may replace or remove it.
        const bool last = t.repeat == 0;
        if (last) {
            t.dead = true;
        } else if (t.repeat != REPEAT_FOREVER) {
            --t.repeat;
        }
        Callback cb = t.callback;  // `t` may move when the callback schedules more
        cb(passed);
    }
    _updating = false;
    compact();
}

}  // namespace mf
