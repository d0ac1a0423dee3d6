#pragma once

#include <optional>

#include "engine/base/Application.h"
#include "engine/storage/LocalStorage.h"

// The desktop window kept in the store under "window": "WxH" (window units, the size to come
// back to when not fullscreen), followed by " fullscreen" when it was. A value that does not
// read that way is logged and ignored: the window opens at its default size.
std::optional<mf::WindowState> loadWindowRecord(const mf::LocalStorage& store);
void storeWindowRecord(mf::LocalStorage& store, const mf::WindowState& state);
