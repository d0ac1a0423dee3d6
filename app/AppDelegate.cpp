/*
 * Takes the game from launch to its first scene and handles the events after that: background,
 * resize and exit. Start-up makes a render view if there is none, sets a design size chosen from
 * the frame, installs the scene factories and then runs the first scene. A later resize makes the
 * same choice, but the new size may have to wait in _pendingDesign, where -1 means nothing waits,
 * until the running scene can be rebuilt. The store in UserData also holds the window record and
 * is closed at termination.
 */
#include "app/AppDelegate.h"

#include "app/LoadingLayer.h"
#include "app/WelcomeScene.h"
#include "daily/DailyDeal.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/base/Singleton.h"
#include "engine/director/Director.h"
#include "engine/platform/CrashHandler.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/RenderView.h"
#include "engine/scene/Scene.h"
#include "levelmap/LevelSelect.h"
#include "model/GameCfg.h"
#include "play/GameLayer.h"
#include "progress/UserData.h"
#include "progress/WindowRecord.h"
#include "ui/AdDelegate.h"
#include "ui/AdPlugin.h"
#include "ui/SceneFlow.h"
#include "ui/Settings.h"
#include "view/RulePanels.h"

#ifndef MOONFOLD_APP_ID
#define MOONFOLD_APP_ID "MNFLD00001"
#endif

// A null from find means that get will have to wait, so the log line appears only in that case. A
// wait of 0.25 s is logged as 250 ms.
mf::Scene* dailyDealScene(const daily::Date& date) {
    daily::DailyDeals& deals = daily::DailyDeals::instance();
    if (deals.find(date) == nullptr) {
        // Asked for before the solver has done (it runs from the moment the day is shown): the
        // deal is waited for, and the wait is told.
        const double start = mf::clock::monotonic();
        deals.get(date);
        mf::log("daily: waited %.0f ms for the deal of %s", (mf::clock::monotonic() - start) * 1000,
                daily::toString(date).c_str());
    }
    return GameLayer::dailyScene(deals.get(date));
}

// The factories are matched by position: welcome, map, level, daily. The first two have the same
// signature, so swapping them would still compile. None of them captures anything, so they stay
// valid however long they are kept.
void installSceneFlow() {
    SceneFlow::install({[] { return WelcomeScene::createScene(); },
                        [] { return LevelSelect::scene(); },
                        [](int levelIndex) { return GameLayer::scene(levelIndex); },
                        [](const daily::Date& date) { return dailyDealScene(date); }});
    SettingNode::setRulesPageOpener([] { HowToPlayNode::present(); });
}

AppDelegate::AppDelegate() = default;

AppDelegate::~AppDelegate() {
    mf::AudioEngine::end();
}

void AppDelegate::initGLContextAttrs() {
    mf::ContextAttributes attrs;
    attrs.red = 8;
    attrs.green = 8;
    attrs.blue = 8;
    attrs.alpha = 8;
    attrs.depth = 24;
    attrs.stencil = 8;
    attrs.multisampling = 0;
    mf::RenderView::setContextAttributes(attrs);
}

std::vector<std::string> AppDelegate::firstPictures() const {
    if (_firstScene) {
        return {};
    }
    return {LoadingLayer::kPicture};
}

bool AppDelegate::applicationDidFinishLaunching() {
    mf::CrashHandler::install(MOONFOLD_APP_ID, true,
                              mf::FileUtils::getInstance()->getWritablePath());

    AdPlugin::getInstance()->init();
    AdPlugin::getInstance()->setListener(AdDelegate::getInstance());

    mf::Director* director = mf::Director::getInstance();
    // A view that already exists is kept. If none can be made, start-up ends here with false,
    // before any scene is built.
    if (director->getRenderView() == nullptr) {
        mf::RenderView* view = mf::RenderView::create("Moonfold");
        if (view == nullptr) {
            mf::log("AppDelegate: no render view could be made");
            return false;
        }
        director->setRenderView(view);
    }
    director->getRenderView()->setIcon("icons/moonfold-128.png");
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0f / 60);

    const mf::Size frame = director->getRenderView()->getFrameSize();
    const int index = chooseDesignSizeIndex(frame.width, frame.height);
    mf::log("AppDelegate: frame %d x %d, design size %d", int(frame.width), int(frame.height),
            index);

    // Must come before the first scene is made, because screens lay themselves out from this size
    // as they are built.
    useDesignSize(index);
    director->setProjection2D();
    const mf::Size design = GameCfg::getInstance()->getDesignSize();
    mf::log("AppDelegate: design size %d x %d", int(design.width), int(design.height));

    installSceneFlow();
    if (_firstScene) {
        _firstScene();
    } else {
        director->runWithScene(LoadingLayer::scene());
    }
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    mf::Director::getInstance()->stopAnimation();
    mf::AudioEngine::pauseAll();
}

void AppDelegate::applicationWillEnterForeground() {
    mf::Director::getInstance()->startAnimation();
    mf::AudioEngine::resumeAll();
}

// The order matters: the screen kind comes first, as the design size is read back after it, and
// the sword positions are set last. ExactFit scales each axis on its own: a 640 x 960 design in a
// 1280 x 960 frame is doubled in width only.
void AppDelegate::useDesignSize(int index) {
    GameCfg* cfg = GameCfg::getInstance();
    cfg->setScreenKind(index);
    const mf::Size design = cfg->getDesignSize();
    mf::Director::getInstance()->getRenderView()->setDesignResolutionSize(
        design.width, design.height, mf::ResolutionPolicy::ExactFit);
    cfg->initSwordPos();
}

void AppDelegate::applicationDidChangeFrameSize(int width, int height) {
    const int index = chooseDesignSizeIndex(float(width), float(height));
    mf::log("AppDelegate: frame %d x %d, design size %d", width, height, index);
    mf::Director* director = mf::Director::getInstance();
    mf::Scheduler* scheduler = director->getScheduler();
    if (index == GameCfg::getInstance()->getScreenKind()) {
        // Back to the shape in use: the stretched screen is right again.
        _pendingDesign = -1;
        scheduler->unscheduleUpdate(this);
        return;
    }
    // With kind 0 in use and a level running, a frame that gives index 1 stores 1 here and
    // schedules a retry on each update. Back on the map the retry succeeds and unschedules itself.
    // If the frame returns to index 0 first, the wait is dropped above.
    _pendingDesign = index;
    if (!applyPendingDesign()) {
        scheduler->scheduleUpdate(
            this,
            [this](float) {
                if (applyPendingDesign()) {
                    mf::Director::getInstance()->getScheduler()->unscheduleUpdate(this);
                }
            },
            false);
    }
}

bool AppDelegate::applyPendingDesign() {
    // Nothing waits, which counts as done: an update left over from an earlier resize then
    // unschedules itself.
    if (_pendingDesign < 0) {
        return true;
    }
    mf::Director* director = mf::Director::getInstance();
    const mf::Scene* running = director->getRunningScene();
    // A scene change already under way is left to finish, and the next update tries again.
    if (running == nullptr || director->hasNextScene() || director->getRenderView() == nullptr) {
        return false;
    }
    std::function<mf::Scene*()> rebuild;
    // Scenes are told apart by name, so renaming one would leave the new size waiting. The loading
    // scene sets no name and is waited out like a level.
    if (running->getName() == "WelcomeScene") {
        rebuild = [] { return WelcomeScene::createScene(); };
    } else if (running->getName() == "LevelSelect") {
        rebuild = [] { return LevelSelect::scene(); };
    } else {
        return false;
    }
    // Set before rebuild(), so that the new scene is laid out in the new size.
    useDesignSize(_pendingDesign);
    mf::log("AppDelegate: design size %d x %d from now on",
            int(GameCfg::getInstance()->getDesignSize().width),
            int(GameCfg::getInstance()->getDesignSize().height));
    _pendingDesign = -1;
    director->replaceScene(rebuild());
    return true;
}

void AppDelegate::applicationWillTerminate() {
    // The scheduled update captures this, so it must not outlive the delegate.
    mf::Director::getInstance()->getScheduler()->unscheduleUpdate(this);
    mf::Singleton<UserData>::getInstance()->storage().close();
}

std::optional<mf::WindowState> AppDelegate::savedWindowState() {
    return loadWindowRecord(mf::Singleton<UserData>::getInstance()->storage());
}

void AppDelegate::windowStateChanged(const mf::WindowState& state) {
    storeWindowRecord(mf::Singleton<UserData>::getInstance()->storage(), state);
}
