#pragma once

#include <string>
#include <vector>

#include "model/CardInfo.h"

// The loader of one level file, "level/level_a_<number>.json": the float cards the play screen
// deals onto the table and the deck cards, both in file order. Constructing it shuffles the
// pool and parses the file at once; a broken file leaves both lists empty.
class CLevel {
public:
    explicit CLevel(int levelNumber);

    // Parses the file of `levelNumber` into the lists; the result is 0 when the file was read
    // and 1 when it was not (callers need not look).
    int ParseLevelData();
    void addFloatCard(CardInfo& card);

    // The most table cards a level deals; the entries after them are left out (logged). Real
    // levels have at most a few dozen, and covering is worked out for every pair of cards, so a
    // file with thousands would stall the deal.
    static constexpr int kMaxTableCards = 200;
    // Table coordinates beyond this distance from the origin, either way, are refused: they
    // lie far off the screen, and near the integer limits the table position overflows.
    static constexpr int kMaxCoordinate = 100000;

    // The asset name of a level's file.
    static std::string fileName(int levelNumber);

    int levelNumber;
    std::vector<CardInfo> deckList;
    std::vector<CardInfo> floatList;
};
