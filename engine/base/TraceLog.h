#pragma once

#include <string>

#include "engine/base/Log.h"

namespace mf {

// A scoped trace: logs "<name> enter" when made and "<name> leave" when it goes, so the log
// shows which operations ran inside which.
class TraceLog {
public:
    explicit TraceLog(std::string name) : _name(std::move(name)) { log("%s enter", _name.c_str()); }
    ~TraceLog() { log("%s leave", _name.c_str()); }
    TraceLog(const TraceLog&) = delete;
    TraceLog& operator=(const TraceLog&) = delete;

private:
    std::string _name;
};

}  // namespace mf
