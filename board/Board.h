#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "board/Rules.h"
#include "engine/base/Types.h"
#include "model/CardInfo.h"

// Everything that decides a level, as plain values: the table with its covering and obstacle
// states, the deck, the waste pile, the sword row, the undo log, the combo, the level's score
// and gold, the releases, the tools' state and the end with its stars.
//
// Every operation checks the rules, changes the board at once and returns what happened, in
// order, as events. A refused operation changes nothing and returns no event. The board knows
// nothing of animation: it is never busy, and the screen that shows it decides when to ask.
// Random draws and the held swords are passed in; the board reads no clock, file or store.
//
// Copying is cheap (a few flat arrays; what never changes after the deal is shared), so that a
// solver can copy a board for every position it tries.
//
// Cards are named by a `CardRef`, their index in `cards()`. The table cards come first, in
// ascending level id (the order the table has always been walked in), then the deck cards, the
// held swords and the cards made later (ivy copies, the five more cards).
class Board {
public:
    using CardRef = int32_t;
    static constexpr CardRef kNoCard = -1;
    static constexpr int kFiveMore = 5;

    enum class Place : uint8_t { Table, Deck, Waste, SwordRow, Gone };

    struct Card {
        CardSuit suit = Suit0;
        int32_t number = 0;
        PropCardType prop = PropNone;
        int32_t levelId = 0;     // the level's id of a table card (0 for held swords)
        int32_t belowCount = 0;  // how many table cards it lay on at the deal
        int32_t coverCount = 0;  // table cards lying on it now (table cards only)
        Place place = Place::Gone;
        bool fromDeck = false;
        bool ivyCleared = false;  // an ivy card whose first play has been made
        bool faceUp = false;      // as a player sees it (table cards and the deck top)
    };

    enum class EventType : uint8_t {
        RemoveUsed,       // the remove tool took `card`; remove mode ends and the log is cleared
        IvyCopied,        // `card` is the new copy of the ivy card `other`, which stays
        CardPlayed,       // `card` left the table (or is the ivy copy) for the waste pile
        ComboShown,       // `value` is the combo number shown, `other` the sound level
        ComboEnded,       // a combo long enough for its end sound ended
        ScoreAdded,       // `value` points for the play of `card`
        GoldAdded,        // one coin for the play of `card`
        SnowReleased,     // the last ice card left the table (after the snow cards' turns)
        RedSnowReleased,  // the last rice card left the table (after the red snow's turns)
        RocksReleased,    // the hammer left the table (after the rocks' turns)
        CardTurned,       // `card` turned face up
        SwordFound,       // `card` left the table for slot `value` of the sword row
        HammerFound,      // `card` left the table; what follows up to HammerSmashed is its smash
        HammerSmashed,    // the end of the smash of the hammer `card`
        DeckBonus,        // `value` points for the deck card `card` left at the end
        LevelEnded,       // `value` cards left, `other` stars
        CardDrawn,        // `card` went from the deck to the waste pile
        SwordPlayed,      // `card` went from slot `value` of the sword row to the waste pile
        LogCleared,       // the undo log was emptied
        ScoreTaken,       // undo took `value` points back (the play of `card`)
        GoldTaken,        // undo took one coin back (the play of `card`)
        CardReturned,     // undo put `card` back on the table
        CardTurnedDown,   // undo covered `card` again, face down
        Relocked,         // undo locked the prop `value` again (snow, red snow or rocks)
        IvyRestored,      // undo took the copy `card` away; `other` has its ivy again
        DeckReturned,     // undo put `card` back on top of the deck
        SwordReturned,    // undo took `card` from slot `value` of the row back to the table
        Refreshed,        // the refresh tool gave the table new faces
        RemoveStarted,    // remove mode began
        RemoveCancelled,  // remove mode ended without a card
        FiveMoreStarted,  // five more cards are on their way
        BatCardAdded,     // `card` arrived on the deck
    };
    struct Event {
        EventType type;
        CardRef card = kNoCard;
        int32_t value = 0;
        int32_t other = 0;
    };
    using Events = std::vector<Event>;

    // One thing a player may do now (undo aside).
    struct Move {
        enum Kind : uint8_t { PlayTable, Draw, PlaySword } kind;
        CardRef card;  // the table card, the deck top or the sword
        bool operator==(const Move&) const = default;
    };

    // What a level is dealt from: the level file's table and deck cards in file order, the
    // swords the player holds (in the store's order), and where the table lies on the screen
    // (covering is worked out on screen positions). Table ids are distinct (the level loader
    // numbers the entries by position); of a repeated id only the first card is dealt.
    struct Deal {
        int levelIndex = 0;
        std::vector<CardInfo> table;
        std::vector<CardInfo> deck;
        std::vector<int> heldSwords;
        mf::Size winSize{1136, 640};
    };

    Board() = default;
    // Deals a level: lays the table, plants a sword when the level may get one and `draw()`
    // (one draw, taken only then) says so, turns the free cards up and puts the deck's first
    // card on the waste pile. Held swords that are no card number are left out.
    // `onCollision(lowerId, upperId)` hears of every overlap found.
    static Board deal(const Deal& deal, const std::function<double()>& draw,
                      const std::function<void(int, int)>& onCollision = {});

    // --- operations -----------------------------------------------------------------------
    // Plays the table card `card`: a free card matching the waste pile's top, or any free card
    // in remove mode.
    Events playTable(CardRef card);
    // Draws the deck's top card onto the waste pile.
    Events draw();
    // Takes the newest undo entry back.
    Events undo();
    // Plays the sword in slot `slot` of the row onto the waste pile (swords are wild).
    Events playSword(int slot);
    // Remove mode: the next table play may take any free card.
    Events startRemove();
    Events cancelRemove();
    // Gives every table card but the hammer and the swords a new face: the faces are shuffled
    // among them with `gen` (a standard uniform random bit generator).
    template <class Gen>
    Events refresh(Gen&& gen);
    // Five more deck cards: the start, then one card for each that arrives, from two draws in
    // [0, 1). The last to arrive fits the first free table card.
    Events startFiveMore();
    Events addBatCard(double suitDraw, double numberDraw);
    // Ends the level with the table as it is (the player declined more cards).
    Events giveUp();
    // Gives a card another face, checking no rule (for staging a position in tests and tools).
    void setFace(CardRef card, CardSuit suit, int number);

    // --- questions --------------------------------------------------------------------------
    bool canPlay(CardRef card) const;
    bool canDraw() const;
    bool canUndo() const;
    bool canPlaySword(int slot) const;
    // Every table play, draw and sword play allowed now, in that order (table cards ascending).
    std::vector<Move> legalMoves() const;
    // Whether a table card is covered: locked by its prop or lying under a table card.
    bool isCovered(CardRef card) const;
    // The level ids of the table cards that lie on table card `card` at the deal.
    std::vector<int> coveredBy(CardRef card) const;
    // A card as a card record: its face, prop and face side now, with a table card's place,
    // turn and covering from the deal (an ivy copy has the prop PropIvyCopy).
    CardInfo info(CardRef card) const;
    // The first broken invariant as text (every card in exactly one place, piles and counts
    // agreeing with the cards, no counter below zero), or an empty string.
    std::string checkInvariants() const;

    // --- state ------------------------------------------------------------------------------
    int levelIndex() const { return levelIndex_; }
    // False when the level dealt no table card: there is nothing to play or win.
    bool isPlayable() const { return tableSize_ > 0; }
    const std::vector<Card>& cards() const { return cards_; }
    const Card& card(CardRef c) const { return cards_[size_t(c)]; }
    // The table cards still on the table, ascending.
    std::vector<CardRef> table() const;
    int tableCount() const { return tableLeft_; }
    int tableSize() const { return tableSize_; }
    // The table card with level id `id`, or kNoCard.
    CardRef tableCard(int levelId) const;
    // Bottom to top.
    const std::vector<CardRef>& deck() const { return deck_; }
    const std::vector<CardRef>& waste() const { return waste_; }
    const std::vector<CardRef>& swordRow() const { return swordRow_; }
    // The undo log, oldest first; each entry lists its cards in the order they moved.
    std::vector<std::vector<CardRef>> undoLog() const;
    size_t undoSize() const { return undoEntries_.size(); }
    rules::Releases releases() const { return released_; }
    int comboCount() const { return combo_; }
    int score() const { return score_; }
    int gold() const { return gold_; }
    int pendingBatCards() const { return pendingBats_; }
    bool removeMode() const { return removeMode_; }
    bool hasEnded() const { return ended_; }
    int cardsLeft() const { return cardsLeft_; }
    int stars() const { return stars_; }

    // How a level ended, as the result screen shows and records it.
    struct Result {
        int levelIndex = 0;
        int score = 0;
        int gold = 0;
        int stars = 0;
        int cardsLeft = 0;
    };
    // The result of the level as it stands (the table as it is when the level has not ended).
    Result result() const;

private:
    struct Entry {
        int32_t start = 0;  // first card in undoCards_
        int32_t score = 0;  // points the entry's play earned
        int32_t gold = 0;
    };
    // What never changes after the deal: for each table card, the table cards it lies on.
    struct Layout {
        std::vector<int32_t> belowStart;  // tableSize + 1 offsets into below
        std::vector<CardRef> below;
        std::vector<std::vector<int>> coveredBy;  // level ids lying on each table card
        std::vector<CardInfo> dealt;              // each table card's record at the deal
    };

    CardRef addCard(const Card& c);
    bool isLocked(const Card& c) const { return rules::isLockedProp(c.prop, released_); }
    void endCombo(Events& ev);
    void clearLog(Events& ev);
    void leaveTable(CardRef c);
    void returnToTable(CardRef c);
    void afterLeaving(CardRef c, Events& ev);
    void releaseProp(PropCardType prop, Events& ev);
    void findSword(CardRef c, Events& ev);
    void endLevel(int cardsLeft, Events& ev);
    void undoCard(CardRef c, Events& ev);
    void relock(PropCardType prop, Events& ev);
    int insertSword(CardRef c);

    std::shared_ptr<const Layout> layout_;
    std::vector<Card> cards_;
    std::vector<CardRef> deck_;
    std::vector<CardRef> waste_;
    std::vector<CardRef> swordRow_;
    std::vector<CardRef> undoCards_;
    std::vector<Entry> undoEntries_;
    rules::Releases released_;
    int levelIndex_ = 0;
    int tableSize_ = 0;
    int tableLeft_ = 0;
    int iceLeft_ = 0;
    int riceLeft_ = 0;
    int combo_ = 0;
    int score_ = 0;
    int gold_ = 0;
    int pendingBats_ = 0;
    int cardsLeft_ = 0;
    int stars_ = 0;
    bool removeMode_ = false;
    bool ended_ = false;
};

template <class Gen>
Board::Events Board::refresh(Gen&& gen) {
    Events ev;
    if (ended_ || tableLeft_ == 0) {
        return ev;
    }
    std::vector<CardRef> shuffled;
    std::vector<std::pair<CardSuit, int>> faces;
    for (CardRef c = 0; c < tableSize_; ++c) {
        const Card& k = cards_[size_t(c)];
        if (k.place != Place::Table || k.suit == SuitHammer || k.suit == SuitSword) {
            continue;
        }
        shuffled.push_back(c);
        faces.emplace_back(k.suit, k.number);
    }
    std::shuffle(faces.begin(), faces.end(), gen);
    for (size_t i = 0; i < shuffled.size(); ++i) {
        cards_[size_t(shuffled[i])].suit = faces[i].first;
        cards_[size_t(shuffled[i])].number = faces[i].second;
    }
    ev.push_back({EventType::Refreshed});
    clearLog(ev);
    return ev;
}
