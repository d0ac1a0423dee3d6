#include "solver/Script.h"

#include <cstdio>

#include "board/Rules.h"

namespace solver {

namespace {

// The design size of a 16:9 frame, and the deck's place on it.
const mf::Size kDesign(1136, 640);
const mf::Vec2 kDeck(kDesign.width / 2 - 134, 74);

// Seconds to wait: the deal flying in; a play (its flight takes at most about 1.1 s, a found
// hammer shows for 0.7 s before the cards under it turn for 0.5 s); a draw (0.5 s).
constexpr double kStartWait = 1.5;
constexpr double kPlayWait = 1.6;
constexpr double kDrawWait = 0.7;
// At the end: the perfect banner and every bonus card's flight (0.3 s apart, 2 s each).
constexpr double kEndWait = 3.0;
constexpr double kBonusWait = 0.3;

}  // namespace

std::string scriptFor(const Deal& deal, const std::vector<int>& moves, int levelIndex,
                      const std::string& statePath) {
    std::string s = "# " + std::to_string(moves.size()) + " moves on level " +
                    std::to_string(levelIndex) + " (a 16:9 frame)\n";
    char line[96];
    std::snprintf(line, sizeof line, "wait %.1f\n", kStartWait);
    s += line;
    int draws = 1;  // the first deck card is laid at the start
    for (const int m : moves) {
        mf::Vec2 at = kDeck;
        double wait = kDrawWait;
        if (m != 0) {
            for (const CardInfo& c : deal.table) {
                if (c.id == m) {
                    at = rules::tablePosition(c.x, c.y, kDesign);
                }
            }
            wait = kPlayWait;
        } else {
            ++draws;
        }
        std::snprintf(line, sizeof line, "tap %.0f %.0f\nwait %.1f\n", double(at.x), double(at.y),
                      wait);
        s += line;
    }
    const int deckLeft = int(deal.deck.size()) - draws;
    std::snprintf(line, sizeof line, "wait %.1f\n",
                  kEndWait + kBonusWait * (deckLeft > 0 ? deckLeft : 0));
    s += line;
    if (!statePath.empty()) {
        s += "state " + statePath + "\n";
    }
    return s;
}

}  // namespace solver
