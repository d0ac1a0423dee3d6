/*
 * Turns a stream of board events into the figures of one run: see updates the counters event by
 * event and reports the first move once, and end joins them with the board's result without
 * changing the tally.
 */
#include "play/RunTally.h"

#include <algorithm>

bool RunTally::see(const Board::Event& event, const Board& board) {
    using T = Board::EventType;
    bool move = false;
    switch (event.type) {
        case T::CardPlayed:
        case T::SwordPlayed:
            _cardsPlayed += 1;
            _bestCombo = std::max(_bestCombo, board.comboCount());
            move = true;
            break;
        case T::CardReturned:
            // An undo takes the card off the count but is no move, and _bestCombo keeps its peak.
            _cardsPlayed = std::max(_cardsPlayed - 1, 0);
            break;
        case T::ComboShown:
            // A combo counts when it is first shown: showing 3, 4 and 5 in a row adds one. The
            // flag clears when the board's count is back at 0.
            if (!_inCombo) {
                _combos += 1;
                _inCombo = true;
            }
            break;
        case T::CardDrawn:
        case T::RemoveUsed:
        case T::Refreshed:
        case T::FiveMoreStarted:
        case T::LevelEnded:
            move = true;
            break;
        default:
            break;
    }
    if (board.comboCount() == 0) {
        _inCombo = false;
    }
    if (!move || _started) {
        return false;
    }
    _started = true;
    return true;
}

GameEnd RunTally::end(const Board& board, bool ended, int hints) const {
    const Board::Result r = board.result();
    GameEnd e;
    e.level = board.levelIndex();
    e.ended = ended;
    e.score = r.score;
    e.stars = ended ? r.stars : 0;
    e.cardsLeft = r.cardsLeft;
    e.cardsPlayed = _cardsPlayed;
    e.combos = _combos;
    e.bestCombo = _bestCombo;
    e.hints = hints;
    return e;
}
