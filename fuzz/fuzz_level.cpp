// A level file: read, laid out on the table and covered, as the play screen deals it.
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "model/Level.h"
#include "play/Rules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    mf::fuzz::setUp();
    mf::fuzz::writeAsset(CLevel::fileName(1), data, size);
    CLevel level(1);
    std::vector<CardInfo> cards = level.floatList;
    std::vector<mf::Vec2> positions;
    for (const CardInfo& c : cards) {
        positions.push_back(rules::tablePosition(c.x, c.y, mf::Size(1136, 640)));
    }
    rules::computeCovering(cards, positions, nullptr);
    return 0;
}
