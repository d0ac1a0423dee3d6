#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/CardInfo.h"

// A deal: everything that decides a level once it is laid out. The table cards come in
// ascending id (file order) with their covering worked out and their faces set as at the deal
// (a planted sword card already turned into one); the deck comes in draw order, its first card
// being the one laid on the waste pile when the level starts.
namespace solver {

// The most cards a deal may hold: more than any level has, and what the solver's state keeps.
constexpr unsigned kMaxTableCards = 256;
constexpr unsigned kMaxDeckCards = 255;

struct Deal {
    std::vector<CardInfo> table;
    std::vector<CardInfo> deck;
    int plantedSword = 0;  // the id of the table card made a sword card at the deal, or 0
    // The combo the first play continues: 0 at a deal, more for a position taken from a game
    // under way (it is not part of the deal file).
    int combo = 0;
};

// Deals of one level file, ready to be made for any clock: the file is read and its covering
// worked out once, and every deal then costs one shuffle and one parse. A dealer may be used
// by several threads at once.
class LevelDealer {
public:
    // `levelIndex` is 0-based; `text` is the level file's contents.
    LevelDealer(int levelIndex, std::string text);

    // The deal the play screen makes with the clock pinned to `clock` seconds (the pool
    // shuffle and the sword draw are seeded from it) and no sword held.
    Deal deal(long long clock) const;

    int levelIndex() const { return index_; }
    // Whether the file gave any card at all.
    bool readable() const { return readable_; }

private:
    int index_;
    std::string text_;
    bool readable_ = false;
    // The covering of the table cards by their place in file order: it depends on the
    // places and turns of the cards alone, never on the shuffle.
    std::vector<CardInfo> covering_;
};

// Works out the covering and the faces of `table` (given in file order with ids, places and
// turns), as the play screen does at the deal, planting no sword.
void layOut(std::vector<CardInfo>& table);

// The deal file: a small JSON document of ours (docs/deal.md). Parsing answers nullopt with
// the reason in `error` when the text is not a deal.
std::string toJson(const Deal& deal);
std::optional<Deal> parseDeal(const std::string& text, std::string* error);

}  // namespace solver
