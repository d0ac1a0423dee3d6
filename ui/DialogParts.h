#pragma once

#include <functional>

#include "engine/scene/Node.h"

// Helpers for dialogs built from a layout file.

// Loads the layout `file` into `dialog`, sizes the dialog after the layout's "bk" child and
// centres its anchor. Returns the layout's root.
mf::Node* loadDialog(mf::Node* dialog, const char* file);

// Makes the widget named `name` under `root` a button: the button sound when a touch begins,
// `action` when it ends. A missing widget is logged and left out.
void onTap(mf::Node* root, const char* name, std::function<void()> action);
