#pragma once

#include <functional>
#include <map>
#include <set>
#include <vector>

#include "engine/base/Types.h"
#include "model/CardInfo.h"

// The rules of play as plain functions over card records: no scene, clock, animation or
// random draw inside (draws are passed in). The play screen decides every move with these, so
// a solver that calls them agrees with it move for move.
namespace rules {

// Which locked props are released on the board.
struct Releases {
    bool rocks = false;
    bool snow = false;
    bool redSnow = false;
};

// --- matching and locks -------------------------------------------------------------------
// A card matches the waste pile's top when their numbers are neighbours; 1 and 13 are
// neighbours both ways. Suits never matter.
bool matches(int number, int topNumber);
// Rocks while the hammer is on the table, snow while ice is, red snow while rice is.
bool isLockedProp(PropCardType prop, const Releases& released);
// A card is covered when its prop is locked or when a card lying on it is still on the table.
bool isCovered(const CardInfo& card, const Releases& released,
               const std::function<bool(int id)>& onTable);
template <class Table>
bool isCovered(const CardInfo& card, const Releases& released, const Table& table) {
    const std::function<bool(int)> onTable = [&table](int id) { return table.count(id) != 0; };
    return isCovered(card, released, onTable);
}
// The prop whose last card leaving the table releases `locked` (ice for snow, rice for red
// snow); PropNone for any other.
PropCardType releaserOf(PropCardType locked);

// --- the deal -----------------------------------------------------------------------------
// Where a level file's coordinates lie on a screen of `winSize` (y grows upward on screen and
// downward in the file).
mf::Vec2 tablePosition(int x, int y, const mf::Size& winSize);
// Works out who lies on whom: each card, in file order, lies on every earlier card it
// overlaps. Fills `coveredBy` and `belowCount` of `cards` (given in file order with their
// screen positions in `positions`); `onCollision(lowerId, upperId)` hears of every overlap.
void computeCovering(std::vector<CardInfo>& cards, const std::vector<mf::Vec2>& positions,
                     const std::function<void(int lowerId, int upperId)>& onCollision = {});
// Whether a level may get a sword card at all (the second and third levels never do); when
// it may, the draw decides: `plantsSword(fraction)`.
bool levelMayGetSword(int levelIndex);
bool plantsSword(double fraction);
// The face of every card at the deal and the planted sword. `cards` in ascending id. A
// hammer or sword card is face up; a locked prop or a card lying under another is face down,
// except that when `mayPlant`, the first such card with no prop whose number no held sword
// carries becomes a sword card (suit SuitSword, face up). Sets `faceUp` (and the planted
// card's suit and prop); answers the planted card's id, or 0.
int dealFaces(std::vector<CardInfo*>& cards, bool mayPlant, const std::set<int>& heldSwords);
// The fly-in style of the deal from its draw: 0, 1 or 2.
int flyInStyle(double fraction);
// The start point of a card flying in to (x, y) on a `winSize` screen, by style and the
// card's own draw `p`. Styles other than 0 to 2 give `target` unchanged.
mf::Vec2 flyInStart(int style, double p, const mf::Vec2& target, const mf::Size& winSize);
// The background track of a level from its draw.
int musicTrack(int levelIndex, double fraction);
// The same, taking the draw only when the level's track is not fixed (the x99 levels always
// play the fourth track).
int musicTrack(int levelIndex, const std::function<double()>& draw);

// --- the deck -----------------------------------------------------------------------------
// Deck fan position `index` for a deck at `deckPos` whose left picture is `pictureWidth`
// wide: gaps of 16, 14, ... 2 and then 0.
mf::Vec2 deckFanPosition(const mf::Vec2& deckPos, float pictureWidth, int index);

// --- combos, score and gold ---------------------------------------------------------------
// Score of a play by the combo count after its increment: 100, 110, ... 150 from the sixth on.
int scoreForCombo(int comboCount);
// The combo number shown (from the fifth play on), 0 when none is shown.
int comboNumber(int comboCount);
// The combo sound level, 1 to 5, or 0 when none plays.
int comboSoundLevel(int comboCount);
// Whether a combo of this count ends with the combo-end sound.
bool comboEndSounds(int comboCount);
// A played card earns a coin when it lay on no other card and is not an ivy copy.
bool earnsGold(const CardInfo& card);
// The bonus for each card left in the deck when the table is cleared.
constexpr int kDeckBonus = 100;

// --- the level end ------------------------------------------------------------------------
// A level ends with fewer than three table cards left as a win of 3 - cardsLeft stars; with
// three or more left it is lost (0 stars).
bool isWin(int cardsLeft);
int starsFor(int cardsLeft);

// --- swords -------------------------------------------------------------------------------
// Where a sword of `number` belongs in a row of ascending `numbers`, or -1 when the row holds
// one already.
int getSwordIdx(const std::vector<int>& numbers, int number);

// --- the card flight to the waste pile ----------------------------------------------------
struct Hop {
    float tilt = 0;      // degrees of the 3D turn on each half
    float halfTime = 0;  // seconds of each half
};
// The flight from `from` to the waste pile at `to`.
Hop hopToWaste(const mf::Vec2& from, const mf::Vec2& to);

// --- five more cards ----------------------------------------------------------------------
// The number of the last card brought by the bats: one above the first free table card's
// (13 followed by 1), or `randomNumber` when no table card is free. `firstFree` may be null.
int lastBatNumber(const CardInfo* firstFree, int randomNumber);

}  // namespace rules
