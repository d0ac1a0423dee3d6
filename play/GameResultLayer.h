#pragma once

#include <functional>
#include <optional>

#include "board/Board.h"
#include "daily/DailyDeal.h"
#include "engine/scene/Scene.h"

namespace mf {
class Sprite;
class EventListenerTouchOneByOne;
namespace ui {
class Button;
class ImageView;
class Text;
class TextAtlas;
}  // namespace ui
}  // namespace mf

// The window shown over the play screen when a level ends, from the level's result. Fewer than
// 3 cards left on the table is a win with 3 − cards left stars: the win is recorded in the store at
// once, and the gold collected in the level is counted into the player's gold one coin per tick (at
// most one a frame) once the window is in place. Three or more is a loss, which stores nothing. The
// end button goes on ("NEXT": the next level, or the map after the last level or before a level
// that must be bought) or plays the level again ("RETRY"); the cancel button goes to the map.
// Leaving stops the count-up: coins not yet counted are not added. A tap on the window during
// the count-up adds the coins still to count at once.
class GameResultLayer : public mf::Layer {
public:
    static constexpr float kTick = 0.2f;  // seconds per coin
    static constexpr int kLastLevel = 899;

    using Result = Board::Result;
    // With `daily`, the end of that day's deal: a win is kept as the day's first win (a later
    // one changes nothing) and no level record is touched; "NEXT" goes to the map and "RETRY"
    // deals the day again.
    static GameResultLayer* create(const Result& result,
                                   const std::optional<daily::DailyPlay>& daily = std::nullopt);
    using mf::Layer::init;
    bool init(const Result& result, const std::optional<daily::DailyPlay>& daily);

    void showScore();
    // The flourish rising over a win or loss by 1, 2 or 3 cards; nullptr for any other count.
    static mf::Sprite* GetCardLeftSprite(int cardsLeft);
    void WindowIn();
    void showStar();
    // The gold count-up.
    void update(float dt) override;
    // Adds every coin still to count and shows the end button (a tap during the count-up).
    void finishCountUp();
    bool isCounting() const { return counting; }
    void menuNext();

    void onEnter() override;
    void onExit() override;
    const char* typeName() const override { return "GameResultLayer"; }

    // --- read by tests and the state dump ---------------------------------------------------
    int getStars() const { return stars; }
    int getGoldLeft() const { return goldLeft; }
    mf::ui::Button* getEndButton() const { return endButton; }
    mf::ui::Button* getCancelButton() const { return cancelButton; }
    mf::Node* getRoot() const { return root; }

private:
    // Replaces the running scene with the one `makeScene` builds, once: a second tap in the
    // same frame builds nothing and changes nothing.
    // Ends the count-up; the end button shows unless the window is leaving.
    void stopCountUp();
    void leaveTo(const std::function<mf::Scene*()>& makeScene);

    mf::Node* root = nullptr;
    Result result;
    int stars = 0;
    mf::ui::Button* endButton = nullptr;
    int goldLeft = 0;
    float tickTimer = 0;
    mf::ui::Button* cancelButton = nullptr;
    int levelIndex = 0;
    std::optional<daily::DailyPlay> dailyPlay;
    bool firstDailyWin = false;  // this finish was kept as the day's
    bool won = false;
    bool leaving = false;
    bool counting = false;  // the count-up runs
};
