// The play screen's part in the statistics.
#include "play/GameLayer.h"
#include "ui/Services.h"

void GameLayer::tallyEvent(const Board::Event& event) {
    if (tally.see(event, board)) {
        store()->RecordGameStart(levelIndex);
    }
}

void GameLayer::recordRunEnd(bool ended) {
    if (!tally.started() || tally.finished()) {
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
