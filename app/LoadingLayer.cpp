/*
 * Shows the launch picture, then loads what the game needs in one go and moves on to the welcome
 * scene. The half second before loadRes lets the picture reach the screen, since loadRes holds up
 * the frames until it returns.
 */
#include "app/LoadingLayer.h"
#include "engine/base/Singleton.h"

#include <algorithm>

#include "app/WelcomeScene.h"
#include "engine/director/Director.h"
#include "engine/render/Sprite.h"
#include "progress/UserData.h"
#include "ui/AccessPanel.h"
#include "ui/DialogPreload.h"
#include "ui/MusicManager.h"

mf::Scene* LoadingLayer::scene() {
    mf::Scene* s = mf::Scene::create();
    if (LoadingLayer* layer = create()) {
        s->addChild(layer);
    }
    return s;
}

LoadingLayer* LoadingLayer::create() {
    return mf::createRef<LoadingLayer>();
}

bool LoadingLayer::init() {
    if (!mf::Layer::init()) {
        return false;
    }
    const mf::Size win = mf::Director::getInstance()->getWinSize();
    mf::Sprite* launch = mf::Sprite::create(kPicture);
    const mf::Size pic = launch->getContentSize();
    if (pic.width > 0 && pic.height > 0) {
        // The larger ratio covers the window and keeps the proportions: a 1000 x 500 picture in a
        // 500 x 500 window gets scale 1, not 0.5, and overhangs by 250 on each side.
        launch->setScale(std::max(win.width / pic.width, win.height / pic.height));
    }
    launch->setPosition(win.width / 2, win.height / 2);
    addChild(launch);
    return true;
}

void LoadingLayer::onEnter() {
    mf::Layer::onEnter();
    scheduleOnce([this](float dt) { loadRes(dt); }, 0.5f, "loadRes");
}

void LoadingLayer::loadRes(float) {
    // Called for what its first use sets up; the result is not needed.
    mf::Singleton<UserData>::getInstance();
    applyAccessibility();
    mf::Singleton<MusicManager>::getInstance();
    preloadDialogPictures();
    mf::Director::getInstance()->replaceScene(WelcomeScene::createScene());
}
