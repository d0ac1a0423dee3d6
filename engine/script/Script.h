#pragma once

#include <string>
#include <vector>

#include "engine/input/Touch.h"

namespace mf {

// One line of a script. Points are in design coordinates (origin bottom left, y upward).
struct ScriptCommand {
    enum class Kind { Wait, Tap, Press, Move, Release, Drag, Key, Button, Resize, Screenshot, State, Quit };
    Kind kind = Kind::Wait;
    int line = 0;
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int width = 0, height = 0;  // resize
    double seconds = 0;
    std::string path;
    KeyCode key = KeyCode::Unknown;  // key
};

// Parses a whole script. Lines:
//   wait SECONDS | tap X Y | press X Y | move X Y | release X Y | drag X1 Y1 X2 Y2 SECONDS
//   (a move with no touch down moves the mouse over the window without a button)
//   key NAME (a key name: back, escape, space, left, h, ...) | resize WxH | screenshot PATH | state
//   PATH | quit
// with '#' comments and blank lines. On a bad line, gives false and a one-line message
// naming the line number; `out` is then left empty.
bool parseScript(const std::string& text, std::vector<ScriptCommand>& out, std::string& error);

// Reads and parses a script file; the message names the file.
bool loadScript(const std::string& path, std::vector<ScriptCommand>& out, std::string& error);

}  // namespace mf
