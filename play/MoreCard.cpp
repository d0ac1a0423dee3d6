/*
 * Shows the offer of more cards and settles it on the way out. Buying takes the gold and sets
 * granted at once, while the video button merely starts a video and the reward callback sets
 * granted later. Both then call close, which takes the dialog out of the scene and so brings
 * control to onExit, the one place that tells the play screen how to go on. The closed flag shuts
 * out late handlers, and decided keeps the outcome from being given twice.
 */
#include "play/MoreCard.h"

#include "engine/base/Log.h"
#include "engine/base/Singleton.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/scene/Director.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "model/GameCfg.h"
#include "play/GameLayer.h"
#include "progress/UserData.h"
#include "ui/AdDelegate.h"
#include "ui/AdPlugin.h"
#include "ui/ModelLayer.h"
#include "ui/MusicManager.h"

namespace {

const char* const kVideo = "video";

// The localized text of `key`, or `english` when the key has no text.
std::string localized(const char* key, const char* english) {
    // A result equal to the key counts as no text, just like an empty one, so the player is not
    // shown a raw key.
    std::string text = GameCfg::getInstance()->getLocalizationString(key);
    return text.empty() || text == key ? english : text;
}

// "%d CARDS LEFT" with the count in place of the first %d. The format comes from a data file,
// so it is never handed to printf.
std::string cardsLeftTitle(int cardsLeft) {
    std::string text = localized("cards_left_title", "%d CARDS LEFT");
    const size_t at = text.find("%d");
    if (at == std::string::npos) {
        // A format without %d still shows the number: 4 with "CARDS" gives "4 CARDS".
        return std::to_string(cardsLeft) + " " + text;
    }
    return text.replace(at, 2, std::to_string(cardsLeft));
}

}  // namespace

MoreCard* MoreCard::create(int cardsLeft) {
    return mf::createRef<MoreCard>(cardsLeft);
}

bool MoreCard::init(int cardsLeft) {
    if (!mf::Node::init()) {
        return false;
    }
    root = mf::LayoutLoader::createNode("game/more_card.csb");
    addChild(root);
    if (mf::Node* bk = root->getChildByName("bk")) {
        setContentSize(bk->getContentSize());
    } else {
        mf::log("MoreCard: game/more_card.csb has no bk");
        setContentSize(root->getContentSize());
    }
    setAnchorPoint(mf::Vec2(0.5f, 0.5f));

    title = root->getChildByName<mf::ui::Text>("title");
    if (title != nullptr) {
        title->setString(cardsLeftTitle(cardsLeft));
        title->enableOutline(mf::Color4B{77, 77, 77, 255}, 2);
    }
    if (auto* cardNum = root->getChildByName<mf::ui::Text>("card_num")) {
        cardNum->enableOutline(mf::Color4B{26, 26, 26, 255}, 2);
    }
    if (auto* coinNum = root->getChildByName<mf::ui::Text>("coin_num")) {
        coinNum->enableOutline(mf::Color4B{26, 26, 26, 255}, 3);
    }

    // Each button sounds when pressed and acts when released on it.
    auto wire = [this](const char* name, void (MoreCard::*action)()) {
        // A missing button is logged and comes back as nullptr, so its member stays null and the
        // steps below check it before use.
        auto* button = root->getChildByName<mf::ui::Button>(name);
        if (button == nullptr) {
            mf::log("MoreCard: game/more_card.csb has no %s", name);
            return button;
        }
        button->addTouchEventListener([this, action](mf::Ref*, mf::ui::TouchEventType type) {
            if (type == mf::ui::TouchEventType::BEGAN) {
                mf::Singleton<MusicManager>::getInstance()->PlayButton();
            } else if (type == mf::ui::TouchEventType::ENDED) {
                (this->*action)();
            }
        });
        return button;
    };
    cancelButton = wire("btn_cancel", &MoreCard::close);
    continueButton = wire("btn_continue", &MoreCard::onContinue);
    adButton = wire("btn_ad", &MoreCard::onAd);
    if (continueButton != nullptr) {
        if (auto* start = continueButton->getChildByName<mf::ui::Text>("txt_start")) {
            start->enableOutline(mf::Color4B{40, 24, 72, 255}, 2);
        }
    }
    if (!AdPlugin::getInstance()->isAvailable(kVideo)) {
        if (adButton != nullptr) {
            adButton->setVisible(false);
        }
        if (continueButton != nullptr) {
            // The price stands over the button it pays for and moves with it.
            const float dx = getContentSize().width / 2 - continueButton->getPositionX();
            // dx is taken before the button moves. With a width of 400 and the button at 300, dx
            // is 200 - 300 = -100, so a price at 290 goes to 190.
            continueButton->setPositionX(getContentSize().width / 2);
            for (const char* name : {"coin", "coin_num"}) {
                if (mf::Node* price = root->getChildByName(name)) {
                    price->setPositionX(price->getPositionX() + dx);
                }
            }
        }
        // The words over the video button go with it.
        if (mf::Node* freeText = root->getChildByName("txt_free")) {
            freeText->setVisible(false);
        }
    }
    return true;
}

MoreCard::~MoreCard() = default;

void MoreCard::setGameLayer(GameLayer* layer) {
    gameLayer = layer;
}

void MoreCard::onEnter() {
    mf::Node::onEnter();
    // The callback holds a plain this, so onExit has to take it out again before the dialog can be
    // destroyed.
    AdDelegate::getInstance()->setRewardCallback(
        [this](const std::string& name) { rewardCallback(name); });
}

void MoreCard::onExit() {
    AdDelegate::getInstance()->setRewardCallback({});
    mf::Node::onExit();
    // Set here as well as in close, since the dialog also leaves the scene when something else
    // removes the layer around it.
    closed = true;
    if (decided) {
        return;
    }
    // Set before the play screen is called, and also when the checks below end without calling it,
    // so a later exit changes nothing.
    decided = true;
    GameLayer* layer = gameLayer.get();
    if (layer == nullptr) {
        mf::log("MoreCard: left the scene without a game layer");
        return;
    }
    // When the whole screen is being replaced, the level neither goes on nor ends here.
    if (!layer->isRunning() ||
        layer->getScene() != mf::Director::getInstance()->getRunningScene()) {
        mf::log("MoreCard: the play screen is leaving");
        return;
    }
    if (granted) {
        layer->Add5MoreCard();
    } else {
        layer->ShowGameScore();
    }
}

void MoreCard::rewardCallback(const std::string& name) {
    mf::log("MoreCard::rewardCallback %s", name.c_str());
    if (closed) {
        return;
    }
    // This has to come before close, which leads into onExit, where granted is read. In the other
    // order a rewarded player would get the score screen.
    granted = true;
    close();
}

void MoreCard::onContinue() {
    if (closed) {
        return;
    }
    UserData* store = mf::Singleton<UserData>::getInstance();
    // Exactly 50 gold is enough. With 49 nothing is taken and the dialog stays open for another
    // choice.
    if (store->_gold < kPrice) {
        mf::log("MoreCard: %d gold is not enough", store->_gold);
        return;
    }
    store->UseGold(kPrice);
    granted = true;
    close();
}

void MoreCard::onAd() {
    if (closed) {
        return;
    }
    // Nothing is granted here and the dialog stays open; only rewardCallback turns a watched video
    // into cards.
    AdPlugin::getInstance()->show(kVideo);
}

void MoreCard::close() {
    if (closed) {
        return;
    }
    closed = true;
    // Keep the dialog alive while its own handler returns.
    mf::RefPtr<MoreCard> keep(this);
    // Removing the modal layer takes the dialog with it. Removing the dialog alone would leave the
    // empty layer over the play screen.
    if (auto* modal = dynamic_cast<ModelLayer*>(getParent())) {
        modal->removeFromParentAndCleanup(true);
    } else {
        removeFromParentAndCleanup(true);
    }
}
