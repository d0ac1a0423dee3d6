/*
 * Checks the two geometry tests for cards: whether two turned rectangles overlap, and whether a
 * point lies on one. Both suites are tables of cases around the limits, run with the real card
 * size and reach, and the label of a case is printed when it fails. Besides the exact geometry
 * they fix the effects of truncation and of the reach, so a more precise calculation can fail
 * them.
 */
#include "model/XpMath.h"

#include <gtest/gtest.h>

#include "model/CardGeometry.h"

namespace {

using mf::Vec2;

// Positions are card centres and rotations are in degrees.
struct CollisionCase {
    const char* what;
    Vec2 a;
    Vec2 b;
    int rotationA;
    int rotationB;
    bool overlap;
};

class RectCollisionTest : public ::testing::TestWithParam<CollisionCase> {};

TEST_P(RectCollisionTest, AnswersBothWays) {
    const CollisionCase& c = GetParam();
    EXPECT_EQ(XpMath::RectCollision(c.a, c.b, c.rotationA, c.rotationB, kCardWidth, kCardHeight,
                                    kCardReach),
              c.overlap)
        << c.what;
    // Overlap is symmetric: swapping the two cards must not change the answer.
    EXPECT_EQ(XpMath::RectCollision(c.b, c.a, c.rotationB, c.rotationA, kCardWidth, kCardHeight,
                                    kCardReach),
              c.overlap)
        << c.what << " (swapped)";
}

// Unturned cards 78 apart leave a gap of 0.6, which makes a card 77.4 wide. Turned by 90, a card
// extends 56.7 sideways instead of 38.7, so beside an upright one the limit is 56.7 + 38.7 = 95.4:
// 90 overlaps and 100 does not. With both turned it is 113.4, which lies between the cases 100 and
// 120.
INSTANTIATE_TEST_SUITE_P(
    Cards, RectCollisionTest,
    ::testing::Values(
        CollisionCase{"same place", {500, 300}, {500, 300}, 0, 0, true},
        CollisionCase{"77.9 apart on a row: close centres", {100, 100}, {177.9f, 100}, 0, 0, true},
        CollisionCase{
            "78 apart on a row: the gap of 0.6 separates", {100, 100}, {178, 100}, 0, 0, false},
        CollisionCase{"100 apart in a column", {100, 100}, {100, 200}, 0, 0, true},
        CollisionCase{
            "113 apart in a column: truncation separates", {100, 100}, {100, 213}, 0, 0, false},
        CollisionCase{"78 by 114: beyond the truncated reach", {100, 100}, {178, 214}, 0, 0, false},
        CollisionCase{"140 apart on a row: far apart", {100, 100}, {240, 100}, 0, 0, false},
        CollisionCase{"90 apart, one turned by 45", {100, 100}, {190, 100}, 0, 45, true},
        CollisionCase{"90 apart, the other turned by 45", {100, 100}, {190, 100}, 45, 0, true},
        CollisionCase{"90 apart, both upright", {100, 100}, {190, 100}, 0, 0, false},
        CollisionCase{
            "turned by 90, 90 beside an upright card", {100, 100}, {190, 100}, 90, 0, true},
        CollisionCase{
            "turned by 90, 100 beside an upright card", {100, 100}, {200, 100}, 90, 0, false},
        CollisionCase{
            "both turned by 90, 120 apart on a row", {100, 100}, {220, 100}, 90, 90, false},
        CollisionCase{
            "both turned by 90, 100 apart on a row", {100, 100}, {200, 100}, 90, 90, true},
        CollisionCase{"diagonal neighbours of a pyramid", {100, 100}, {140, 157}, 0, 0, true},
        CollisionCase{"fan neighbours 10 degrees apart", {500, 300}, {560, 305}, -5, 5, true}));

// Width and height belong to the case, so the limit set by the reach can be tested apart from the
// card's edges.
struct PointCase {
    const char* what;
    Vec2 centre;
    int rotation;
    Vec2 point;
    float width;
    float height;
    bool inside;
};

class InRectTest : public ::testing::TestWithParam<PointCase> {};

TEST_P(InRectTest, Answers) {
    const PointCase& c = GetParam();
    EXPECT_EQ(XpMath::inRect(c.centre, c.rotation, c.point, c.width, c.height, kCardReach),
              c.inside)
        << c.what;
}

// On the 400 x 400 card the half width is 200, yet 137.5 is outside, so the reach limits the
// answer independently of the size. For the card turned clockwise by 30, the point (55, 30)
// becomes about (32.6, 53.5) in the card's own axes, within 38.7 and 56.7. Turned the other way
// its x becomes about 62.6, which is outside; these two cases therefore catch a wrong sign of the
// rotation.
INSTANTIATE_TEST_SUITE_P(
    Cards, InRectTest,
    ::testing::Values(
        PointCase{"centre", {200, 200}, 0, {200, 200}, kCardWidth, kCardHeight, true},
        PointCase{"right edge", {0, 0}, 0, {38.7f, 0}, kCardWidth, kCardHeight, true},
        PointCase{"top edge", {0, 0}, 0, {0, 56.7f}, kCardWidth, kCardHeight, true},
        PointCase{"just right of the edge", {0, 0}, 0, {38.8f, 0}, kCardWidth, kCardHeight, false},
        PointCase{
            "137.5 away, even on a much larger card", {0, 0}, 0, {137.5f, 0}, 400, 400, false},
        PointCase{"136.9 away on a much larger card", {0, 0}, 0, {136.9f, 0}, 400, 400, true},
        PointCase{"beside an upright card, under the card turned by 90",
                  {0, 0},
                  90,
                  {50, 0},
                  kCardWidth,
                  kCardHeight,
                  true},
        PointCase{
            "above the card turned by 90", {0, 0}, 90, {0, 50}, kCardWidth, kCardHeight, false},
        PointCase{"right of an upright card, on the card turned clockwise by 30",
                  {0, 0},
                  30,
                  {55, 30},
                  kCardWidth,
                  kCardHeight,
                  true},
        PointCase{"the same point and the card turned the other way",
                  {0, 0},
                  -30,
                  {55, 30},
                  kCardWidth,
                  kCardHeight,
                  false}));

}  // namespace
