/*
 * Runs the play screen: it deals a Board, makes a card node for each card, and turns taps into
 * board moves. A move changes the board at once and returns events; showEvents then walks them in
 * order and starts the matching flights, sounds and list changes. Counters of what is moving tie
 * the two together: isBusy refuses input while cards travel, and update holds the result back
 * until points and coins have landed. Set-up runs in two parts, setUp and setUpRest, and gameStart
 * follows when the opening card has reached the waste pile.
 */
#include "play/GameLayer.h"

#include <cmath>
#include <functional>

#include "board/Rules.h"
#include "engine/actions/Actions.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/Scheduler.h"
#include "engine/base/Singleton.h"
#include "engine/base/TraceLog.h"
#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "model/CardGeometry.h"
#include "model/CardInfoManager.h"
#include "model/GameCfg.h"
#include "model/Level.h"
#include "model/XpMath.h"
#include "play/GameHeader.h"
#include "progress/UserData.h"
#include "ui/ModelLayer.h"
#include "ui/MusicManager.h"
#include "ui/SceneFlow.h"
#include "view/CardNode.h"
#include "view/SpriteFrameCreator.h"
#include "view/XpActions.h"
#include "view/XpGameEffect.h"
#include "view/XpParticles.h"

#include "play/GameResultLayer.h"
#include "play/MoreCard.h"
#include "solver/HintService.h"
#include "ui/AccessPanel.h"
#include "ui/Services.h"
#include "ui/Settings.h"

namespace {

mf::Vec2 screenCentre() {
    const mf::Size s = winSize();
    return {s.width / 2, s.height / 2};
}

// A short announcement picture at the screen centre that fades in and out and goes.
void announce(mf::Node* parent, const char* picture, float duration, const mf::Vec2& delta,
              float scale) {
    mf::Sprite* banner = mf::Sprite::create(picture);
    banner->setPosition(screenCentre());
    parent->addChild(banner, 400);
    banner->runAction(mf::Sequence::create(LwFadeInOutMoveScale::create(duration, delta, scale),
                                           mf::RemoveSelf::create(true)));
}

// The curve of a score or gold flight from `from` to `to`, bent around the midpoint of `from`
// and the score header by four draws.
mf::BezierConfig flightCurve(const mf::Vec2& from, const mf::Vec2& scorePos, const mf::Vec2& to) {
    const mf::Vec2 m((from.x + scorePos.x) / 2, (from.y + scorePos.y) / 2);
    // The draws are separate statements, so the order in which they leave the random sequence is
    // fixed; inside the constructor calls the order of evaluation would be open.
    const double r1 = mf::random::fraction();
    const double r2 = mf::random::fraction();
    const double r3 = mf::random::fraction();
    const double r4 = mf::random::fraction();
    mf::BezierConfig c;
    // The first control point lies 100 to 200 units right of the midpoint and up to 200 above or
    // below it, the second 100 to 200 left and up to 300 off. With the midpoint at (500, 400) and
    // all draws 0.5 they are (650, 400) and (350, 400).
    c.controlPoint1 = mf::Vec2(float(m.x + 100 + 100 * r1), float(m.y - 200 * (2 * r2 - 1)));
    c.controlPoint2 = mf::Vec2(float(m.x - 100 - 100 * r3), float(m.y - 300 * (2 * r4 - 1)));
    c.endPosition = to;
    return c;
}

// The level file's cards from the pool shuffled at clock second `seed`: the clock is pinned to
// it while the loader shuffles, and given back as it was.
CLevel shuffledLevel(int levelNumber, int64_t seed) {
    const bool wasPinned = mf::clock::pinned();
    // Read before the new pin, since afterwards the clock would answer with `seed`. A clock that
    // was pinned goes back to this second, one that was running is released with nullopt.
    const int64_t before = mf::clock::nowSeconds();
    mf::clock::pin(seed);
    CLevel level(levelNumber);
    mf::clock::pin(wasPinned ? std::optional<int64_t>(before) : std::nullopt);
    return level;
}

}  // namespace

// --- creation ---------------------------------------------------------------------------------

namespace {

// While set, a layer being set up leaves the rest of it for finishSetUp.
bool g_restOfSetUpLater = false;

// A play screen's scene, built over frames while the screen before it still shows: its two
// largest pictures first (the background, and the card sheet of the chosen look), then the
// layer, then its texts drawn ahead of its first frame, and what that frame would make.
mf::Scene* playScene(std::function<GameLayer*()> makeLayer) {
    mf::Scene* s = mf::Scene::create();
    s->setName("GameLayer");
    SceneFlow::addPictureSteps(s, {"game/bk.png"});
    s->addLongBuildStep([] { SpriteFrameCreator::getInstance()->getSprite("revers-1.png"); });
    // The layer in two steps of a frame each: the board and the table, then the rest.
    auto layer = std::make_shared<GameLayer*>(nullptr);
    // `layer` is a shared cell: this step fills it and the next one reads it, as the node does not
    // exist yet when the steps are queued. The flag is raised just around the creation, so setUp
    // stops halfway here, while a layer made with the flag down is finished in one go.
    s->addLongBuildStep([s, layer, makeLayer = std::move(makeLayer)] {
        g_restOfSetUpLater = true;
        GameLayer* made = makeLayer();
        g_restOfSetUpLater = false;
        if (made != nullptr) {
            s->addChild(made);
            *layer = made;
        }
    });
    s->addLongBuildStep([layer] {
        if (*layer != nullptr) {
            (*layer)->finishSetUp();
        }
    });
    // Must come after finishSetUp, because labels such as the par, the deck count and the END
    // title are made there.
    s->addBuildStep([s] { mf::Label::rasterizeAll(s); });
    SceneFlow::addFirstFrameSteps(s);
    return s;
}

}  // namespace

mf::Scene* GameLayer::scene(int levelIndex) {
    return playScene([levelIndex] { return GameLayer::create(levelIndex); });
}

GameLayer* GameLayer::create(int levelIndex) {
    return mf::createRef<GameLayer>(levelIndex);
}

mf::Scene* GameLayer::dailyScene(const daily::DailyDeal& deal) {
    return playScene([deal] { return mf::createRef<GameLayer>(deal); });
}

// The slot captures `this` and is connected in setUp, not in onEnter, so it outlives onExit and
// has to be ended here.
GameLayer::~GameLayer() {
    accessConnection.disconnect();
}

bool GameLayer::inRect(const mf::Vec2& centre, int rotation, const mf::Vec2& point, float width,
                       float height, float reach) {
    return XpMath::inRect(centre, rotation, point, width, height, reach);
}

bool GameLayer::init(int index) {
    // The sword's chance: a replay's comes from the clock second it was recorded with.
    return setUp(
        index, [this, index] { return levelDeal(index); },
        [this] {
            return playback ? replay::swordDraw(playback->clockSeed) : mf::random::fraction();
        });
}

// Also fills the pool, level hash and clock second of `recording`, so that the same deal can be
// made again. `index` is 0-based: index 4 reads file 5.
Board::Deal GameLayer::levelDeal(int index) {
    // The level file's cards from the pool shuffled now, or, in a replay, from the pool and the
    // clock second it was recorded with.
    const int64_t clockSeed = playback ? playback->clockSeed : mf::clock::nowSeconds();
    const std::string levelText =
        mf::FileUtils::getInstance()->getStringFromFile(CLevel::fileName(index + 1));
    CCardInfoManager replayPool;
    if (playback) {
        replay::poolFrom(playback->pool, replayPool);
    }
    // A replay uses the constructor that takes the pool as it is, without a shuffle; a new game
    // shuffles the shared pool under the pinned second.
    const CLevel level =
        playback ? CLevel(index + 1, levelText, replayPool) : shuffledLevel(index + 1, clockSeed);
    // Taken after the level is built, because building it shuffles the pool; codes read earlier
    // would describe an order that was not dealt.
    recording.pool =
        replay::poolCodes(playback ? replayPool : *mf::Singleton<CCardInfoManager>::getInstance());
    recording.levelHash = replay::hashLevel(levelText);
    recording.clockSeed = clockSeed;
    Board::Deal deal;
    deal.table = level.floatList;
    deal.deck = level.deckList;
    return deal;
}

bool GameLayer::init(const daily::DailyDeal& deal) {
    // Set before setUp, which tests it to decide whether to record the game; setUpRest tests it
    // again for the par label.
    dailyPlay = daily::DailyPlay{deal.date, deal.par};
    mf::log("GameLayer: the daily deal of %s, par %d", daily::toString(deal.date).c_str(),
            deal.par);
    daily::BoardDeal dealt = daily::boardDeal(deal);
    const double swordDraw = dealt.swordDraw;
    // The deal is moved out of a local captured by reference. This holds because setUp calls the
    // function once and before it returns; a second call would get a moved-from deal.
    return setUp(
        deal.levelIndex, [&dealt] { return std::move(dealt.deal); },
        [swordDraw] { return swordDraw; });
}

// Both sources are functions, so the deal is made only when the base layer, the music and the
// listeners are set up, and a failed base init makes none.
bool GameLayer::setUp(int index, const std::function<Board::Deal()>& makeDeal,
                      const std::function<double()>& swordDraw) {
    if (!mf::Layer::init()) {
        return false;
    }
    const mf::Size win = winSize();

    // The music is chosen by a draw, except on the levels whose track is fixed.
    levelIndex = index;
    sound()->PlayBackGroundMusic(
        rules::musicTrack(levelIndex, [] { return mf::random::fraction(); }));
    applyAccessibility();
    leftHanded = store()->access().leftHanded;
    placeDeckAndWaste();
    accessConnection = store()->accessChanged.connect([this] { onAccessChanged(); });

    background = mf::Sprite::create("game/bk.png");
    background->setPosition(screenCentre());
    // Scaled by the width alone, on both axes: a window 1536 wide gives 1.5.
    background->setScale(win.width / 1024);
    addChild(background, 0);

    touchListener = mf::EventListenerTouchOneByOne::create();
    touchListener->setSwallowTouches(true);
    touchListener->onTouchBegan = [this](mf::Touch* t) { return onTouchBegan(t); };
    touchListener->onTouchMoved = [this](mf::Touch* t) { onTouchMoved(t); };
    touchListener->onTouchEnded = [this](mf::Touch* t) { onTouchEnded(t); };
    touchListener->onTouchCancelled = [this](mf::Touch* t) { onTouchCancelled(t); };
    mf::EventDispatcher* events = mf::Director::getInstance()->getEventDispatcher();
    events->addEventListenerWithSceneGraphPriority(touchListener, this);

    mf::EventListenerKeyboard* keys = mf::EventListenerKeyboard::create();
    keys->onKeyReleased = [this](mf::KeyCode k) { onKeyReleased(int(k)); };
    keys->onKeyPressed = [this](mf::KeyCode k) { onPlayKey(k); };
    events->addEventListenerWithSceneGraphPriority(keys, this);

    // The board: the level's cards, the held swords (a replay's own) and the sword draw.
    Board::Deal deal = makeDeal();
    deal.levelIndex = levelIndex;
    if (playback) {
        deal.heldSwords = playback->heldSwords;
    } else {
        for (int n : mf::Singleton<UserData>::getInstance()->GetSwords()) {
            if (n < 1 || n > 13) {
                mf::log("GameLayer::initSword stored sword %d is not a card number; skipped", n);
            }
            deal.heldSwords.push_back(n);
        }
    }
    deal.winSize = win;
    board = Board::deal(deal, swordDraw, [](int lower, int upper) {
        mf::logDebug("collision %d, %d", lower, upper);
    });
    // Indexed by the board's card reference and empty until makeView fills an entry. It must be
    // sized after the deal, which fixes the number of cards.
    views.assign(board.cards().size(), nullptr);
    // A daily deal is not a level file's: it is not kept as a replay.
    if (!dailyPlay) {
        recording.heldSwords = deal.heldSwords;
        startRecording(deal.table);
    }

    // The table: a view for every card, each lying on the earlier ones it overlaps.
    const int style = rules::flyInStyle(mf::random::fraction());
    for (Board::CardRef c : board.table()) {
        CardNode* card = makeView(c);
        if (card == nullptr) {
            continue;
        }
        // Table cards are known by two numbers: the board's reference, used with viewOf and refOf,
        // and info.id, the key of floatCards. The id also sets the drawing order, so a card with a
        // higher id lies above one with a lower id.
        const CardInfo& info = card->getCardInfo();
        addChild(card, info.id + 10);
        card->setPosition(rules::tablePosition(info.x, info.y, win));
        card->setRotation(float(info.rotation));
        floatCards[info.id] = card;
    }
    scheduleUpdate();
    initSword();
    // Runs when every view is at its resting place: flyInCard takes that place as the target and
    // then moves the card to its starting point.
    for (auto& [id, card] : floatCards) {
        card->SetFront(card->getCardInfo().faceUp);
        flyInCard(card, card->getPositionX(), card->getPositionY(), card->getRotation(), style);
    }

    if (g_restOfSetUpLater) {
        setUpLeft = true;
        return true;
    }
    setUpRest();
    return true;
}

// Does nothing when setUp already did the whole work, and nothing on a second call, since the flag
// is cleared first.
void GameLayer::finishSetUp() {
    if (setUpLeft) {
        setUpLeft = false;
        setUpRest();
    }
}

void GameLayer::setUpRest() {
    const mf::Size win = winSize();
    // Has to come first: the deck fan below is spaced by the deck picture's width, which showMenus
    // measures.
    showMenus();
    if (dailyPlay) {
        // The day's par, under the score.
        mf::Label* par = mf::Label::createWithTTF(daily::parText(dailyPlay->par),
                                                  GameCfg::getInstance()->getFontNameBorghs(), 18);
        if (par != nullptr) {
            par->setName("daily_par");
            par->setTextColor(mf::Color4B{255, 240, 190, 255});
            par->enableOutline(mf::Color4B{40, 30, 80, 255}, 2);
            par->setPosition(win.width / 2, win.height - 66);
            addChild(par, 160);
        }
    }

    // The deck, with the card the deal opened the waste pile with still on top of it: it
    // flies there first.
    std::vector<Board::CardRef> deck = board.deck();
    // The board already counts this card as waste, so it is added last to lie on top. With 20
    // cards in the deck the fan gets 21 views, and popDeckCard(true) finds the opening card at the
    // back of deckCards.
    if (!board.waste().empty()) {
        deck.push_back(board.waste().front());
    }
    int k = 0;
    for (Board::CardRef c : deck) {
        CardNode* card = makeView(c);
        if (card == nullptr) {
            continue;
        }
        card->SetFront(false);
        card->setAnchorPoint(mf::Vec2(0.5f, 0.5f));
        // The place is counted only for cards that got a view, so a missing one leaves no gap in
        // the fan.
        card->setPosition(getDeckCardPosi(k++));
        addChild(card, 150);
        deckCards.push_back(card);
    }

    popDeckCard(true);
}

void GameLayer::onEnter() {
    mf::Layer::onEnter();
    // The provider captures `this`; onExit removes it under the same name.
    mf::StateDump::addProvider("game", [this](mf::StateDump::Writer& w) { writeState(w); });
    if (playback) {
        // The whole screen runs at the replay's pace; a headless run waits for its end.
        mf::Director::getInstance()->getScheduler()->setTimeScale(playbackSpeed);
        mf::Director::getInstance()->holdRun(!playbackDone);
    }
}

void GameLayer::onExit() {
    // A run left before its end (the map, a restart, the home button, the window closed)
    // counts as given up.
    recordRunEnd(false);
    // The hint worker stops, and a dead-deal panel left in the scene would call back.
    if (auto* modal = static_cast<ModelLayer*>(deadDealPanel)) {
        // The callback is cleared before the panel is removed, so that its going does not call
        // into a layer that is leaving. The pointer is cleared before the removal too, so no code
        // run by it meets a stale panel.
        modal->setExitCallback(nullptr);
        deadDealPanel = nullptr;
        modal->removeFromParentAndCleanup(true);
    }
    hints.reset();
    // A pause panel left in the scene would call back into this layer.
    if (auto* modal = static_cast<ModelLayer*>(pausePanel)) {
        modal->setExitCallback(nullptr);
        pausePanel = nullptr;
        modal->removeFromParentAndCleanup(true);
    }
    // The pause is held by the director, not by this layer, so without resume the next scene would
    // stand still.
    if (paused) {
        paused = false;
        mf::Director::getInstance()->resume();
    }
    // A strike asked for or under way when the screen leaves would keep its pictures.
    XpGameEffect::ReleaseLightning();
    lightningFetched = false;
    // A level left before its end is kept as far as it went.
    saveRecording();
    if (playback) {
        // The scheduler is shared by all scenes, so a replay's pace must not stay behind.
        mf::Director::getInstance()->getScheduler()->setTimeScale(1);
        mf::Director::getInstance()->holdRun(false);
    }
    mf::StateDump::removeProvider("game");
    mf::Layer::onExit();
}

void GameLayer::showMenus() {
    const mf::Size win = winSize();

    leftDeckPicture = mf::ui::ImageView::create("game/deck_l.png");
    leftDeckPicture->setPosition(deckPos);
    leftDeckPicture->setTouchEnabled(true);
    leftDeckPicture->addTouchEventListener([this](mf::Ref*, mf::ui::TouchEventType type) {
        if (type == mf::ui::TouchEventType::ENDED) {
            mf::log("GameLayer::showMenus click left deck");
            popDeckCard(false);
        }
    });
    addChild(leftDeckPicture, 150);
    // Kept for getDeckCardPosi, which needs the width, and for the height of the count label just
    // below.
    deckPictureSize = leftDeckPicture->getContentSize();

    rightDeckPicture = mf::ui::ImageView::create("game/deck_r.png");
    rightDeckPicture->setPosition(wastePos);
    rightDeckPicture->setTouchEnabled(true);
    rightDeckPicture->addTouchEventListener([this](mf::Ref*, mf::ui::TouchEventType type) {
        if (type == mf::ui::TouchEventType::ENDED) {
            mf::log("GameLayer::showMenus click right deck");
            undo();
        }
    });
    addChild(rightDeckPicture, 150);

    // The number of cards left in the deck, on the deck.
    deckCountLabel = mf::Label::createWithTTF("", "fonts/Borghs_Normal.ttf", 26);
    if (deckCountLabel != nullptr) {
        deckCountLabel->setTextColor(mf::Color4B{255, 240, 190, 255});
        deckCountLabel->enableOutline(mf::Color4B{40, 30, 80, 255}, 2);
        // Just above the deck, clear of the fanned cards and of the table.
        deckCountLabel->setPosition(deckPos + mf::Vec2(0, deckPictureSize.height / 2 + 14));
        addChild(deckCountLabel, 160);
    }

    mf::Sprite* header = mf::Sprite::create("game/header.png");
    header->setAnchorPoint(mf::Vec2(0.5f, 1));
    header->setPosition(win.width / 2, win.height);
    addChild(header, 0);
    mf::Sprite* footer = mf::Sprite::create("game/header.png");
    footer->setAnchorPoint(mf::Vec2(0.5f, 0));
    footer->setFlippedY(true);
    footer->setPosition(win.width / 2, 0);
    addChild(footer, 0);
    // The width test also guards the division. A picture 924 wide is stretched by 1.5 to reach
    // 1386; the height is left alone.
    if (GameCfg::getInstance()->getScreenKind() == 2 && header->getContentSize().width > 0) {
        const float stretch = 1386 / header->getContentSize().width;
        header->setScaleX(stretch);
        footer->setScaleX(stretch);
    }

    mf::Node* headerNode = mf::Node::create();
    headerNode->setContentSize(win);
    // The headers start 150 units above their place and drop in. The ease covers the whole
    // sequence, its half second of delay included. When it ends the node is at (0, 0), so a
    // header's getPosition can serve as the end of a flight made in this layer; moving this node
    // elsewhere would send points and coins astray.
    headerNode->setPosition(0, 150);
    headerNode->runAction(mf::EaseBackOut::create(mf::Sequence::create(
        mf::DelayTime::create(0.5f), mf::MoveTo::create(0.5f, mf::Vec2(0, 0)))));
    addChild(headerNode, 380);

    scoreHeader = GameHeaderScore::create();
    scoreHeader->setPosition(win.width / 2, win.height - 25);
    headerNode->addChild(scoreHeader);

    goldHeader = GameHeaderRight::create();
    goldHeader->setAnchorPoint(mf::Vec2(1, 1));
    // The 4 units past the corner are also counted on by makeTotalGoldOverHeader, which lays its
    // label over this counter: change them together.
    goldHeader->setPosition(win.width + 4, win.height + 4);
    headerNode->addChild(goldHeader);

    toolHeader = GameHeaderLeft::create();
    toolHeader->setAnchorPoint(mf::Vec2(0, 1));
    toolHeader->setPosition(-13, win.height + 5);
    // Until this is set, the tool buttons play their sound but start no tool.
    toolHeader->setGameLayer(this);
    headerNode->addChild(toolHeader);

    settingButton = SettingBtn::create();
    if (settingButton != nullptr) {
        settingButton->setHomeCallback([this] { askToLeave(); });
        settingButton->setPosition(50, 50);
        addChild(settingButton, 380);
    }

    endButton = mf::ui::Button::create("game/btn_end.png", "game/btn_end_p.png");
    endButton->setTitleText(GameCfg::getInstance()->getText("end", "END"));
    endButton->setTitleFontName("fonts/Borghs_Normal.ttf");
    endButton->setTitleFontSize(24);
    endButton->setTitleColor(mf::Color3B{255, 255, 255});
    if (mf::Label* title = endButton->getTitleRenderer()) {
        title->enableOutline(mf::Color4B{40, 24, 72, 255}, 2);
    }
    // Stands where the deck is and stays hidden until popFromDeck takes the last card; popBackCard
    // hides it again when a card comes back.
    endButton->setPosition(deckPos);
    endButton->setVisible(false);
    endButton->addTouchEventListener([this](mf::Ref*, mf::ui::TouchEventType type) {
        if (type == mf::ui::TouchEventType::BEGAN) {
            sound()->PlayButton();
        } else if (type == mf::ui::TouchEventType::ENDED) {
            openMoreCard();
        }
    });
    addChild(endButton, 150);
    makeHintButton();
}

void GameLayer::openMoreCard() {
    const mf::Size win = winSize();
    ModelLayer* modal = ModelLayer::create();
    if (modal == nullptr) {
        return;
    }
    if (GoldLabel* gold = makeTotalGoldOverHeader(win)) {
        modal->addChild(gold);
    }
    if (MoreCard* dialog = MoreCard::create(int(floatCards.size()))) {
        dialog->setGameLayer(this);
        // Starts with its middle half a window above the top edge, at 960 in a window 640 high,
        // and drops to the centre in 1.2 seconds.
        modal->addModelNode(dialog, mf::Vec2(win.width / 2, win.height * 1.5f));
        dialog->runAction(mf::EaseBounceOut::create(mf::MoveTo::create(1.2f, screenCentre())));
    }
    // Added to the scene and not to this layer, with order 1, so it lies over the whole play
    // screen.
    if (mf::Scene* running = mf::Director::getInstance()->getRunningScene()) {
        running->addChild(modal, 1);
    }
}

mf::Vec2 GameLayer::getDeckCardPosi(int index) const {
    return rules::deckFanPosition(deckPos, deckPictureSize.width, index);
}

// `x`, `y` and `rotation` are the resting place. A style outside 0 to 2 leaves the card where it
// already lies, with just the sound.
void GameLayer::flyInCard(CardNode* card, float x, float y, float rotation, int style) {
    sound()->PlayCardsMove();
    if (style < 0 || style > 2) {
        return;
    }
    const double p = mf::random::fraction();
    card->setPosition(rules::flyInStart(style, p, mf::Vec2(x, y), winSize()));
    card->runAction(flightOrFade(1, mf::Vec2(x, y),
                                 mf::Spawn::create(mf::MoveTo::create(1, mf::Vec2(x, y)),
                                                   mf::RotateTo::create(1, rotation))));
}

// Called half a second after the opening card has landed on the waste pile. Only now do the table
// cards show their props.
void GameLayer::gameStart() {
    mf::TraceLog trace("CMainGameLayer::gameStart");
    for (auto& [id, card] : floatCards) {
        card->ShowProp();
    }
    mf::Sprite* banner = mf::Sprite::create("effect/play.png");
    banner->setPosition(screenCentre());
    // Invisible at first, because the fade begins only after the delay of 0.2 seconds.
    banner->setOpacity(0);
    addChild(banner, 400);
    banner->runAction(mf::Sequence::create(
        mf::DelayTime::create(0.2f), mf::CallFunc::create([] { sound()->PlayStart(); }),
        LwFadeInOutMoveScale::create(2.5f, mf::Vec2(0, 200), 2), mf::RemoveSelf::create(true)));
    startRules();
}

void GameLayer::onKeyReleased(int keyCode) {
    if (keyCode != int(mf::KeyCode::Back)) {
        return;
    }
    sound()->PlayButton();
    // With the result on screen or in a replay there is no game to pause, so Back goes straight to
    // the map.
    if (resultShown || playback) {
        mf::Director::getInstance()->replaceScene(SceneFlow::map());
        return;
    }
    openPause();
}

// --- touches ----------------------------------------------------------------------------------

bool GameLayer::isBusy() const {
    mf::log("GameStateTrack: move card %d, move sword %d, pop card %d, bat fly %d, hammer %d",
            movingCards, movingSwords, poppingCards, flyingBats, hammers);
    // Each count is raised when its movement starts and must be lowered by the movement's own last
    // step; one that is missed would lock the input for good. Points and coins in flight are left
    // out on purpose of play: a new move may start while they travel.
    return movingCards > 0 || movingSwords > 0 || poppingCards > 0 || flyingBats > 0 || hammers > 0;
}

// Returning true claims the touch, and nothing is played before it ends. Free table cards are
// tried first, then the armed remove tool, then the swords.
bool GameLayer::onTouchBegan(mf::Touch* touch) {
    if (isBusy()) {
        return false;
    }
    const mf::Vec2 at = touch->getLocation();
    for (auto& [id, card] : floatCards) {
        if (isCovered(card)) {
            continue;
        }
        // The rotation is cut to whole degrees, as the geometry code expects.
        if (inRect(card->getPosition(), int(card->getRotation()), at, kCardWidth, kCardHeight,
                   kCardReach)) {
            mf::log("CMainGameLayer::onTouchBegan card index = %d", id);
            touchedCard = card;
            return true;
        }
    }
    // With the tool armed, a touch beside the free cards is claimed without a card, which keeps it
    // from selecting a sword.
    if (toolHeader != nullptr && toolHeader->getRemoveFlag()) {
        return true;
    }
    return selectSwordAt(at);
}

void GameLayer::onTouchMoved(mf::Touch* touch) {
    mf::log("enter onTouchMoved");
    if (selectedSword != nullptr) {
        slideSword(touch->getLocation());
    }
}

void GameLayer::onTouchEnded(mf::Touch* touch) {
    mf::log("enter onTouchEnded");
    // A selected sword goes first, and the touch then does nothing else.
    if (selectedSword != nullptr) {
        useSelectedSword();
        touchedCard = nullptr;
        return;
    }
    if (touchedCard != nullptr) {
        CardNode* card = touchedCard;
        // Cleared before the click is handled, so the field does not keep pointing at a card that
        // the move takes away.
        touchedCard = nullptr;
        // Only a finger lifted less than 10 units from its starting point counts as a tap: a drag
        // of exactly 10 plays nothing. A card still turning is ignored as well.
        if (touch->getStartLocation().distance(touch->getLocation()) < 10 && !card->isTurning()) {
            clickCard(card);
        }
    }
}

// Forgets what the touch had picked, without making a move.
void GameLayer::onTouchCancelled(mf::Touch*) {
    mf::log("enter onTouchCancelled");
    selectedSword = nullptr;
    touchedCard = nullptr;
}

// --- the board's cards and their views -------------------------------------------------------

CardNode* GameLayer::makeView(Board::CardRef c) {
    CardNode* card = CardNode::create(board.info(c));
    if (card == nullptr) {
        mf::log("GameLayer: no view for card %d", c);
        return nullptr;
    }
    // A card created during play, such as an ivy copy, can have a reference past those of the
    // deal. With 52 entries, reference 52 grows the list to 53.
    if (size_t(c) >= views.size()) {
        views.resize(size_t(c) + 1, nullptr);
    }
    views[size_t(c)] = card;
    // The reverse of `views`: both must be changed together, as here and in dropView, or viewOf
    // and refOf would disagree.
    refs[card] = c;
    return card;
}

// The map entry goes before the node is removed, since the removal may destroy the card. The
// table, deck and waste lists are not touched here, so a caller must take the card out of them
// itself.
void GameLayer::dropView(Board::CardRef c) {
    CardNode* card = viewOf(c);
    if (card == nullptr) {
        return;
    }
    refs.erase(card);
    views[size_t(c)] = nullptr;
    card->removeFromParentAndCleanup(true);
}

CardNode* GameLayer::viewOf(Board::CardRef c) const {
    // A reference out of range gives nullptr, which lets showEvents look up an event's card before
    // it knows whether there is one.
    return c >= 0 && size_t(c) < views.size() ? views[size_t(c)] : nullptr;
}

Board::CardRef GameLayer::refOf(const CardNode* card) const {
    const auto it = refs.find(card);
    return it == refs.end() ? Board::kNoCard : it->second;
}

// Changes the board and the picture together, so that the face the rules use is the face the
// player sees.
void GameLayer::stageFace(CardNode* card, CardSuit suit, int number) {
    board.setFace(refOf(card), suit, number);
    card->UpdateSuitNumber(suit, number);
}

bool GameLayer::isCovered(CardNode* card) const {
    return board.isCovered(refOf(card));
}

// --- a tap on a free card ---------------------------------------------------------------------

void GameLayer::clickCard(CardNode* card) {
    mf::TraceLog trace("GameLayer::clickCard");
    sound()->PlayButton();
    const Board::CardRef ref = refOf(card);
    // A refused tap only plays the card's own click action: the board stays as it was and nothing
    // is recorded.
    if (!board.canPlay(ref)) {
        card->RunClickAction();
        return;
    }
    // The board carries out the whole move here, before anything is shown. The events describe
    // what remains to be animated, so code called from now on already sees the new state.
    const Board::Events events = board.playTable(ref);
    record(replay::StepKind::Play, events, board.card(ref).levelId);
    showEvents(events);
    sound()->PlayCardToHolder();
    rulesAfterMove(false);
}

// Sends a card in a two-part hop to the waste pile, and enters it in the pile and the undo log at
// once, without waiting for the landing.
void GameLayer::flyToWaste(CardNode* mover) {
    mover->ClearProp();
    // Each arrival is drawn above the earlier ones and above the deck at 150: the first gets 151,
    // and with three cards in the pile the next gets 154.
    reorderChild(mover, 151 + int(wasteCards.size()));
    const mf::Vec2 from = mover->getPosition();
    const mf::Vec2 mid((from.x + wastePos.x) / 2, (from.y + wastePos.y) / 2);
    const rules::Hop hop = rules::hopToWaste(from, wastePos);
    mover->setRotation(0);
    movingCards += 1;
    // The lift takes 0.1 seconds and each half of the hop halfTime, so a halfTime of 0.2 gives 0.5
    // in all. The second half turns the card back by the tilt of the first, so it ends flat. Place
    // then sets the exact spot before the count is lowered.
    mover->runAction(mf::Sequence::create(
        flightOrFade(0.1f + 2 * hop.halfTime, wastePos,
                     mf::Sequence::create(
                         mf::MoveBy::create(0.1f, mf::Vec2(0, 20)),
                         mf::Spawn::create(
                             mf::MoveTo::create(hop.halfTime, mid),
                             mf::RotateBy::create(hop.halfTime, mf::Vec3(0, -hop.tilt, -hop.tilt))),
                         mf::Spawn::create(
                             mf::MoveTo::create(hop.halfTime, wastePos),
                             mf::RotateBy::create(hop.halfTime, mf::Vec3(0, hop.tilt, hop.tilt))))),
        mf::DelayTime::create(0.05f), mf::Place::create(wastePos),
        mf::CallFunc::create([this] { movingCards -= 1; })));
    wasteCards.push_back(mover);
    // An entry is a list because joinLog may add the sword or hammer that this move uncovers.
    undoLog.push_back({mover});
    mf::log("GameLayer::afterEraseFloatCard log cards size = %d", int(undoLog.size()));
    showUndoHint();
}

// Joins a found sword or hammer to the undo entry of the move that found it (none when the
// log was cleared since).
void GameLayer::joinLog(CardNode* card) {
    if (!undoLog.empty()) {
        undoLog.back().push_back(card);
        showUndoHint();
    }
}

// The order of the events matters: an ivy copy must have its view before the event that plays it.
// Calls itself for a hammer's part, at once or later. An event whose card has no view still has
// its other effects, with flights starting from the waste pile.
void GameLayer::showEvents(const Board::Events& events) {
    using T = Board::EventType;
    if (!events.empty()) {
        onBoardChanged();
    }
    const mf::Size win = winSize();
    for (size_t i = 0; i < events.size(); ++i) {
        const Board::Event& e = events[i];
        CardNode* card = viewOf(e.card);
        tallyEvent(e);
        switch (e.type) {
            case T::RemoveUsed:
                clearDelStatus();
                // A replay does not spend the player's own stock.
                if (!isReplaying()) {
                    mf::Singleton<UserData>::getInstance()->DelRemove();
                }
                break;
            case T::LogCleared:
                clearLog();
                break;
            case T::IvyCopied: {
                // The first play of an ivy card sends a copy; the card stays, now without ivy.
                CardNode* original = viewOf(e.other);
                if (original != nullptr) {
                    original->ClearProp();
                }
                // The view is made here because the lookup above could not find one for a new
                // copy. It starts exactly over the original, so the later flight seems to leave
                // that card.
                CardNode* copy = makeView(e.card);
                if (copy != nullptr && original != nullptr) {
                    copy->setPosition(original->getPosition());
                    copy->setRotation(original->getRotation());
                    addChild(copy, original->getLocalZOrder());
                } else if (copy != nullptr) {
                    copy->setPosition(wastePos);
                    addChild(copy, 151 + int(wasteCards.size()));
                }
                break;
            }
            case T::CardPlayed:
                // Its score and coin start from where it lies: their flights are made in the
                // same frame, before the card moves.
                if (card != nullptr) {
                    // A copy was not put into floatCards, and the original stays on the table. The
                    // prop is tested here because flyToWaste clears it.
                    if (card->getCardInfo().prop != PropIvyCopy) {
                        floatCards.erase(card->getCardInfo().id);
                    }
                    flyToWaste(card);
                }
                break;
            case T::ComboShown:
                XpGameEffect::ShowComboNum(this, mf::Vec2(win.width / 2, win.height / 2 + 100), 400,
                                           e.value);
                sound()->PlayCombo(e.other);
                break;
            case T::ComboEnded:
                sound()->PlayComboEnd();
                break;
            case T::ScoreAdded:
                startScoreFlight(card != nullptr ? card->getPosition() : wastePos, e.value);
                break;
            case T::GoldAdded:
                startGoldFlight(card != nullptr ? card->getPosition() : wastePos);
                break;
            case T::SnowReleased:
                announce(this, "effect/ice-cleared.png", 1, mf::Vec2(0, 0), 1.2f);
                sound()->PlayIceClear();
                break;
            case T::CardTurned:
                if (card != nullptr) {
                    card->TurnOver(0.5f);
                }
                break;
            case T::SwordFound:
                if (card != nullptr) {
                    findSword(card);
                }
                break;
            case T::HammerFound: {
                // The smash (the events up to its end) is shown when the hammer has landed.
                size_t end = i + 1;
                // Hammers can nest, so the matching end is found by depth. For found, turned,
                // found, smashed, smashed the depth goes 1, 2, 1, 0 and the last entry is the end:
                // the four events after the first form the smash, its closing event included.
                int depth = 1;
                for (; end < events.size(); ++end) {
                    if (events[end].type == T::HammerFound) {
                        ++depth;
                    } else if (events[end].type == T::HammerSmashed && --depth == 0) {
                        break;
                    }
                }
                // When no closing event is found `end` equals the size, and the clamp makes the
                // smash run to the last event.
                Board::Events smash(events.begin() + long(i) + 1,
                                    events.begin() + long(std::min(end + 1, events.size())));
                if (card != nullptr) {
                    findHammer(card, std::move(smash));
                } else {
                    showEvents(smash);
                }
                // The loop goes on behind the smash, so its events are tallied and shown once, by
                // the nested call.
                i = end;
                break;
            }
            case T::HammerSmashed:
                if (card != nullptr) {
                    joinLog(card);
                }
                break;
            case T::LevelEnded:
                // Only the value 0 plays the perfect ending. The result screen is not opened here;
                // update does that later.
                if (e.value == 0) {
                    gameSucess();
                }
                break;
            case T::CardDrawn:
                if (card != nullptr) {
                    popFromDeck(card, false);
                }
                break;
            case T::ScoreTaken:
                scoreHeader->undoScore();
                break;
            case T::GoldTaken:
                // One coin, as each landed flight adds one.
                goldHeader->delGold(1);
                break;
            case T::CardReturned:
            case T::DeckReturned:
            case T::IvyRestored:
            case T::SwordReturned:
            case T::CardTurnedDown:
            case T::Relocked:
                showUndoEvent(e);
                break;
            default:
                break;
        }
    }
}

// --- the deck ---------------------------------------------------------------------------------

void GameLayer::popDeckCard(bool first) {
    if (first) {
        // The card the deal put on the waste pile flies there from the deck.
        if (!board.waste().empty() && !deckCards.empty() &&
            deckCards.back() == viewOf(board.waste().front())) {
            popFromDeck(deckCards.back(), true);
        }
        return;
    }
    if (deckCards.empty()) {
        return;
    }
    // Needed here as well as in onTouchBegan, because the deck picture has a touch listener of its
    // own.
    if (isBusy()) {
        return;
    }
    const Board::Events events = board.draw();
    record(replay::StepKind::Draw, events);
    showEvents(events);
    rulesAfterMove(true);
}

void GameLayer::popFromDeck(CardNode* card, bool first) {
    // Searched for and not assumed to be the top card, so the list stays right wherever the card
    // lies.
    const auto it = std::find(deckCards.begin(), deckCards.end(), card);
    if (it != deckCards.end()) {
        deckCards.erase(it);
    }
    reorderChild(card, 151 + int(wasteCards.size()));
    poppingCards += 1;

    mf::Sequence* move = nullptr;
    if (first) {
        // The opening card frees the input on landing and starts the game half a second later. It
        // gets no undo entry, so it cannot be taken back.
        move = mf::Sequence::create(flightOrFade(0.5f, wastePos, XpMoveTo::create(0.5f, wastePos)),
                                    mf::CallFunc::create([this] { poppingCards -= 1; }),
                                    mf::DelayTime::create(0.5f),
                                    mf::CallFunc::create([this] { gameStart(); }));
    } else {
        move = mf::Sequence::create(flightOrFade(0.5f, wastePos, XpMoveTo::create(0.5f, wastePos)),
                                    mf::CallFunc::create([this] { poppingCards -= 1; }));
        undoLog.push_back({card});
        showUndoHint();
    }
    // Must come before runAction and TurnOver, which would otherwise be stopped as well. The card
    // lies face down at the start and turns in the same half second in which it flies.
    card->stopAllActions();
    card->setPosition(getDeckCardPosi(int(deckCards.size()) + 1));
    card->setRotation3D(mf::Vec3(0, 0, 0));
    card->SetFront(false);
    card->runAction(move);
    card->TurnOver(0.5f);

    wasteCards.push_back(card);
    if (deckCards.empty() && endButton != nullptr) {
        endButton->setVisible(true);
    }
    sound()->PlayDeckCard();
}

// The way back from the waste pile to `target`, turning the card down on the way. The deck and
// waste lists are left to the caller.
void GameLayer::popBackCard(CardNode* card, int, const mf::Vec2& target) {
    poppingCards += 1;
    // The deck holds a card again, so END makes way for it.
    if (endButton != nullptr && endButton->isVisible()) {
        endButton->setVisible(false);
    }
    card->stopAllActions();
    card->SetFront(true);
    card->TurnOverBack(0.3f);
    card->runAction(mf::Sequence::create(flightOrFade(0.3f, target, XpMoveTo::create(0.3f, target)),
                                         mf::CallFunc::create([this, card] {
                                             // Lowered to the deck's level only on landing, so the
                                             // card flies above the rest of the pile.
                                             reorderChild(card, 150);
                                             poppingCards -= 1;
                                         })));
}

// --- score, gold and the end ------------------------------------------------------------------

void GameLayer::startScoreFlight(const mf::Vec2& from, int amount) {
    const mf::Vec2 target = scoreHeader->getPosition();
    // The header is both the bend and the end of this flight; a coin's flight bends around the
    // score header too, but ends at the gold counter.
    const mf::BezierConfig curve = flightCurve(from, target, target);
    XpParticleSmoke* smoke = XpParticleSmoke::create();
    // Raised before the test for the particle, because addScoreCallback lowers it on both ways.
    flyingScores += 1;
    if (smoke == nullptr) {
        // Without the particle the points land at once.
        addScoreCallback(amount);
        return;
    }
    smoke->setTexture(mf::Director::getInstance()->getTextureCache()->addImage("effect/fire.png"));
    smoke->setPosition(from);
    addChild(smoke, 400);
    smoke->runAction(
        mf::Sequence::create(mf::BezierTo::create(0.8f, curve), mf::DelayTime::create(0.2f),
                             mf::CallFunc::create([this, amount] { addScoreCallback(amount); }),
                             mf::RemoveSelf::create(true)));
}

void GameLayer::startGoldFlight(const mf::Vec2& from) {
    // The gold header is placed by its top right corner, which lies 4 units outside the window, so
    // the offset brings the end onto the counter: a window of 960 by 640 gives (932, 612).
    const mf::Vec2 offset(32, 32);
    const mf::BezierConfig curve =
        flightCurve(from, scoreHeader->getPosition(), goldHeader->getPosition() - offset);
    mf::Sprite* coin = mf::Sprite::create("effect/gold.png");
    coin->setPosition(from - offset);
    addChild(coin, 400);
    coin->runAction(mf::Sequence::create(mf::BezierTo::create(0.6f, curve),
                                         mf::DelayTime::create(0.2f),
                                         mf::RemoveSelf::create(true)));
    XpParticleSmoke* smoke = XpParticleSmoke::create();
    if (smoke != nullptr) {
        smoke->setTexture(
            mf::Director::getInstance()->getTextureCache()->addImage("effect/fire.png"));
        smoke->setPosition(from - offset);
        addChild(smoke, 400);
        smoke->runAction(mf::Sequence::create(
            mf::BezierTo::create(0.6f, curve), mf::DelayTime::create(0.2f),
            mf::CallFunc::create([this] { addGoldCallback(); }), mf::RemoveSelf::create(true)));
    } else {
        // Without the particle the coin itself ends the flight.
        coin->runAction(mf::Sequence::create(mf::DelayTime::create(0.8f),
                                             mf::CallFunc::create([this] { addGoldCallback(); })));
    }
    flyingGold += 1;
}

// The count is lowered after the header has the points, so the wait in update cannot end with an
// amount still missing.
void GameLayer::addScoreCallback(int amount) {
    sound()->PlayScoreBonus();
    scoreHeader->addScore(amount);
    flyingScores -= 1;
}

void GameLayer::addGoldCallback() {
    sound()->PlayCoins();
    goldHeader->addGold(1);
    flyingGold -= 1;
}

void GameLayer::gameSucess() {
    const mf::Size win = winSize();
    mf::Sprite* perfect = mf::Sprite::create("effect/perfect.png");
    perfect->setPosition(win.width / 2, win.height / 2 - 100);
    perfect->setOpacity(0);
    addChild(perfect, 501);
    perfect->runAction(mf::Sequence::create(
        mf::Spawn::create(mf::Sequence::create(mf::FadeIn::create(1), mf::DelayTime::create(0.5f),
                                               mf::FadeOut::create(1)),
                          mf::MoveBy::create(2.5f, mf::Vec2(0, 300)), mf::ScaleTo::create(2.5f, 2)),
        mf::RemoveSelf::create(true)));
    sound()->PlayEndPerfect();
    // Hidden and disabled: a cleared table has no use for further cards.
    if (endButton != nullptr) {
        endButton->setVisible(false);
        endButton->setEnabled(false);
    }

    // Every card left in the deck flies to the score and brings its bonus on landing. Three cards
    // leave at 0, 0.3 and 0.6 seconds and land at 2, 2.3 and 2.6.
    float delay = 0;
    while (!deckCards.empty()) {
        CardNode* card = deckCards.back();
        deckCards.pop_back();
        const double r = mf::random::fraction();
        mf::BezierConfig curve;
        curve.controlPoint1 = mf::Vec2(500, float(-100 - 100 * r));
        curve.controlPoint2 = mf::Vec2(-200, -200);
        curve.endPosition = scoreHeader->getPosition();
        card->runAction(mf::Sequence::create(
            mf::DelayTime::create(delay),
            flightOrFade(
                2, curve.endPosition,
                mf::Spawn::create(mf::BezierTo::create(2, curve), mf::ScaleTo::create(2, 0.8f))),
            mf::CallFunc::create([this] { addScoreCallback(rules::kDeckBonus); }),
            mf::RemoveSelf::create(true)));
        // A second action beside the flight, with the same delay, so the card begins to spin and
        // is raised above the others as it leaves.
        card->runAction(
            mf::Sequence::create(mf::DelayTime::create(delay), mf::CallFunc::create([this, card] {
                                     card->TurnFlyAway(3.2f, 180);
                                     reorderChild(card, card->getLocalZOrder() + 230);
                                 })));
        // Counted now and not at take-off, so update already waits for cards that are still in the
        // deck.
        flyingScores += 1;
        delay += 0.3f;
    }
    // Nothing of a won level can be undone any more, as its deck cards are on their way out.
    clearLog();
    clearUndoHint();
}

// Runs every frame: it moves a replay on, refreshes focus, hints and counters, times the
// lightning, and watches for the end of the level.
void GameLayer::update(float dt) {
    advancePlayback(dt);
    followFocus();
    pollHint();
    moveToHands();
    showHover();
    showDeckCount();
    lightningTimer += dt;
    // The strike's pictures are decoded in the background a few seconds ahead, and it waits
    // for them, so that no frame of play stalls on a decode.
    mf::TextureCache* cache = mf::Director::getInstance()->getTextureCache();
    // Asked for once per strike, three seconds ahead. If decoding takes longer, the timer simply
    // runs past 20 and the strike comes in the first frame that has all the pictures.
    if (lightningTimer > 17 && !lightningFetched) {
        lightningFetched = true;
        cache->prefetch(XpGameEffect::LightningPictures());
    }
    if (lightningTimer > 20 && cache->hasAll(XpGameEffect::LightningPictures())) {
        lightningTimer = 0;
        lightningFetched = false;
        if (background != nullptr) {
            // Reduced motion keeps the sky still: the strike's timing stays, its flash goes.
            if (!store()->access().reducedMotion) {
                mf::Sprite* flash = XpGameEffect::GetLightning();
                flash->setAnchorPoint(mf::Vec2(0, 1));
                flash->setPosition(0, winSize().height);
                background->addChild(flash);
            }
        }
    }
    if (!board.isPlayable()) {
        // Nothing was dealt on the table: going back records nothing, where the result screen
        // would count an empty table as a win.
        unscheduleUpdate();
        mf::log("GameLayer: level %d has no cards, back to the map", levelIndex + 1);
        mf::Director::getInstance()->replaceScene(SceneFlow::map());
        return;
    }
    // Ending with cards on the table is not handled here; this waits for a cleared one.
    if (!board.hasEnded() || board.cardsLeft() != 0) {
        return;
    }
    mf::log("GameEndCheck: score %d, coin %d", flyingScores, flyingGold);
    // The header still has to receive these, so the result screen stays away until both counts are
    // down.
    if (flyingScores > 0 || flyingGold > 0) {
        return;
    }
    // Stops the checks before the result opens, so the end is not handled again in the next frame.
    unscheduleUpdate();
    ShowGameScore();
}

void GameLayer::showDeckCount() {
    // Counted from the board, where the opening card is already waste, so it is not included while
    // its view still lies on the fan. The text is rebuilt only when the number changes.
    const int count = int(board.deck().size());
    if (deckCountLabel == nullptr || count == shownDeckCount) {
        return;
    }
    shownDeckCount = count;
    deckCountLabel->setString(std::to_string(count));
    deckCountLabel->setVisible(count > 0);
}

void GameLayer::ShowGameScore() {
    mf::log("GameLayer::ShowGameScore");
    // A second call must not record or save the end again.
    if (resultShown) {
        return;
    }
    // A level that ends while the remove tool is armed gives the tool back untouched.
    if (isRemoveMode()) {
        clearDelStatus();
    }
    // Giving up ends the level with the table as it is; the result counts every point and
    // coin the board has, landed in the header or not.
    const Board::Events events = board.giveUp();
    record(replay::StepKind::GiveUp, events);
    showEvents(events);
    saveRecording();
    recordRunEnd(true);
    if (GameResultLayer* result =
            GameResultLayer::create(board.result(), dailyPlay, !isReplaying())) {
        // "Watch" plays this game again, twice as fast (not a game too long to be kept whole,
        // nor a daily deal, which is no level file's).
        if (!dailyPlay && (playback || recording.steps.size() < replay::kMaxSteps)) {
            // A copy shared with the callback: replaceScene takes this layer away, and the replay
            // must last beyond it. Watching again from a replay passes on the one being played.
            auto watched = std::make_shared<const replay::Replay>(playback ? *playback : recording);
            result->setWatchCallback([watched] {
                mf::Director::getInstance()->replaceScene(GameLayer::replayScene(*watched, 2));
            });
        }
        addChild(result, 500);
    }
    // Set even when no result panel could be made, so that Back still leads to the map.
    resultShown = true;
    if (playback) {
        endPlayback("");
    }
}
