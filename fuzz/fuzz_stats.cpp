// The stored statistics: read, a game added, written back, and read again to the same values.
#include <cstdlib>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "progress/Statistics.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    mf::fuzz::setUp();
    Statistics stats(mf::fuzz::text(data, size));
    stats.winRate();
    stats.gameStarted(4);
    GameEnd end;
    end.level = 4;
    end.ended = true;
    end.stars = 2;
    end.score = 900;
    end.cardsLeft = 1;
    stats.gameEnded(end);
    stats.addGoldEarned(7);
    const std::string text = stats.text();
    const Statistics again(text);
    if (!again.usable() || again.text() != text) {
        std::abort();  // what was written must read back the same
    }
    return 0;
}
