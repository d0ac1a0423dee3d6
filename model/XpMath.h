#pragma once

#include "engine/base/Types.h"

// The geometry of cards on the table: which point lies on a card (touches) and which two cards
// overlap (covering). Rotations are whole degrees, clockwise as nodes turn; callers truncate
// node rotations toward zero. Projected values are truncated to integers on purpose, so that
// cards that overlap by less than one unit, or only touch, do not count as overlapping.
class XpMath {
public:
    // True when two cards of the same size overlap. A separating-axis test on the two
    // rectangles, with a quick answer for centres that are far apart or very close.
    static bool RectCollision(const mf::Vec2& centreA, const mf::Vec2& centreB, int rotationA,
                              int rotationB, float width, float height, float reach);

    // True when `point` lies on the card centred at `centre` and turned by `rotation` degrees,
    // edges included. Points at least `reach` (both truncated) from the centre are never on the
    // card.
    static bool inRect(const mf::Vec2& centre, int rotation, const mf::Vec2& point, float width,
                       float height, float reach);
};
