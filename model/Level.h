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

    // The asset name of a level's file.
    static std::string fileName(int levelNumber);

    int levelNumber;
    std::vector<CardInfo> deckList;
    std::vector<CardInfo> floatList;
};
