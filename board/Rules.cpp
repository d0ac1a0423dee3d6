/*
 * Judges moves, lays out a deal and computes scores, sounds and card flights without keeping any
 * state: each answer depends on the arguments alone, and random fractions are passed in by the
 * caller. At the deal, computeCovering must run before dealFaces, which reads the coveredBy sets
 * it fills. During play the same sets serve isCovered, which asks the caller which cards are still
 * on the table, so taking a card away needs no update of its neighbours' records.
 */
#include "board/Rules.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "model/CardGeometry.h"
#include "model/XpMath.h"

namespace rules {

// With numbers from 1 to 13 a difference of 12 arises only between 1 and 13. Equal numbers differ
// by 0 and do not match.
bool matches(int number, int topNumber) {
    const int d = std::abs(number - topNumber);
    return d == 1 || d == 12;
}

bool isLockedProp(PropCardType prop, const Releases& released) {
    switch (prop) {
        case PropRocks:
            return !released.rocks;
        case PropSnow:
            return !released.snow;
        case PropRedSnow:
            return !released.redSnow;
        default:
            return false;
    }
}

bool isCovered(const CardInfo& card, const Releases& released,
               const std::function<bool(int id)>& onTable) {
    if (isLockedProp(card.prop, released)) {
        return true;
    }
    for (int id : card.coveredBy) {
        if (onTable(id)) {
            return true;
        }
    }
    return false;
}

// Rocks give PropNone as well: what holds them is a card of suit SuitHammer, not a prop.
PropCardType releaserOf(PropCardType locked) {
    switch (locked) {
        case PropSnow:
            return PropIce;
        case PropRedSnow:
            return PropRice;
        default:
            return PropNone;
    }
}

// The file point (500, 376) lands on the screen's centre; (600, 276) lies 100 to the right of it
// and 100 above.
mf::Vec2 tablePosition(int x, int y, const mf::Size& winSize) {
    // The sums are taken in integers before the conversion, as the level files were laid out.
    return {float(x - 500) + winSize.width / 2, winSize.height / 2 + float(376 - y)};
}

// Entries beyond the shorter of the two vectors are ignored. belowCount is added to and not reset,
// so a second run over the same records would count each overlap twice.
void computeCovering(std::vector<CardInfo>& cards, const std::vector<mf::Vec2>& positions,
                     const std::function<void(int lowerId, int upperId)>& onCollision) {
    // The earlier cards are walked in ascending id, as the table map holds them.
    std::map<int, size_t> placed;
    for (size_t i = 0; i < cards.size() && i < positions.size(); ++i) {
        CardInfo& upper = cards[i];
        for (const auto& [id, j] : placed) {
            CardInfo& lower = cards[j];
            if (XpMath::RectCollision(positions[i], positions[j], upper.rotation, lower.rotation,
                                      kCardWidth, kCardHeight, kCardReach)) {
                if (onCollision) {
                    onCollision(lower.id, upper.id);
                }
                lower.coveredBy.insert(upper.id);
                upper.belowCount += 1;
            }
        }
        // Entered only after its own comparisons, so a card is never tested against itself and
        // covers only cards that come before it in the file.
        placed[upper.id] = i;
    }
}

bool levelMayGetSword(int levelIndex) {
    return levelIndex != 1 && levelIndex != 2;
}

bool plantsSword(double fraction) {
    return fraction >= 0.2;
}

int dealFaces(std::vector<CardInfo*>& cards, bool mayPlant, const std::set<int>& heldSwords) {
    int planted = 0;
    // Nothing is released at the deal, so each locked prop counts as covered even with no card on
    // it.
    const Releases none;
    for (CardInfo* c : cards) {
        if (c->suit == SuitHammer || c->suit == SuitSword) {
            c->faceUp = true;
            continue;
        }
        const bool covered = isLockedProp(c->prop, none) || !c->coveredBy.empty();
        if (!covered) {
            c->faceUp = true;
            continue;
        }
        c->faceUp = false;
        // planted doubles as the flag that one sword is enough, which relies on card ids not being
        // 0.
        if (mayPlant && planted == 0 && c->prop == PropNone && heldSwords.count(c->number) == 0) {
            c->suit = SuitSword;
            c->prop = PropNone;
            c->faceUp = true;
            planted = c->id;
        }
    }
    return planted;
}

// A fraction of 0.5 gives 1.5, cut to style 1. The fraction must stay below 1, or the result is 3,
// for which flyInStart returns the target itself.
int flyInStyle(double fraction) {
    return int(fraction * 3);
}

mf::Vec2 flyInStart(int style, double p, const mf::Vec2& target, const mf::Size& winSize) {
    const float x = target.x, y = target.y, w = winSize.width, h = winSize.height;
    switch (style) {
        case 0:
            if (p < 0.25) {
                return {x - w, y};
            }
            if (p < 0.5) {
                return {x + w, y};
            }
            if (p < 0.75) {
                return {x, y - h};
            }
            return {x, y + h};
        case 1:
            return p < 0.5 ? mf::Vec2(x, -y - h) : mf::Vec2(x, y + h);
        case 2:
            // This style ignores the target: all its cards start from one of two far corners.
            return p < 0.5 ? mf::Vec2(-2 * w, -2 * h) : mf::Vec2(3 * w, 3 * h);
        default:
            return target;
    }
}

int musicTrack(int levelIndex, double fraction) {
    if (levelIndex % 100 == 99) {
        return 4;
    }
    if (fraction > 0.67) {
        return 2;
    }
    if (fraction > 0.34) {
        return 3;
    }
    return 1;
}

// On a fixed level draw is not called, so the caller's random sequence does not advance.
int musicTrack(int levelIndex, const std::function<double()>& draw) {
    if (levelIndex % 100 == 99) {
        return 4;
    }
    return musicTrack(levelIndex, draw());
}

mf::Vec2 deckFanPosition(const mf::Vec2& deckPos, float pictureWidth, int index) {
    int x0 = int(deckPos.x + 5 - pictureWidth / 2 + 43) + 18;
    int step = 18;
    for (int i = 0; i < index; ++i) {
        // The gap shrinks before it is added: index 3 lies 16 + 14 + 12 = 42 to the right of index
        // 0. From index 8 on, 72 to the right, the positions coincide.
        step = step >= 1 ? step - 2 : 0;
        x0 += step;
    }
    return {float(x0), deckPos.y};
}

int scoreForCombo(int comboCount) {
    return comboCount < 6 ? 90 + 10 * comboCount : 150;
}

int comboNumber(int comboCount) {
    return comboCount >= 5 ? comboCount - 4 : 0;
}

// A count of 5 gives level 1, 9 gives level 5, and longer combos stay at 5.
int comboSoundLevel(int comboCount) {
    return comboCount >= 5 ? std::min(comboCount - 4, 5) : 0;
}

bool comboEndSounds(int comboCount) {
    return comboCount >= 5;
}

bool earnsGold(const CardInfo& card) {
    return card.belowCount == 0 && card.prop != PropIvyCopy;
}

// A negative count is no win, so starsFor can never exceed 3.
bool isWin(int cardsLeft) {
    return cardsLeft >= 0 && cardsLeft < 3;
}

int starsFor(int cardsLeft) {
    return isWin(cardsLeft) ? 3 - cardsLeft : 0;
}

// For 5 in a row of 3 and 7, one number is passed and the answer is 1. Stopping at the first
// larger number is correct only while the row ascends; an empty row gives 0.
int getSwordIdx(const std::vector<int>& numbers, int number) {
    int passed = 0;
    for (int n : numbers) {
        if (n == number) {
            return -1;
        }
        if (n > number) {
            return passed;
        }
        ++passed;
    }
    return passed;
}

Hop hopToWaste(const mf::Vec2& from, const mf::Vec2& to) {
    const mf::Vec2 mid((from.x + to.x) / 2, (from.y + to.y) / 2);
    // The signed angle between the two positions seen as vectors from the origin, from their cross
    // and dot products. An angle of 0 gives -90 below, clamped to -75; -0.5 gives a tilt of 0.
    float a = std::atan2(from.x * to.y - from.y * to.x, from.x * to.x + from.y * to.y);
    if (std::fabs(a) < FLT_EPSILON) {
        a = 0;
    }
    // The radian value is scaled as it is, without a conversion to degrees: the tilt the
    // cards have always had.
    const float h = std::clamp(-180 * a - 90, -75.0f, 75.0f);
    const double dx = double(from.x) - double(mid.x), dy = double(from.y) - double(mid.y);
    // The time grows with half the distance: a flight of 1000 units has halves of 500, each
    // lasting 0.4 seconds.
    return {h, float(0.0008 * std::sqrt(dx * dx + dy * dy))};
}

int lastBatNumber(const CardInfo* firstFree, int randomNumber) {
    if (firstFree == nullptr) {
        return randomNumber;
    }
    return firstFree->number >= 13 ? 1 : firstFree->number + 1;
}

}  // namespace rules
