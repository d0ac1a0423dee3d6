// The play screen's part in the statistics.
#include "play/GameLayer.h"
#include "ui/Services.h"

// A daily deal is kept as the day's alone ("daily"): it adds nothing to the statistics, whose
// counters belong to the levels.
void GameLayer::tallyEvent(const Board::Event& event) {
    if (tally.see(event, board) && !dailyPlay) {
        store()->RecordGameStart(levelIndex);
    }
}

void GameLayer::recordRunEnd(bool ended) {
    if (!tally.started() || tally.finished() || dailyPlay) {
        return;
    }
    tally.finish();
    GameEnd end = tally.end(board, ended, runHintsUsed());
    end.level = levelIndex;
    store()->RecordGameEnd(end);
}

int GameLayer::runHintsUsed() const {
    return hintsUsed;
}
