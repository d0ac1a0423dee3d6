#pragma once

#include <optional>
#include <string>
#include <vector>

namespace mf {

enum class LanguageType { English, Chinese, Other };

// The desktop window as the player left it: its size in window units when not fullscreen, and
// whether it was fullscreen.
struct WindowState {
    int width = 0;
    int height = 0;
    bool fullscreen = false;
};

// The game's entry points, called by the engine. One instance per process.
class Application {
public:
    Application();
    virtual ~Application();
    static Application* getInstance();

    // Asked before the render view is made.
    virtual void initGLContextAttrs() {}
    // The pictures the first frame shows, asked for first thing: they are decoded on a worker
    // thread while the window opens.
    virtual std::vector<std::string> firstPictures() const { return {}; }
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    // The frame (the drawable area of the window, in pixels) changed size.
    virtual void applicationDidChangeFrameSize(int /*width*/, int /*height*/) {}
    // The run is over and its last scene has ended: nothing runs after this. The place to
    // close what must be closed cleanly.
    virtual void applicationWillTerminate() {}

    // The window kept from the last run (desktop only; nothing: the default size).
    virtual std::optional<WindowState> savedWindowState() { return std::nullopt; }
    // The player resized the window or toggled fullscreen.
    virtual void windowStateChanged(const WindowState& /*state*/) {}

    LanguageType getCurrentLanguage() const { return _language; }
    // The back-end sets the device language (from the environment or --lang).
    void setCurrentLanguage(LanguageType l) { _language = l; }
    // Reads LANGUAGE / LC_ALL / LC_MESSAGES / LANG: "zh..." is Chinese.
    static LanguageType languageFromEnvironment();

private:
    LanguageType _language = LanguageType::English;
};

}  // namespace mf
