#pragma once

#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "board/Board.h"
#include "board/Replay.h"

#include "board/Rules.h"
#include "daily/DailyDeal.h"
#include "engine/base/Signals.h"
#include "engine/base/Types.h"
#include "engine/input/Touch.h"
#include "engine/scene/Scene.h"
#include "engine/script/StateDump.h"
#include "model/CardInfo.h"
#include "model/RuleTopics.h"
#include "play/RunTally.h"
#include "solver/Hint.h"

namespace mf {
class Touch;
class Sprite;
class Label;
class EventListenerTouchOneByOne;
class EventListenerKeyboard;
namespace ui {
class Button;
class ImageView;
class FocusRing;
}  // namespace ui
}  // namespace mf

class CardNode;
class GameHeaderScore;
class GameHeaderRight;
class GameHeaderLeft;
class SettingBtn;
namespace solver {
class HintService;
}

// The play screen of one level: the view of its `Board`. The board decides every move and
// holds the score, the gold and the end; the screen asks it to act and animates the events it
// returns. The containers (table, deck, waste pile, sword row, undo log) lay out the card views
// as the player sees them, and follow the board once the animations have landed; the views
// are children of the layer. While any of the five animation counters is above zero the
// screen is busy: touches are refused, deck draws are ignored and undo does nothing.
//
// The layer's methods are spread over files by subject: GameLayer.cpp (set-up, deal, moves,
// score and end), GameLayerSword.cpp (swords and the hammer), GameLayerUndo.cpp (undo),
// GameLayerTools.cpp (remove, refresh, five more cards), GameLayerRules.cpp (the rules shown
// once: the guided first move and the panels of a level's new obstacles and swords).
class GameLayer : public mf::Layer {
public:
    using mf::Layer::init;
    static mf::Scene* scene(int levelIndex);
    static GameLayer* create(int levelIndex);
    bool init(int levelIndex);
    // The play screen of a daily deal: the same board and screen as a level's, dealt from the
    // day's layout and shuffle. Its end is kept as the day's, never as the level's.
    static mf::Scene* dailyScene(const daily::DailyDeal& deal);
    bool init(const daily::DailyDeal& deal);
    // A play screen that plays `replay` back at `speed` times the normal pace, through the
    // same moves and animations, taking no input and leaving the store as it is. The replay
    // must fit its level (`replay::check`).
    static mf::Scene* replayScene(const replay::Replay& replay, float speed);
    static GameLayer* createReplay(const replay::Replay& replay, float speed);
    bool initReplay(const replay::Replay& replay, float speed);
    ~GameLayer() override;
    const char* typeName() const override { return "GameLayer"; }
    // While the layer runs, the state dump carries its board under "game".
    void onEnter() override;
    void onExit() override;

    // --- geometry (plain: uses no state) --------------------------------------------------
    static bool inRect(const mf::Vec2& centre, int rotation, const mf::Vec2& point, float width,
                       float height, float reach);

    // --- set-up and deal --------------------------------------------------------------------
    // Sets the screen up for level `index` with the deal `makeDeal` gives (made after the music
    // is chosen, as the level's pool shuffle reseeds the shared generator) and the draw that
    // decides a planted sword.
    bool setUp(int index, const std::function<Board::Deal()>& makeDeal,
               const std::function<double()>& swordDraw);
    // Builds what setUp left for a later build step of the play screen's scene (the menus,
    // the deck and the first card on the pile); nothing when it left nothing.
    void finishSetUp();
    // The deal of level `index` from its file (or a replay's pool), beginning its record.
    Board::Deal levelDeal(int index);
    void showMenus();
    mf::Vec2 getDeckCardPosi(int index) const;
    void flyInCard(CardNode* card, float x, float y, float rotation, int style);
    void gameStart();

    // --- touches and moves ------------------------------------------------------------------
    bool onTouchBegan(mf::Touch* touch);
    void onTouchMoved(mf::Touch* touch);
    void onTouchEnded(mf::Touch* touch);
    void onTouchCancelled(mf::Touch* touch);
    void onKeyReleased(int keyCode);
    // Arrows move the focus over the free cards, Enter or Space plays the focused card, D
    // draws, Z undoes, H asks for a hint.
    void onPlayKey(mf::KeyCode key);
    bool isFocusable(int id) const;
    // The free card nearest `from`, ahead in `direction` unless that is zero; -1 when none.
    int nearestFreeCard(const mf::Vec2& from, const mf::Vec2& direction) const;
    void setFocus(int id);
    // Keeps the ring on its card, or hands the focus on once the card is gone or covered.
    void followFocus();
    void clickCard(CardNode* card);
    bool isCovered(CardNode* card) const;
    void popDeckCard(bool first);
    // The flight of a deck card to the waste pile (`first`: the one the deal opens it with).
    void popFromDeck(CardNode* card, bool first);
    void popBackCard(CardNode* card, int unused, const mf::Vec2& target);
    // True while any of the five animation counters is above zero (logs the state line).
    bool isBusy() const;
    // Shows what the board did, in order. The smash of a found hammer waits for its flight.
    void showEvents(const Board::Events& events);
    void showUndoEvent(const Board::Event& event);
    // A view for a board card (logged and nullptr when it cannot be made), and its removal.
    CardNode* makeView(Board::CardRef card);
    void dropView(Board::CardRef card);
    // The flight of a played card to the waste pile, with its undo entry.
    void flyToWaste(CardNode* card);
    void joinLog(CardNode* card);

    // --- score, gold and the end ------------------------------------------------------------
    void startScoreFlight(const mf::Vec2& from, int amount);
    void startGoldFlight(const mf::Vec2& from);
    void addScoreCallback(int amount);
    void addGoldCallback();
    void gameSucess();
    void update(float dt) override;
    // Shows the board's deck count on the deck (hidden when the deck is empty).
    void showDeckCount();
    // Ends the level as it stands (when it has not ended yet) and shows the result screen.
    void ShowGameScore();
    // The board's score and gold, with what is still on its way to the header.
    int GetScore() const { return board.score(); }
    int GetGold() const { return board.gold(); }

    // --- swords and the hammer --------------------------------------------------------------
    void initSword();
    int getSwordIdx(int number) const;
    void findSword(CardNode* card);
    void flySwordOver(mf::Node* node);
    void removeSwordCard(CardNode* card);
    void moveSwordCard(mf::Node* node);
    void moveSwordCardOver(mf::Node* node);
    // The hammer's flight; `smash` (the board's events of the smash) is shown when it ends.
    void findHammer(CardNode* card, Board::Events smash);
    void smashRock(mf::Node* node, const Board::Events& smash);
    // The sword branch of the touch handlers: select at touch start, slide along the row,
    // use at touch end.
    bool selectSwordAt(const mf::Vec2& point);
    void slideSword(const mf::Vec2& point);
    void useSelectedSword();
    // Sword slot `i` of the layout configuration (clamped to the 13 slots).
    static mf::Vec2 swordSlotPosition(int i);
    static float swordSlotRotation(int i);

    // --- accessibility ----------------------------------------------------------------------
    // The deck and waste positions for the chosen hand.
    void placeDeckAndWaste();
    // A point of the right-handed layout on the side of the chosen hand.
    static mf::Vec2 mirrored(const mf::Vec2& p);
    // Follows a change of the choices: cards drawn anew, the hand side once the board is quiet.
    void onAccessChanged();
    void moveToHands();
    // The free, face-up table card under `at` when it can be played now, or nullptr.
    CardNode* playableUnder(const mf::Vec2& at) const;
    // Lights up the playable card under the mouse ("Show playable cards").
    void showHover();
    mf::Sprite* getHoverGlow() const { return hoverGlow; }

    // --- undo -------------------------------------------------------------------------------
    void undo();
    void clearLog();
    void showUndoHint();
    void clearUndoHint();

    // --- the rules shown once ---------------------------------------------------------------
    // At the start of play: on the first level the guided first move, then the panel of each
    // obstacle this level is the first to have, and of the swords when one was planted, each
    // one the player has not been shown. Nothing of it takes a touch or changes the board.
    void startRules();
    // Shows the next queued panel under the header (it stays until the next move).
    void showNextRule();
    // The guide: 1 points at a playable card, 2 at the deck, 0 when it is not shown.
    void showGuideStep(int step);
    // After each play (`drew` false) or draw: the guide moves on from 1 to 2 after a play and
    // ends after a draw (from 1 too: drawing first is a first move as well); a panel on show
    // goes and the next one comes.
    void rulesAfterMove(bool drew);
    int getGuideStep() const { return guideStep; }
    // The panels still to show, first first, and the one on show (nullptr when none).
    const std::vector<RuleTopic>& getPendingRules() const { return pendingRules; }
    mf::Node* getRulePanel() const { return rulePanel; }
    mf::Node* getGuide() const { return guide; }

    // --- pause and restart ------------------------------------------------------------------
    // The pause panel (Escape or the back key): resume, restart the level, or the map, which
    // asks first while the level is still going. Everything on the screen stands still while
    // it is shown; leaving the panel in any way resumes.
    void openPause();
    void showPauseChoices(bool leaving);
    void closePause();
    // Goes to the map, asking first (in the pause panel) while the level is still going.
    void askToLeave();
    void resumeFromPause();
    void leaveToMap();
    // Deals the level again as the prepare dialog's PLAY does: a new screen, a new shuffle.
    void restartLevel();
    bool isPaused() const { return paused; }
    mf::Node* getPausePanel() const { return pausePanel; }

    // --- hints (GameLayerHint.cpp) ----------------------------------------------------------
    // The hint button and the H key: the solver, on a thread of its own, names the move that
    // keeps the best end still reachable, and the screen shows it as a glow on the card or on
    // the deck. When no star can be won any more, a panel says so and offers to undo back to
    // the last point from which one could.
    void makeHintButton();
    void askHint();
    // Hands the answer over once it is ready (every frame; a run with the clock pinned waits
    // for it, so that the same script gives the same frames).
    void pollHint();
    void showHint(const solver::Hint& hint);
    void clearHintGlow();
    // Every change of the board: the glow goes, and a question about the old board is dropped.
    void onBoardChanged();
    void openDeadDeal();
    void showRescue(const solver::Rescue& rescue);
    void closeDeadDeal();
    // Undoes `steps` moves, one after the other as each lands.
    void undoSteps(int steps);
    void writeHintState(mf::StateDump::Writer& w) const;
    int getHintsUsed() const { return hintsUsed; }
    mf::ui::Button* getHintButton() const { return hintButton; }

    // --- statistics -------------------------------------------------------------------------
    // Counts an event shown into the run's tally; the run's first move records the game.
    void tallyEvent(const Board::Event& event);
    // Records the run's end once: `ended` at the level's end, false when the player leaves.
    void recordRunEnd(bool ended);
    // The hints asked for in this run.
    int runHintsUsed() const;
    const RunTally& getTally() const { return tally; }
    // --- tools ------------------------------------------------------------------------------
    void DeleteCard();
    void clearDelStatus();
    void RefreshCards();
    void refreshCards();
    void Add5MoreCard();
    void flyIn5MoreBatEnd();
    bool isRemoveMode() const;
    // The "END" button's dialog: five more cards, or the end of the level.
    void openMoreCard();

    // --- replays (GameLayerReplay.cpp) -------------------------------------------------------
    // Every input that changed the board is recorded, with the deal, and kept in the replay
    // folder when the level ends or the screen is left.
    // The deal's record is begun by `levelDeal`; this adds what the dealt board tells.
    void startRecording(const std::vector<CardInfo>& table);
    void record(replay::StepKind kind, const Board::Events& events, int64_t a = 0, int64_t b = 0);
    void saveRecording();
    // Plays the next recorded step once the screen is idle; ends the playback after the last.
    void advancePlayback(float dt);
    bool playStep(const replay::Step& step);
    void endPlayback(const std::string& failure);
    // True while the refresh tool's flight runs (its shuffle comes in the middle of it).
    bool isRefreshing() const;
    bool isReplaying() const { return playback != nullptr; }
    bool isPlaybackDone() const { return playbackDone; }
    const replay::Replay& getRecording() const { return recording; }

    // --- read by other screens, tests and the state dump ------------------------------------
    const Board& getBoard() const { return board; }
    // The view of a board card (nullptr when it has none) and the board card of a view.
    CardNode* viewOf(Board::CardRef card) const;
    Board::CardRef refOf(const CardNode* card) const;
    // Gives a card another face on the board and on the screen (for staging a test position).
    void stageFace(CardNode* card, CardSuit suit, int number);
    int getLevelIndex() const { return levelIndex; }
    // The daily deal shown, if it is one.
    const std::optional<daily::DailyPlay>& getDaily() const { return dailyPlay; }
    int getFloatCardCount() const { return int(floatCards.size()); }
    const std::map<int, CardNode*>& getFloatCards() const { return floatCards; }
    const std::deque<CardNode*>& getDeckCards() const { return deckCards; }
    const std::deque<CardNode*>& getWasteCards() const { return wasteCards; }
    const std::vector<CardNode*>& getSwordRow() const { return swordRow; }
    const std::deque<std::vector<CardNode*>>& getUndoLog() const { return undoLog; }
    mf::Vec2 getDeckPos() const { return deckPos; }
    mf::Vec2 getWastePos() const { return wastePos; }
    mf::ui::Button* getEndButton() const { return endButton; }
    GameHeaderLeft* getToolHeader() const { return toolHeader; }
    // Writes the board state as one JSON object (the script driver's state dump).
    std::string dumpState() const;
    void writeState(mf::StateDump::Writer& w) const;
    // Whether the result screen has been asked for.
    bool isResultShown() const { return resultShown; }
    // The table card the keys act on, -1 before a focus key was pressed or when none is free.
    int getFocusId() const { return focusId; }

    // --- the board and its views ------------------------------------------------------------
    Board board;
    std::vector<CardNode*> views;  // by board card
    std::unordered_map<const CardNode*, Board::CardRef> refs;
    std::deque<CardNode*> deckCards;
    std::deque<CardNode*> wasteCards;
    std::map<int, CardNode*> floatCards;
    std::vector<CardNode*> swordRow;
    CardNode* touchedCard = nullptr;
    int focusId = -1;  // the table card the keys act on
    mf::ui::FocusRing* focusRing = nullptr;
    CardNode* selectedSword = nullptr;
    std::deque<std::vector<CardNode*>> undoLog;
    mf::Sprite* background = nullptr;
    mf::Node* undoHint = nullptr;
    float lightningTimer = 0;
    bool lightningFetched = false;  // the strike's pictures are asked for
    mf::Size deckPictureSize;
    mf::Vec2 deckPos;
    mf::Vec2 wastePos;
    int levelIndex = 0;
    bool setUpLeft = false;  // the rest of setUp waits for finishSetUp
    void setUpRest();
    std::optional<daily::DailyPlay> dailyPlay;
    GameHeaderScore* scoreHeader = nullptr;
    GameHeaderRight* goldHeader = nullptr;
    GameHeaderLeft* toolHeader = nullptr;
    SettingBtn* settingButton = nullptr;
    mf::ui::Button* endButton = nullptr;
    int movingCards = 0;
    int movingSwords = 0;
    int poppingCards = 0;
    int flyingBats = 0;
    int hammers = 0;
    int flyingScores = 0;
    int flyingGold = 0;
    mf::ui::ImageView* leftDeckPicture = nullptr;
    mf::ui::ImageView* rightDeckPicture = nullptr;
    mf::EventListenerTouchOneByOne* touchListener = nullptr;
    bool resultShown = false;
    std::vector<RuleTopic> pendingRules;
    mf::Node* rulePanel = nullptr;  // the panel on show
    bool guideWanted = false;       // the guide comes before the panels
    int guideStep = 0;
    mf::Node* guide = nullptr;  // the pointer and its line
    bool paused = false;
    mf::Node* pausePanel = nullptr;  // the modal layer of the pause panel (in the scene)
    mf::Label* deckCountLabel = nullptr;
    int shownDeckCount = -1;
    replay::Replay recording;
    bool recordingSaved = false;
    std::shared_ptr<const replay::Replay> playback;  // set while a replay is played back
    size_t playbackStep = 0;
    float playbackSpeed = 1;
    float playbackWait = 0;  // seconds until the next step may be played
    bool playbackDone = false;
    int64_t refreshSeed = -1;  // the seed the next refresh shuffles with (-1: the clock)
    // Hints: the worker, the hints asked for in this run, the last answer shown and its glow,
    // the dead-deal panel (a modal layer in the scene) and the undo steps it still has to take.
    std::unique_ptr<solver::HintService> hints;
    int hintsUsed = 0;
    bool hintShown = false;
    solver::Hint lastHint;
    mf::ui::Button* hintButton = nullptr;
    mf::Node* hintGlow = nullptr;
    mf::Node* deadDealPanel = nullptr;
    int undoStepsLeft = 0;
    RunTally tally;
    mf::Sprite* hoverGlow = nullptr;
    bool leftHanded = false;    // the hand the deck and waste pile are laid out for
    bool handsPending = false;  // the hand changed; the layout follows once the board is quiet
    mf::Connection accessConnection;
};
