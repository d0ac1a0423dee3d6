#pragma once

#include <functional>

#include <string>

#include "engine/scene/Node.h"

namespace mf::ui {
class Button;
}

// Helpers for dialogs built from a layout file.

// Loads the layout `file` into `dialog`, sizes the dialog after the layout's "bk" child and
// centres its anchor. Returns the layout's root.
mf::Node* loadDialog(mf::Node* dialog, const char* file);

// Makes the widget named `name` under `root` a button: the button sound when a touch begins,
// `action` when it ends. A missing widget is logged and left out.
void onTap(mf::Node* root, const char* name, std::function<void()> action);

// A wide button with `title` in the language's font, named `name`: the button sound when a
// touch begins, `action` when it ends.
mf::ui::Button* textButton(const std::string& title, const char* name,
                           std::function<void()> action);

// The plain dark panel of the dialogs built in code: `size`, anchored in its middle.
void fillPanel(mf::Node* panel, const mf::Size& size);

// A line of text in the language's font at `size` points, added to `parent` at `at` with its
// anchor at `anchorX` (0 left, 0.5 centre); nullptr when no font could draw it.
mf::Node* addLine(mf::Node* parent, const std::string& text, float size, const mf::Vec2& at,
                  float anchorX = 0.5f);
