#pragma once

#include <cstdint>
#include <map>
#include <string>

// What one level has seen over all its games.
struct LevelStats {
    int32_t plays = 0;
    int32_t wins = 0;
    int32_t bestScore = 0;
    int32_t bestStars = 0;
    int32_t fewestLeft = -1;  // the fewest cards left at an end; -1 before the level first ended
    int32_t hints = 0;
    bool operator==(const LevelStats&) const = default;
};

// How one game ended, as the statistics take it.
struct GameEnd {
    int level = 0;
    bool ended = false;  // false: the player left before the end (a give-up)
    int score = 0;
    int stars = 0;  // 1 to 3 for a win
    int cardsLeft = 0;
    int cardsPlayed = 0;
    int combos = 0;
    int bestCombo = 0;
    int hints = 0;
};

// The player's statistics: per level and over all games. A game counts from its first move;
// it is a win when it ends with at least one star, and a loss or a give-up breaks the streak.
// A game cut off by the end of the process counts as played and leaves the streak as it was.
//
// Stored as one JSON object (docs/state.md): the overall counters as integer members, and
// "levels", an object from the level's 0-based index (as text) to its counters. Reading is
// forgiving: a member that is missing, not an integer or out of range is logged and reads as
// its start value, and everything else that is good is kept.
class Statistics {
public:
    static constexpr int kLevels = 900;

    // From the stored text; empty text is a fresh start. `usable()` is false when the text was
    // not a JSON object at all (nothing of it could be kept).
    explicit Statistics(const std::string& text = "");

    void gameStarted(int level);
    void gameEnded(const GameEnd& end);
    void addGoldEarned(int n);
    void addGoldSpent(int n);

    // The compact JSON text (integers only, so it can always be written).
    std::string text() const;
    bool usable() const { return _usable; }

    // The level's counters (all at their start values for a level never played).
    LevelStats level(int level) const;
    const std::map<int, LevelStats>& levels() const { return _levels; }
    // Wins in percent of games, 0 before the first game.
    int winRate() const;

    int32_t games = 0;
    int32_t wins = 0;
    int32_t streak = 0;
    int32_t bestStreak = 0;
    int32_t goldEarned = 0;
    int32_t goldSpent = 0;
    int32_t cardsPlayed = 0;
    int32_t combos = 0;
    int32_t bestCombo = 0;

private:
    std::map<int, LevelStats> _levels;
    bool _usable = true;
};
