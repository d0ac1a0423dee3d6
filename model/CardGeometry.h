#pragma once

// The size of a card on the table: the 86 x 126 card face drawn at the card view's scale of 0.9.
// Every card hit test and overlap test uses these values.

constexpr float kCardWidth = 77.4f;
constexpr float kCardHeight = 113.4f;
// About the length of the card's diagonal: two card centres farther apart than this cannot touch.
constexpr float kCardReach = 137.295f;
