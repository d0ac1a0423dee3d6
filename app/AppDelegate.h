#pragma once

#include <functional>

#include "engine/base/Application.h"

class AppDelegate : public mf::Application {
public:
    AppDelegate();
    ~AppDelegate() override;

    void initGLContextAttrs() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // What start-up runs as the first scene (the loading scene unless the command line asks
    // for a level directly).
    using FirstScene = std::function<void()>;
    void setFirstScene(FirstScene f) { _firstScene = std::move(f); }

private:
    FirstScene _firstScene;
};

// Tells the screens how to make the ones they lead to (the welcome scene, the map, a level's
// play screen). Start-up calls it; tests that run whole flows call it too.
void installSceneFlow();
