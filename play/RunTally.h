#pragma once

#include "board/Board.h"
#include "progress/Statistics.h"

// What one run of a level adds to the statistics, gathered from the board's events as the
// play screen shows them: whether the first move has been made, the cards played (less those
// undone), the combos that reached a shown number and the longest one.
class RunTally {
public:
    // Takes one event, with the board as it stands after the operation that gave it. True when
    // the event is the run's first move.
    bool see(const Board::Event& event, const Board& board);
    // The run as it ends now: `ended` when the level ended, false when the player left first.
    GameEnd end(const Board& board, bool ended, int hints) const;

    bool started() const { return _started; }
    // Marks the end as recorded, so that a run is counted once.
    void finish() { _finished = true; }
    bool finished() const { return _finished; }

private:
    bool _started = false;
    bool _finished = false;
    bool _inCombo = false;
    int _cardsPlayed = 0;
    int _combos = 0;
    int _bestCombo = 0;
};
