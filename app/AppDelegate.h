#pragma once

#include <functional>

#include "daily/DailyDate.h"
#include "engine/base/Application.h"

namespace mf {
class Scene;
}

class AppDelegate : public mf::Application {
public:
    AppDelegate();
    ~AppDelegate() override;

    void initGLContextAttrs() override;
    // The loading screen's picture, unless the command line starts elsewhere.
    std::vector<std::string> firstPictures() const override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    // A new frame shape chooses the design size again, as start-up does. The welcome screen
    // and the map are rebuilt in it at once; any other screen (a level in play) keeps its
    // layout, stretched to the frame, until it is left, so a resize never costs a level.
    void applicationDidChangeFrameSize(int width, int height) override;
    // Folds the store's log back into data.db and closes it: after a clean exit the file
    // alone holds all progress.
    void applicationWillTerminate() override;
    std::optional<mf::WindowState> savedWindowState() override;
    void windowStateChanged(const mf::WindowState& state) override;

    // What start-up runs as the first scene (the loading scene unless the command line asks
    // for a level directly).
    using FirstScene = std::function<void()>;
    void setFirstScene(FirstScene f) { _firstScene = std::move(f); }

private:
    // Sets the design size of `index` where the screens read it.
    static void useDesignSize(int index);
    // Applies a design size waiting for a screen that can be rebuilt; true once applied.
    bool applyPendingDesign();

    FirstScene _firstScene;
    int _pendingDesign = -1;
};

// Tells the screens how to make the ones they lead to (the welcome scene, the map, a level's
// play screen). Start-up calls it; tests that run whole flows call it too.
void installSceneFlow();

// The play screen of the daily deal of `date` (waiting for the solver when it has not done).
mf::Scene* dailyDealScene(const daily::Date& date);
