/*
 * Shows the outcome of a finished level or daily deal in a window that drops in over the play
 * screen, pays out the gold of a win and leads on to the next scene. Building the window settles
 * win, stars and owed gold and records the win; only when the window has landed do the stars fade
 * in and the coins start ticking into the store. A tap pays the remaining coins at once. The exits
 * share one flag, set by the first of them, which stops the count-up and makes later taps do
 * nothing.
 */
#include "play/GameResultLayer.h"

#include <string>
#include <utility>

#include "daily/DailyRecord.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/Singleton.h"
#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/render/LayerColor.h"
#include "engine/render/Sprite.h"
#include "engine/script/StateDump.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAtlas.h"
#include "model/GameCfg.h"
#include "play/GameHeader.h"
#include "play/GameLayer.h"
#include "progress/UserData.h"
#include "ui/MusicManager.h"
#include "ui/SceneFlow.h"
#include "ui/Services.h"

namespace {

// The localized text of `key`, or `english` when the key has no text.
std::string localized(const char* key, const char* english) {
    std::string text = GameCfg::getInstance()->getLocalizationString(key);
    // A result equal to the key itself counts as missing, so a raw key never reaches the screen.
    return text.empty() || text == key ? english : text;
}

// Looks a widget up by name and type. A missing one is logged and comes back as nullptr, so the
// callers test the pointer and the window works without that part.
template <class T>
T* child(mf::Node* root, const char* name) {
    T* node = root->getChildByName<T>(name);
    if (node == nullptr) {
        mf::log("GameResultLayer: game/game_result.csb has no %s", name);
    }
    return node;
}

}  // namespace

GameResultLayer* GameResultLayer::create(const Result& result,
                                         const std::optional<daily::DailyPlay>& daily, bool keep) {
    return mf::createRef<GameResultLayer>(result, daily, keep);
}

// The order matters: the buttons are looked up before showScore(), which writes the end button's
// label, and showScore() sets the win state that WindowIn() reads when the drop ends a second
// later.
bool GameResultLayer::init(const Result& levelResult, const std::optional<daily::DailyPlay>& daily,
                           bool keepResult) {
    if (!mf::Layer::init()) {
        return false;
    }
    result = levelResult;
    keep = keepResult;
    levelIndex = result.levelIndex;
    dailyPlay = daily;
    const int cardsLeft = result.cardsLeft;
    sound()->PlayBackGroundMusic(0);

    auto* listener = mf::EventListenerTouchOneByOne::create();
    // Returning true with swallowing on claims the touch, so the table under the window does not
    // react to it.
    listener->setSwallowTouches(true);
    // A tap during the count-up finishes it at once.
    listener->onTouchBegan = [this](mf::Touch*) {
        finishCountUp();
        return true;
    };
    mf::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        listener, this);
    // The arrows and Enter walk the buttons; the back key goes on to the play screen below.
    auto* keys = mf::EventListenerKeyboard::create();
    keys->onKeyPressed = [this](mf::KeyCode k) { focus->handle(k); };
    mf::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys,
                                                                                              this);

    const mf::Size win = winSize();
    addChild(mf::LayerColor::create(mf::Color4B{0, 0, 0, 80}, win.width, win.height));

    root = mf::LayoutLoader::createNode("game/game_result.csb");
    // The root takes the size of its background so that the centre anchor below is the middle of
    // the visible window; with an empty size the window would sit off centre.
    if (mf::Node* bk = child<mf::Node>(root, "bk")) {
        root->setContentSize(bk->getContentSize());
    }
    root->setAnchorPoint(mf::Vec2(0.5f, 0.5f));

    cancelButton = child<mf::ui::Button>(root, "btn_cancel");
    if (cancelButton != nullptr) {
        cancelButton->addTouchEventListener([this](mf::Ref*, mf::ui::TouchEventType type) {
            if (type == mf::ui::TouchEventType::BEGAN) {
                sound()->PlayButton();
            } else if (type == mf::ui::TouchEventType::ENDED) {
                leaveTo([] { return SceneFlow::map(); });
            }
        });
    }
    endButton = child<mf::ui::Button>(root, "btn_end");
    if (endButton != nullptr) {
        endButton->addTouchEventListener([this](mf::Ref*, mf::ui::TouchEventType type) {
            if (type == mf::ui::TouchEventType::BEGAN) {
                sound()->PlayButton();
            } else if (type == mf::ui::TouchEventType::ENDED) {
                menuNext();
            }
        });
        // Hidden until there is nothing left to count: WindowIn() shows it at once for a loss or a
        // win that is not kept, otherwise stopCountUp() does.
        endButton->setVisible(false);
    }
    watchButton = child<mf::ui::Button>(root, "btn_watch");
    if (watchButton != nullptr) {
        watchButton->setVisible(false);
        watchButton->addTouchEventListener([this](mf::Ref*, mf::ui::TouchEventType type) {
            if (type == mf::ui::TouchEventType::BEGAN) {
                sound()->PlayButton();
            } else if (type == mf::ui::TouchEventType::ENDED && watchCallback && !leaving) {
                // The gold of the win is the player's whether or not the count-up has run.
                if (keep && won && goldLeft > 0) {
                    store()->AddGold(goldLeft);
                    // Zeroed with the payment so that no coin is paid twice. With 12 gold and 5
                    // coins ticked in, the 7 left are added here.
                    goldLeft = 0;
                }
                // Set before the callback runs, so that a second tap, a late WindowIn() or another
                // exit finds the window already left.
                leaving = true;
                counting = false;
                unscheduleUpdate();
                watchCallback();
            }
        });
    }

    // The window starts with its centre half a screen above the top edge. On a screen 640 high it
    // falls from y 960 to y 320, and WindowIn() runs after the bounce.
    root->setPosition(win.width * 0.5f, win.height * 1.5f);
    root->runAction(mf::Sequence::create(mf::EaseBounceOut::create(mf::MoveTo::create(
                                             1.0f, mf::Vec2(win.width * 0.5f, win.height * 0.5f))),
                                         mf::CallFunc::create([this] { WindowIn(); })));

    if (auto* title = child<mf::ui::Text>(root, "txt_title")) {
        // Level indexes count from zero, so index 0 is shown as level 1. A daily deal shows its
        // date instead.
        title->setString(dailyPlay
                             ? daily::toString(dailyPlay->date)
                             : localized("level_prefix", "Lv.") + std::to_string(levelIndex + 1));
    }
    addChild(root);

    // Three or more cards left play the fail sound, one or two the milder one; an empty table
    // plays neither here.
    if (cardsLeft > 2) {
        sound()->PlayEndFail();
    } else if (cardsLeft > 0) {
        sound()->PlayEndRegular();
    }
    showScore();
    return true;
}

// Pictures exist for one to three cards left; any other count, a cleared table included, gives
// nullptr and no flourish.
mf::Sprite* GameResultLayer::GetCardLeftSprite(int cardsLeft) {
    if (cardsLeft < 1 || cardsLeft > 3) {
        return nullptr;
    }
    return mf::Sprite::create("effect/" + std::to_string(cardsLeft) + "-cards.png");
}

// Settles won, stars and the gold still owed, and fills in the labels. A win is recorded here,
// before the window has dropped in, so leaving early does not lose it; the coins are not paid here
// but later.
void GameResultLayer::showScore() {
    const int cardsLeft = result.cardsLeft;
    const mf::Size win = winSize();
    if (mf::Sprite* flourish = GetCardLeftSprite(cardsLeft)) {
        flourish->setPosition(win.width * 0.5f, win.height * 0.5f - 100);
        flourish->setOpacity(0);
        // The fades and the pause add up to 1.0 + 0.5 + 1.0 = 2.5 seconds, the length of the rise
        // and the growth, so the sprite removes itself just as it has faded out.
        flourish->runAction(mf::Sequence::create(
            mf::Spawn::create(
                mf::Sequence::create(mf::FadeIn::create(1.0f), mf::DelayTime::create(0.5f),
                                     mf::FadeOut::create(1.0f)),
                mf::MoveBy::create(2.5f, mf::Vec2(0, 300)), mf::ScaleTo::create(2.5f, 2.0f)),
            mf::RemoveSelf::create()));
        addChild(flourish, 10);
    }

    mf::ui::ImageView* starViews[3] = {child<mf::ui::ImageView>(root, "star_1"),
                                       child<mf::ui::ImageView>(root, "star_2"),
                                       child<mf::ui::ImageView>(root, "star_3")};
    auto* fail = child<mf::ui::Text>(root, "txt_fail");
    auto* numSuccess = child<mf::ui::TextAtlas>(root, "num_success");
    auto* numFail = child<mf::ui::TextAtlas>(root, "num_fail");
    mf::ui::Text* endText =
        endButton != nullptr ? endButton->getChildByName<mf::ui::Text>("txt_end") : nullptr;
    if (fail != nullptr) {
        fail->setVisible(false);
    }
    const int score = result.score;
    const std::string scoreText = std::to_string(score);

    won = rules::isWin(cardsLeft);
    if (won) {
        // A win that is not kept owes no gold, and WindowIn() starts no count-up for it.
        goldLeft = keep ? result.gold : 0;
        if (GoldLabel* gold = makeTotalGoldOverHeader(win)) {
            addChild(gold, 20);
        }
        stars = result.stars;
        for (int i = 0; i < 3; ++i) {
            if (starViews[i] != nullptr) {
                // All three stars get a picture but stay hidden until showStar(). With two stars
                // earned, the third gets the empty picture and fades in like the others.
                starViews[i]->loadTexture(i < stars ? "map/star.png" : "map/star_null.png");
                starViews[i]->setVisible(false);
            }
        }
        if (numSuccess != nullptr) {
            numSuccess->setVisible(true);
            numSuccess->setString(scoreText);
        }
        if (numFail != nullptr) {
            numFail->setVisible(false);
        }
        // A daily deal is recorded under its date and never touches the level's stars and score,
        // even when keep is set.
        if (dailyPlay) {
            firstDailyWin =
                daily::recordDayWon(store()->storage(), dailyPlay->date, {score, stars, cardsLeft});
            mf::log("GameResultLayer: the daily deal of %s won with %d%s",
                    daily::toString(dailyPlay->date).c_str(), score,
                    firstDailyWin ? ", its first win" : "; won before, nothing kept");
        } else if (keep) {
            store()->SetLevelData(levelIndex, stars, score);
        }
        if (endText != nullptr) {
            endText->setString(localized("next", "NEXT"));
        }
        return;
    }

    // Zero stars is what menuNext() takes as the sign to play the same deal or level again.
    stars = 0;
    for (mf::ui::ImageView* star : starViews) {
        if (star != nullptr) {
            star->setVisible(false);
        }
    }
    if (fail != nullptr) {
        fail->setString(std::to_string(cardsLeft) + localized("cards_left_suffix", " CARDS LEFT"));
        fail->setVisible(true);
    }
    if (numSuccess != nullptr) {
        numSuccess->setVisible(false);
    }
    if (numFail != nullptr) {
        numFail->setVisible(true);
        numFail->setString(scoreText);
    }
    if (endText != nullptr) {
        endText->setString(localized("retry", "RETRY"));
    }
}

void GameResultLayer::WindowIn() {
    // The buttons already work while the window falls, so the player may have left before it
    // lands; no count-up may start then.
    if (leaving) {
        return;
    }
    if (won) {
        showStar();
    }
    if (won && keep) {
        counting = true;
        scheduleUpdate();
    } else if (endButton != nullptr) {
        endButton->setVisible(true);
    }
}

// An empty function hides the button again, so the button shows only while there is something to
// call.
void GameResultLayer::setWatchCallback(std::function<void()> watch) {
    watchCallback = std::move(watch);
    if (watchButton != nullptr) {
        watchButton->setVisible(bool(watchCallback));
    }
}

void GameResultLayer::showStar() {
    const char* const names[3] = {"star_1", "star_2", "star_3"};
    for (int i = 0; i < 3; ++i) {
        if (auto* star = root->getChildByName<mf::ui::ImageView>(names[i])) {
            star->setVisible(true);
            star->setOpacity(0);
            star->runAction(mf::Sequence::create(mf::DelayTime::create(0.3f * float(i)),
                                                 mf::FadeIn::create(0.5f)));
        }
    }
}

void GameResultLayer::update(float dt) {
    if (leaving) {
        stopCountUp();
        return;
    }
    tickTimer += dt;
    if (tickTimer <= kTick) {
        return;
    }
    // Subtracting the tick instead of clearing the timer keeps the surplus. A frame lasting 2.5
    // ticks pays one coin and leaves 1.5, so the next frame pays another: at most one coin a
    // frame, none forgotten.
    tickTimer -= kTick;
    goldLeft -= 1;
    store()->AddGold(1);
    sound()->PlayCash();
    if (goldLeft <= 0) {
        stopCountUp();
    }
}

void GameResultLayer::stopCountUp() {
    unscheduleUpdate();
    // Remembered before the flag is cleared: the end button appears only if a count-up was really
    // running and the player is not on the way out.
    const bool wasCounting = counting;
    counting = false;
    if (wasCounting && !leaving && endButton != nullptr) {
        endButton->setVisible(true);
    }
}

void GameResultLayer::finishCountUp() {
    // Taps arrive from the moment the window exists. One that comes before WindowIn() has started
    // the count is ignored, and the coins stay owed.
    if (!counting || leaving || goldLeft <= 0) {
        return;
    }
    // The same coins reach the store as the ticks would have brought, in one write.
    const int rest = goldLeft;
    goldLeft = 0;
    store()->AddGold(rest);
    sound()->PlayCash();
    stopCountUp();
}

// A daily deal is dealt again after a loss and leads to the map after a win. A level is retried
// after a loss; after a win, index 4 leads to index 5.
void GameResultLayer::menuNext() {
    const int level = levelIndex;
    if (dailyPlay) {
        const daily::Date date = dailyPlay->date;
        if (stars < 1) {
            leaveTo([date] { return SceneFlow::dailyDeal(date); });
        } else {
            leaveTo([] { return SceneFlow::map(); });
        }
        return;
    }
    if (stars < 1) {
        leaveTo([level] { return SceneFlow::level(level); });
        return;
    }
    // The last level is tested first, so the store is not asked about a level beyond it. A next
    // level that is still locked leads to the map.
    if (level >= kLastLevel || store()->GetLevelState(level + 1) == GoldLocked) {
        leaveTo([] { return SceneFlow::map(); });
        return;
    }
    leaveTo([level] { return SceneFlow::level(level + 1); });
}

// The scene is built only after the guard, so a quick second tap neither builds nor queues another
// one.
void GameResultLayer::leaveTo(const std::function<mf::Scene*()>& makeScene) {
    if (leaving) {
        return;
    }
    // The scene changes at the start of the next frame; no coin may move in between.
    leaving = true;
    counting = false;
    unscheduleUpdate();
    mf::Scene* scene = makeScene();
    if (scene == nullptr) {
        mf::log("GameResultLayer: no scene to go to");
        return;
    }
    mf::Director::getInstance()->replaceScene(scene);
}

void GameResultLayer::onEnter() {
    mf::Layer::onEnter();
    // The map is the likely next screen: its pictures are decoded while the result shows.
    SceneFlow::prepareMap();
    // The provider captures this layer, so it must not outlive it; onExit() takes it out under the
    // same name. The dailyFirstWin key is written only for a daily deal.
    mf::StateDump::addProvider("result", [this](mf::StateDump::Writer& w) {
        w.StartObject();
        w.Key("stars");
        w.Int(stars);
        w.Key("goldLeft");
        w.Int(goldLeft);
        w.Key("endButtonVisible");
        w.Bool(endButton != nullptr && endButton->isVisible());
        w.Key("focus");
        mf::StateDump::nameOrNull(w, focus->focusedName());
        if (dailyPlay) {
            w.Key("dailyFirstWin");
            w.Bool(firstDailyWin);
        }
        w.EndObject();
    });
}

void GameResultLayer::onExit() {
    mf::StateDump::removeProvider("result");
    mf::Layer::onExit();
}
