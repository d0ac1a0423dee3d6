#pragma once

#include <string>

#include "engine/base/Clock.h"
#include "engine/base/Log.h"

namespace mf {

// A scoped timer: logs "<name>, elapse = <milliseconds>" when it goes out of
// scope. It reads the monotonic clock, so a pinned or adjusted wall clock
// cannot distort the figure.
class FuncRunTimeTracker {
public:
    explicit FuncRunTimeTracker(std::string name)
        : _name(std::move(name)), _start(clock::monotonic() * 1000.0) {}
    ~FuncRunTimeTracker() {
        log("%s, elapse = %f", _name.c_str(), clock::monotonic() * 1000.0 - _start);
    }
    FuncRunTimeTracker(const FuncRunTimeTracker&) = delete;
    FuncRunTimeTracker& operator=(const FuncRunTimeTracker&) = delete;

private:
    std::string _name;
    double _start;  // milliseconds
};

}  // namespace mf
