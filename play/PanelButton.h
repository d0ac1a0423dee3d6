#pragma once

#include <functional>
#include <string>

namespace mf {
class Node;
namespace ui {
class Button;
}
}  // namespace mf

// A button of the play screen's small panels (pause, dead deal): centred on the panel at
// height `y`, with the button sound on touch and `action` on release.
mf::ui::Button* panelButton(mf::Node* panel, const std::string& title, float y,
                            std::function<void()> action);
