#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/Board.h"
#include "model/CardInfo.h"

class CCardInfoManager;

// A replay: what a level was dealt from and every input that changed its board, so that the
// same game can be played again on any machine. The deal is fixed by the level (and a hash of
// its file, so that a changed level is noticed), the clock second that seeded the pool's
// shuffle, and the swords the player held; the planted sword is kept to check the deal
// against. Every random draw made during play (a refresh's seed, the faces of the five more
// cards) is kept with the step that made it, so nothing depends on the clock or on how many
// frames the animations took.
namespace replay {

// The version written; a reader refuses any other.
constexpr int kVersion = 1;
// Limits of what a reader accepts: far above any real game, low enough that a hostile file
// cannot make the game hold or replay millions of steps.
constexpr size_t kMaxSteps = 20000;
constexpr size_t kMaxFileBytes = 1 << 20;
// What a headless run exits with when its replay does not fit the level.
constexpr int kUnfitExitCode = 4;

struct Step {
    enum class Kind : uint8_t {
        Play,      // a table card played: `a` is its level id
        Draw,      // the deck's top card drawn
        Undo,      // the newest move taken back
        Sword,     // the sword in slot `a` of the row played
        Remove,    // the remove tool armed
        Cancel,    // the remove tool put away unused
        Refresh,   // the refresh tool: `a` is the seed of its shuffle
        FiveMore,  // five more cards asked for
        Bat,       // one of the five more cards arrived: `a`, `b` its two draws (31-bit integers)
        GiveUp,    // the level ended with the table as it is
    };
    Kind kind = Kind::Draw;
    int64_t a = 0;
    int64_t b = 0;
    bool operator==(const Step&) const = default;
};

using StepKind = Step::Kind;

struct Replay {
    int levelIndex = 0;
    std::string levelHash;  // of the level file's bytes, see `hashLevel`
    int64_t clockSeed = 0;  // the clock second the pool was shuffled with
    std::vector<int> heldSwords;
    // The pool the level's cards were taken from, as `poolCodes` gives it: the shuffle goes on
    // from the order earlier levels left, so the clock second alone does not fix it.
    std::vector<int> pool;
    int swordCard = 0;  // the level id of the planted sword card, 0 when none was planted
    std::vector<Step> steps;
    bool ended = false;    // the level reached its end (the result screen)
    Board::Result result;  // the board's result after the last step
};

// The hash a replay keeps of its level file: FNV-1a over 64 bits, as 16 hex digits.
std::string hashLevel(const std::string& fileText);

// A step's two random draws from a fraction in [0, 1) of the shared generator, and back; the
// integer form is exact.
int64_t drawToInt(double fraction);
double intToDraw(int64_t value);

// The replay as its JSON text (see docs/formats.md), and back. `read` refuses, with the
// reason in `error`, anything that is not a whole replay of this version: a torn or edited file
// is never half read.
std::string write(const Replay& replay);
bool read(const std::string& text, Replay& out, std::string& error);

// The pool's order as codes 0 to 51 (suit x 13 + number - 1), and back into `pool`; false when
// the codes are not the 52 cards.
std::vector<int> poolCodes(const CCardInfoManager& pool);
bool poolFrom(const std::vector<int>& codes, CCardInfoManager& pool);
// The draw the deal takes for the sword's chance: the first after the shuffle at `clockSeed`.
double swordDraw(int64_t clockSeed);

// A step in words, for log lines ("play card 12", "draw", ...).
std::string describe(const Step& step);

// Deals the replay's level from `level` (the level file's text) as the play screen does at the
// clock second of the replay, with its held swords; `planted` gets the level id of the sword
// the deal planted (0 when none).
Board deal(const Replay& replay, const std::string& level, const mf::Size& winSize,
           int* planted = nullptr);
// Applies one step to `board`; false when the board refuses it (it changes nothing then).
bool apply(Board& board, const Step& step);
// The level id of the sword the deal planted (0 when none).
int plantedSword(const Board& board, const std::vector<CardInfo>& table);

// Whether the replay fits the level whose file holds `level`: the same file, the same deal,
// every step allowed, and the recorded result at the end. "" when it fits, else the reason.
std::string check(const Replay& replay, const std::string& level, const mf::Size& winSize);

}  // namespace replay
