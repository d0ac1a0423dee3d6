#include "app/AppDelegate.h"

#include "app/LoadingLayer.h"
#include "app/WelcomeScene.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/RenderView.h"
#include "engine/platform/CrashHandler.h"
#include "engine/platform/FileUtils.h"
#include "levelmap/LevelSelect.h"
#include "model/GameCfg.h"
#include "play/GameLayer.h"
#include "ui/AdDelegate.h"
#include "ui/AdPlugin.h"
#include "ui/SceneFlow.h"

#ifndef MOONFOLD_APP_ID
#define MOONFOLD_APP_ID "MNFLD00001"
#endif

void installSceneFlow() {
    SceneFlow::install({[] { return WelcomeScene::createScene(); },
                        [] { return LevelSelect::scene(); },
                        [](int levelIndex) { return GameLayer::scene(levelIndex); }});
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

bool AppDelegate::applicationDidFinishLaunching() {
    mf::CrashHandler::install(MOONFOLD_APP_ID, true,
                              mf::FileUtils::getInstance()->getWritablePath());

    AdPlugin::getInstance()->init();
    AdPlugin::getInstance()->setListener(AdDelegate::getInstance());

    mf::Director* director = mf::Director::getInstance();
    if (director->getRenderView() == nullptr) {
        mf::RenderView* view = mf::RenderView::create("Moonfold");
        if (view == nullptr) {
            mf::log("AppDelegate: no render view could be made");
            return false;
        }
        director->setRenderView(view);
    }
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0f / 60);

    const mf::Size frame = director->getRenderView()->getFrameSize();
    const int index = chooseDesignSizeIndex(frame.width, frame.height);
    mf::log("AppDelegate: frame %d x %d, design size %d", int(frame.width), int(frame.height),
            index);

    GameCfg* cfg = GameCfg::getInstance();
    cfg->setScreenKind(index);
    const mf::Size design = cfg->getDesignSize();
    director->getRenderView()->setDesignResolutionSize(design.width, design.height,
                                                       mf::ResolutionPolicy::ExactFit);
    cfg->initSwordPos();
    director->setProjection2D();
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
