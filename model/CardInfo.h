#pragma once

#include <cstdint>
#include <set>

// The suit of a card. The four ordinary suits only choose the picture; 105 and 106 mark the
// hammer card and a sword card. A level entry with an id above 52 carries that id as its suit.
enum CardSuit : int32_t {
    Suit0 = 0,
    Suit1 = 1,
    Suit2 = 2,
    Suit3 = 3,
    SuitHammer = 105,
    SuitSword = 106,
};

// The obstacle or marker a card carries.
enum PropCardType : int32_t {
    PropNone = 0,
    PropRocks = 1,    // locked until the hammer card leaves the table
    PropIce = 2,      // its last card leaving the table releases the snow
    PropSnow = 3,     // locked while ice is on the table
    PropIvy = 4,      // played twice: the first play sends a copy to the waste pile
    PropHammer = 5,   // no overlay; the hammer card's role comes from its suit
    PropRice = 6,     // its last card leaving the table releases the red snow
    PropRedSnow = 7,  // locked while rice is on the table
    PropIvyCopy = 8,  // the copy of an ivy card on the waste pile (earns no gold)
};

// One entry of the 52-card pool.
struct tagCardItem {
    CardSuit suit = Suit0;  // 0 to 3
    int32_t number = 0;     // 1 to 13
};

// One card of a level: a plain value (copying it copies the set).
struct CardInfo {
    int32_t x = 0;  // level coordinates, y growing downward; 0 for deck cards
    int32_t y = 0;
    int32_t rotation = 0;  // whole degrees, clockwise
    int32_t number = 0;    // 1 to 13
    PropCardType prop = PropNone;
    CardSuit suit = Suit0;
    int32_t fromDeck = 0;         // 1 for a deck card, 0 for a float (table) card
    int32_t id = 0;               // the entry's position in the level's "cards", from 1
    std::set<int32_t> coveredBy;  // ids of the float cards lying on this one
    bool faceUp = false;
    int32_t belowCount = 0;  // how many float cards this one lies on

    // A copy of `coveredBy`.
    std::set<int32_t> GetCoverIndexes() const { return coveredBy; }
};
