#pragma once

#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace mf {

// Per-frame updates and timed calls. A target is any object address (nodes use `this`); all
// of a target's entries can be paused, resumed and removed together. Callbacks may schedule
// and unschedule freely while the scheduler runs them.
class Scheduler {
public:
    using Callback = std::function<void(float)>;
    static constexpr unsigned REPEAT_FOREVER = UINT_MAX - 1;

    // Calls `callback(dt)` every frame. One update per target; a second call replaces it.
    void scheduleUpdate(const void* target, Callback callback, bool paused, int priority = 0);
    void unscheduleUpdate(const void* target);

    // Calls `callback(elapsed)` after `delay`, then every `interval` seconds (every frame when
    // 0), `repeat` more times (REPEAT_FOREVER: until unscheduled). A key already scheduled for
    // the target is replaced.
    void schedule(Callback callback, const void* target, float interval, unsigned repeat,
                  float delay, bool paused, const std::string& key);
    void unschedule(const std::string& key, const void* target);
    bool isScheduled(const std::string& key, const void* target) const;
    void unscheduleAllForTarget(const void* target);
    void unscheduleAll();

    void pauseTarget(const void* target);
    void resumeTarget(const void* target);

    // Runs one frame of `dt` seconds: the updates by priority, then the timers in the order
    // they were scheduled.
    void update(float dt);

    // Multiplies every dt (1 by default).
    void setTimeScale(float s) { _timeScale = s; }
    float getTimeScale() const { return _timeScale; }

private:
    struct UpdateEntry {
        const void* target;
        Callback callback;
        int priority;
        bool paused;
        bool dead;
    };
    struct Timer {
        const void* target;
        std::string key;
        Callback callback;
        float interval;
        unsigned repeat;  // further runs after the first
        float delay;
        double elapsed;  // summed in double so that many frames add up exactly enough
        bool useDelay;
        bool paused;
        bool dead;
    };
    void compact();

    std::vector<UpdateEntry> _updates;
    std::vector<Timer> _timers;
    bool _updating = false;
    float _timeScale = 1.0f;
};

}  // namespace mf
