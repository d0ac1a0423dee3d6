#pragma once

#include <string>
#include <vector>

#include "model/CardInfo.h"

class CCardInfoManager;

// The prop codes of the level files ("prop": 22 ivy, 31 snow, 32 rocks, 33 rice, 41 ice, 42 the
// hammer, 43 red snow) and back; an unknown code is no prop, and a prop with no code gives 0.
PropCardType propFromCode(int code);
int propCode(PropCardType prop);

// The loader of one level file, "level/level_a_<number>.json": the float cards the play screen
// deals onto the table and the deck cards, both in file order. Constructing it shuffles the
// pool and parses the file at once; a broken file leaves both lists empty.
class CLevel {
public:
    explicit CLevel(int levelNumber);
    // The level `levelNumber` read from `text` (its file's contents) with the cards of `pool`,
    // which is used as it is: no shuffle, no file access, and nothing shared is touched, so
    // that several threads may deal at once.
    CLevel(int levelNumber, const std::string& text, const CCardInfoManager& pool);

    // Parses the file of `levelNumber` into the lists; the result is 0 when the file was read
    // and 1 when it was not (callers need not look).
    int ParseLevelData();
    // The same from a file's text with the cards of `pool`; `file` names it in log lines.
    int ParseLevelText(const std::string& file, const std::string& text,
                       const CCardInfoManager& pool);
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
