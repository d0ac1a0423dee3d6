/*
 * Builds the welcome screen, runs its entrance animations and leads on to the level map or out of
 * the game. createScene only queues build steps, so the layer joins the scene later, when its step
 * runs. While the layer is entered, g_runningWelcome lets the state dump reach it. The back key
 * depends on _exitLayer: null means that the question has yet to be asked, and anything else means
 * that the next back key ends the game.
 */
#include "app/WelcomeScene.h"

#include "app/ExitNode.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/Singleton.h"
#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/render/Sprite.h"
#include "engine/script/StateDump.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "levelmap/LevelSelect.h"
#include "model/GameCfg.h"
#include "ui/ModelLayer.h"
#include "ui/MusicManager.h"
#include "ui/SceneFlow.h"

namespace {

// Set in onEnter and cleared in onExit; it does not own the layer.
WelcomeScene* g_runningWelcome = nullptr;

// The steps of each half of the cards' glow (155 levels of opacity each way).
constexpr float kGlowSteps = 20;

}  // namespace

mf::Scene* WelcomeScene::createScene() {
    mf::Scene* s = mf::Scene::create();
    // AppDelegate::applyPendingDesign compares this name too, to decide whether the scene can be
    // rebuilt after a resize.
    s->setName("WelcomeScene");  // the state dump's "scene"
    // Built over frames while the screen before it still shows: the background first.
    SceneFlow::addPictureSteps(s, {"welcome/bk.png"});
    s->addBuildStep([s] {
        if (WelcomeScene* layer = create()) {
            s->addChild(layer);
        }
    });
    return s;
}

WelcomeScene* WelcomeScene::create() {
    return mf::createRef<WelcomeScene>();
}

bool WelcomeScene::init() {
    if (!mf::Layer::init()) {
        return false;
    }
    _exitLayer = nullptr;
    auto* keys = mf::EventListenerKeyboard::create();
    // The back key acts on release, while the focus keys act on press.
    keys->onKeyReleased = [this](mf::KeyCode k) { onKeyReleased(int(k)); };
    keys->onKeyPressed = [this](mf::KeyCode k) { _focus->handle(k); };
    mf::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys,
                                                                                              this);

    mf::Singleton<MusicManager>::getInstance()->PlayBackGroundMusic(0);

    const mf::Size win = mf::Director::getInstance()->getWinSize();
    mf::Sprite* bk = mf::Sprite::create("welcome/bk.png");
    bk->setScale(GameCfg::getInstance()->getFullScreenScale());
    bk->setPosition(win.width / 2, win.height / 2);
    addChild(bk);

    mf::Node* logo = mf::LayoutLoader::createNode("login/logo.csb");
    logo->setPosition(win.width / 2, win.height / 2 + 80);
    addChild(logo);
    animateLogo(logo);

    addPlayButton();
    mf::log("%f, %f", win.width, win.height);
    return true;
}

void WelcomeScene::onEnter() {
    mf::Layer::onEnter();
    g_runningWelcome = this;
    // The provider reads the global and not a captured this, so it always reports on the layer
    // entered last and copes with there being none.
    mf::StateDump::addProvider("welcome", [](mf::StateDump::Writer& w) {
        w.StartObject();
        w.Key("exitDialog");
        w.Bool(g_runningWelcome != nullptr && g_runningWelcome->getExitLayer() != nullptr);
        w.Key("focus");
        mf::StateDump::nameOrNull(
            w, g_runningWelcome != nullptr ? g_runningWelcome->keyFocus().focusedName() : "");
        w.EndObject();
    });
}

void WelcomeScene::onExit() {
    // When one welcome scene replaces another, as after a resize, the new layer may already have
    // registered itself. The test keeps the old one from removing the new one's pointer and
    // provider.
    if (g_runningWelcome == this) {
        g_runningWelcome = nullptr;
        mf::StateDump::removeProvider("welcome");
    }
    mf::Layer::onExit();
}

void WelcomeScene::animateLogo(mf::Node* logo) {
    const mf::Size win = mf::Director::getInstance()->getWinSize();
    // The distance from rest to start, enough to begin outside the window: at a width of 640 it is
    // 640, so the bat starts that far to the left and the title that far to the right. Each part
    // is looked up by name and skipped if the layout lacks it.
    const float off = win.width / 2 + 320;
    if (mf::Node* bat = logo->getChildByName("bat")) {
        const mf::Vec2 p = bat->getPosition();
        bat->setPosition(p.x - off, p.y);
        bat->runAction(mf::EaseBounceOut::create(mf::MoveTo::create(1.2f, p)));
    }
    mf::Vec2 solitaireStart;
    if (mf::Node* title = logo->getChildByName("solitaire")) {
        const mf::Vec2 p = title->getPosition();
        solitaireStart = mf::Vec2(p.x + off, p.y);
        title->setPosition(solitaireStart);
        title->runAction(mf::EaseBounceOut::create(mf::MoveTo::create(1.2f, p)));
    }
    const struct {
        const char* name;
        float wait;
        float fade;
    } cards[] = {{"card_right", 1.2f, 1.0f}, {"card_left", 1.3f, 0.9f}};
    // Both cards finish fading in at 2.2 s: 1.2 + 1.0 and 1.3 + 0.9. In the glow, the 155 levels
    // between 100 and 255 are split over 20 steps in 1.5 s, which is about 8 levels every 75 ms.
    for (const auto& c : cards) {
        if (mf::Node* card = logo->getChildByName(c.name)) {
            card->setOpacity(0);
            card->runAction(
                mf::Sequence::create(mf::DelayTime::create(c.wait), mf::FadeIn::create(c.fade)));
            // The slow glow in a few steps: between two, the screen at rest draws nothing.
            card->runAction(mf::RepeatForever::create(mf::Sequence::create(
                mf::EaseSteps::create(mf::FadeTo::create(1.5f, 100), kGlowSteps),
                mf::EaseSteps::create(mf::FadeIn::create(1.5f), kGlowSteps))));
        }
    }
    // Starts where the title started, so this must follow the title's block. It lands at 0.8 + 0.5
    // = 1.3 s, just after the title at 1.2 s.
    if (mf::Node* deco = logo->getChildByName("zorve_4")) {
        const mf::Vec2 p = deco->getPosition();
        deco->setPosition(solitaireStart);
        deco->runAction(mf::Sequence::create(mf::DelayTime::create(0.8f),
                                             mf::EaseBackOut::create(mf::MoveTo::create(0.5f, p))));
    }
}

void WelcomeScene::addPlayButton() {
    const mf::Size win = mf::Director::getInstance()->getWinSize();
    auto* play = mf::ui::Button::create("welcome/btn_play.png", "welcome/btn_play_p.png");
    play->setName("btn_play");
    auto* title = mf::ui::Text::create(GameCfg::getInstance()->getText("play", "PLAY"),
                                       "fonts/PhattPhreddy.ttf", 28);
    title->setTextColor(mf::Color4B{255, 255, 255, 255});
    title->enableOutline(mf::Color4B{40, 24, 72, 255}, 2);
    // Placed in the button's own coordinates: as a child, the text moves and scales with it.
    title->setPosition(play->getContentSize().width / 2, 43);
    play->addChild(title);

    const mf::Vec2 rest(win.width / 2, win.height / 2 - 180);
    // Waits beyond the right edge and comes to rest after 0.3 + 1.2 = 1.5 s.
    play->setPosition(win.width + 200, rest.y);
    play->runAction(mf::Sequence::create(
        mf::DelayTime::create(0.3f), mf::EaseBounceOut::create(mf::MoveTo::create(1.2f, rest))));
    // Runs alongside the slide without disturbing it, since one changes the scale and the other
    // the position. One round takes 0.8 + 0.5 + 2.0 = 3.3 s, with the button still for the last
    // two.
    play->runAction(mf::RepeatForever::create(mf::Sequence::create(
        mf::EaseSineIn::create(mf::ScaleTo::create(0.8f, 1.1f)),
        mf::EaseSineOut::create(mf::ScaleTo::create(0.5f, 1.0f)), mf::DelayTime::create(2.0f))));

    // The press sounds; any later event of the same touch (a slide included) goes to the map,
    // once: the events after the first would only build maps that are thrown away.
    play->addTouchEventListener([this](mf::Ref*, mf::ui::TouchEventType type) {
        if (type == mf::ui::TouchEventType::BEGAN) {
            mf::Singleton<MusicManager>::getInstance()->PlayButton();
        } else if (!_leaving) {
            _leaving = true;
            mf::Director::getInstance()->replaceScene(LevelSelect::scene());
        }
    });
    addChild(play);
}

// Reached from the keyboard listener and from the dialog layer's back key action, so both follow
// the same rule.
void WelcomeScene::onKeyReleased(int keyCode) {
    if (keyCode != int(mf::KeyCode::Back)) {
        return;
    }
    mf::Singleton<MusicManager>::getInstance()->PlayButton();
    if (_exitLayer != nullptr) {
        mf::log("WelcomeScene::onKeyReleased() exitLayer is not null");
        mf::Director::getInstance()->end();
        return;
    }
    mf::log("WelcomeScene::onKeyReleased() exitLayer is null");
    ExitNode* dialog = ExitNode::create();
    ModelLayer* layer = ModelLayer::create();
    // _exitLayer stays null here, so the next back key tries again to ask.
    if (dialog == nullptr || layer == nullptr) {
        return;
    }
    layer->enableModelRemove(true);
    // Here the back key answers the question: pressed again, it leaves the game.
    layer->setBackKeyAction([this] { onKeyReleased(int(mf::KeyCode::Back)); });
    const mf::Size d = GameCfg::getInstance()->getDesignSize();
    // Starts half a screen above the top edge and drops to the middle: with a design height of
    // 960, from 1440 to 480.
    layer->addModelNode(dialog, mf::Vec2(d.width / 2, d.height * 1.5f));
    dialog->runAction(
        mf::EaseBounceOut::create(mf::MoveTo::create(1.2f, mf::Vec2(d.width / 2, d.height / 2))));
    // Order 10 puts the dialog above the logo and the play button, which are added with the
    // default order.
    addChild(layer, 10);
    layer->setExitCallback([this] { exitLayerExitCallback(); });
    _exitLayer = layer;
}

// Forgets the layer once it has gone. Without this the pointer would dangle, and the next back key
// would end the game without asking.
void WelcomeScene::exitLayerExitCallback() {
    mf::log("WelcomeScene::exitLayerExitCallback() invoked");
    _exitLayer = nullptr;
}
