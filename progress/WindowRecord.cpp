/*
 * Turns a window's size and mode into one short text in the store and back. Loading cuts off the
 * mode suffix before the option parser reads the size, and storing writes only when the text
 * differs from the one already kept.
 */
#include "progress/WindowRecord.h"

#include <string>

#include "engine/base/Log.h"
#include "engine/platform/Options.h"

namespace {
constexpr const char* kKey = "window";
constexpr const char* kFullscreen = " fullscreen";
}  // namespace

std::optional<mf::WindowState> loadWindowRecord(const mf::LocalStorage& store) {
    std::string text;
    if (!store.get(kKey, text)) {
        return std::nullopt;
    }
    mf::WindowState state;
    const std::string suffix = kFullscreen;
    if (text.size() > suffix.size() &&
        text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0) {
        state.fullscreen = true;
        text.erase(text.size() - suffix.size());
    }
    // From "1280x720 fullscreen" only "1280x720" is left by now.
    if (!mf::OptionParser::parseFrameSize(text, state.width, state.height)) {
        mf::log("UserData: the stored window \"%.40s\" is not WxH; the default size is used",
                text.c_str());
        return std::nullopt;
    }
    return state;
}

void storeWindowRecord(mf::LocalStorage& store, const mf::WindowState& state) {
    // A size without area is not stored, so the earlier record stays.
    if (state.width < 1 || state.height < 1) {
        return;
    }
    std::string text = std::to_string(state.width) + "x" + std::to_string(state.height);
    if (state.fullscreen) {
        text += kFullscreen;
    }
    std::string old;
    if (store.get(kKey, old) && old == text) {
        return;
    }
    store.set(kKey, text);
}
