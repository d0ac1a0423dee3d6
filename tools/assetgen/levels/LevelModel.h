#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/base/Types.h"

// The level files as the generator sees them: the cards of a level in laying order, the deck,
// the places on the play screen where cards may lie, and the checks every generated level must
// pass (range, placement, obstacle pairing and whether every card can be cleared).
namespace assetgen::levels {

constexpr int kLevelCount = 900;
constexpr int kMinCards = 20;
constexpr int kMaxCards = 60;
constexpr int kMinDeck = 15;
constexpr int kMaxDeck = 30;

// Special card ids and prop codes of the level file.
constexpr int kHammerId = 105;
constexpr int kPropNone = 0;
constexpr int kPropIvy = 22;
constexpr int kPropSnow = 31;
constexpr int kPropRocks = 32;
constexpr int kPropRice = 33;
constexpr int kPropIce = 41;
constexpr int kPropHammer = 42;
constexpr int kPropRedSnow = 43;

// One "cards" entry: level coordinates (y grows downward), clockwise rotation in whole degrees,
// the pool position (1 to 52) or the hammer id, and the prop code.
struct LevelCard {
    int x = 0;
    int y = 0;
    int r = 0;
    int id = 1;
    int prop = kPropNone;
    bool operator==(const LevelCard&) const = default;
};

struct Level {
    std::vector<LevelCard> cards;
    std::vector<int> deck;
    bool operator==(const Level&) const = default;
};

// The level file's JSON text (compact).
std::string toJson(const Level& level);
// Reads a level file's text; nullopt (with `error` set) when it is not a level file.
std::optional<Level> parseLevel(const std::string& text, std::string* error);

// File name of level number `number` (1 to 900) inside the asset pack.
std::string levelFileName(int number);

// Half the extent of a card on the table including its largest obstacle overlay (the 96 x 140
// ice and rice strips at the card's scale of 0.9), used to keep cards clear of the furniture.
constexpr float kOverlayHalfWidth = 44.0f;
constexpr float kOverlayHalfHeight = 67.0f;

struct Box {
    float minX, minY, maxX, maxY;
    bool intersects(const Box& o) const {
        return minX < o.maxX && o.minX < maxX && minY < o.maxY && o.minY < maxY;
    }
    bool inside(const Box& o) const {
        return minX >= o.minX && maxX <= o.maxX && minY >= o.minY && maxY <= o.maxY;
    }
};

// The screen of one design size: where cards may lie and the furniture they must stay clear of,
// in screen coordinates (origin bottom left, y up).
struct Screen {
    float width, height;
    Box playArea;                // the screen less its edges and the header
    std::vector<Box> furniture;  // settings button, deck with its fan, waste pile, sword fan
    std::vector<std::string> furnitureNames;
};

// The four design sizes.
const std::vector<Screen>& screens();

// The screen point of level point (x, y) on a screen of the given size.
mf::Vec2 toScreen(int x, int y, float width, float height);

// The axis-aligned box that a card (with its overlay) covers on that screen.
Box cardBox(const LevelCard& card, float width, float height);

// The covering of the deal: for card i, the indexes of the later cards that lie on it.
std::vector<std::vector<int>> coveredBy(const Level& level);

// Whether every card can be cleared when any free card may be played: plays free cards in
// turn, releasing snow when the last ice card has gone, red snow with the last rice card, and
// rocks with the hammer card. Answers the number of cards that can never be cleared.
int stuckCards(const Level& level);

// Every rule a generated level must keep; an empty list when the level is good.
std::vector<std::string> checkLevel(const Level& level);

}  // namespace assetgen::levels
