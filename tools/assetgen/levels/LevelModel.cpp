/*
 * Turns levels into JSON and back, and checks that a level can be laid out and cleared on the
 * supported screens. The order of the cards carries meaning throughout: a later card lies on the
 * earlier ones it touches, so reordering them changes the puzzle. toScreen gives card positions
 * for both the geometric checks and coveredBy, whose cover lists stuckCards then uses to play the
 * level out. checkLevel ties these together and returns its findings as text, an empty list
 * meaning that nothing was found. Parsing checks only the JSON shape and integer types, so ranges
 * and rules are left to checkLevel.
 */
#include "tools/assetgen/levels/LevelModel.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "model/CardGeometry.h"
#include "model/XpMath.h"

namespace assetgen::levels {

namespace {

// Pi / 180: card turns are stored in whole degrees, while std::sin and std::cos take radians.
constexpr double kDegToRad = 0.017453292519943295;

// Furniture along the bottom of the play screen, in screen units, for a design size W x H, from
// the sizes of its pictures: the 80 x 80 settings button at (50, 50) scaled by 1.08, the 190 x 136
// deck tray at (W/2 - 134, 74) holding the deck fan, the 100 x 136 waste pile slot at
// (W/2 + 69, 76) and the sword fan along the bottom right, where a selected sword rises by 20
// and grows 1.2 times.
Screen makeScreen(float w, float h) {
    // furniture and furnitureNames are parallel lists. checkLevel looks up the name by the index
    // of the box, so each box pushed needs its name pushed in the same order.
    Screen s;
    s.width = w;
    s.height = h;
    constexpr float kEdge = 4;
    constexpr float kHeader = 84;  // the 80 high header bar with the score, gold and tool widgets
    // Boxes are left, bottom, right, top with y growing upwards, so the header is taken off the
    // top: 960 x 640 gives 4, 4, 956, 556.
    s.playArea = {kEdge, kEdge, w - kEdge, h - kHeader};

    const float halfCardW = kCardWidth / 2;
    const float halfCardH = kCardHeight / 2;
    s.furniture.push_back({0, 0, 10 + 80 * 1.08f + 4, 10 + 80 * 1.08f + 4});
    s.furnitureNames.push_back("settings button");
    // The deck and the waste pile hang off the middle of the screen, so they move with the width.
    // At 960 wide the deck box spans x 251 to 441 and the waste box 499 to 599, both starting at
    // the bottom edge.
    const float deckX = w / 2 - 134;
    const float deckY = 74;
    s.furniture.push_back({deckX - 95, 0, deckX + 95, deckY + 68});
    s.furnitureNames.push_back("deck");
    const float wasteX = w / 2 + 69;
    const float wasteY = 76;
    s.furniture.push_back({wasteX - 50, 0, wasteX + 50, wasteY + 68});
    s.furnitureNames.push_back("waste pile");
    // Half extents of the upright box around a card turned by 15 degrees, by the same formula as
    // cardBox. The 1.2 below makes room for a selected sword, and its rise of 20 is added to the
    // top only, since the box already starts at the screen's bottom edge.
    const double a = 15 * kDegToRad;
    const float turnedHalfW = static_cast<float>(halfCardW * std::cos(a) + halfCardH * std::sin(a));
    const float turnedHalfH = static_cast<float>(halfCardW * std::sin(a) + halfCardH * std::cos(a));
    s.furniture.push_back({w / 2 + 200 - turnedHalfW * 1.2f, 0, w / 2 + 466 + turnedHalfW * 1.2f,
                           24 + 20 + turnedHalfH * 1.2f});
    s.furnitureNames.push_back("sword fan");
    return s;
}

}  // namespace

// Writes compact JSON with a fixed key order, so equal levels give identical text. Cards keep
// their order, which parseLevel restores.
std::string toJson(const Level& level) {
    rapidjson::StringBuffer buf;
    rapidjson::Writer<rapidjson::StringBuffer> w(buf);
    w.StartObject();
    w.Key("cards");
    w.StartArray();
    for (const LevelCard& c : level.cards) {
        w.StartObject();
        w.Key("x");
        w.Int(c.x);
        w.Key("y");
        w.Int(c.y);
        w.Key("r");
        w.Int(c.r);
        w.Key("id");
        w.Int(c.id);
        w.Key("prop");
        w.Int(c.prop);
        w.EndObject();
    }
    w.EndArray();
    w.Key("deck");
    w.StartArray();
    for (int d : level.deck) {
        w.Int(d);
    }
    w.EndArray();
    w.EndObject();
    return std::string(buf.GetString(), buf.GetSize());
}

// Returns nothing at the first malformed part and drops whatever was read so far; `error` may be
// null and is left untouched on success. Missing "cards" or "deck" members give empty lists, and
// unknown members are ignored.
std::optional<Level> parseLevel(const std::string& text, std::string* error) {
    auto fail = [&](std::string why) -> std::optional<Level> {
        if (error) {
            *error = std::move(why);
        }
        return std::nullopt;
    };
    rapidjson::Document doc;
    doc.Parse(text.c_str(), text.size());
    if (doc.HasParseError()) {
        return fail(std::string("not JSON: ") + rapidjson::GetParseError_En(doc.GetParseError()));
    }
    if (!doc.IsObject()) {
        return fail("not a JSON object");
    }
    Level level;
    if (auto it = doc.FindMember("cards"); it != doc.MemberEnd()) {
        if (!it->value.IsArray()) {
            return fail("\"cards\" is not an array");
        }
        for (const auto& e : it->value.GetArray()) {
            if (!e.IsObject()) {
                return fail("a \"cards\" entry is not an object");
            }
            LevelCard c;
            // A card written without an id reads as 0, which lies outside the pool positions 1 to
            // 52.
            c.id = 0;
            // Pairs each JSON key with the field it fills, so one loop body handles all five. An
            // absent key leaves the field as it was; one that is present must fit an int, so 1.5
            // or a number beyond 32 bits fails the whole parse.
            for (auto [key, field] :
                 {std::pair{"x", &c.x}, std::pair{"y", &c.y}, std::pair{"r", &c.r},
                  std::pair{"id", &c.id}, std::pair{"prop", &c.prop}}) {
                auto m = e.FindMember(key);
                if (m == e.MemberEnd()) {
                    continue;
                }
                if (!m->value.IsInt()) {
                    return fail(std::string("\"") + key + "\" of a card is not an integer");
                }
                *field = m->value.GetInt();
            }
            level.cards.push_back(c);
        }
    }
    if (auto it = doc.FindMember("deck"); it != doc.MemberEnd()) {
        if (!it->value.IsArray()) {
            return fail("\"deck\" is not an array");
        }
        for (const auto& e : it->value.GetArray()) {
            if (!e.IsInt()) {
                return fail("a \"deck\" entry is not an integer");
            }
            level.deck.push_back(e.GetInt());
        }
    }
    return level;
}

std::string levelFileName(int number) {
    return "level/level_a_" + std::to_string(number) + ".json";
}

// Built on the first call and kept for the rest of the run, so callers may hold the reference.
// Every size needs its own check: compared with 960 x 640, cards shift right by 88 at 1136 wide
// and up by 64 at 768 high, while the furniture stays at the bottom edge.
const std::vector<Screen>& screens() {
    static const std::vector<Screen> all = {makeScreen(960, 640), makeScreen(1136, 640),
                                            makeScreen(1386, 640), makeScreen(1024, 768)};
    return all;
}

// Level coordinates have y growing downwards and screen ones upwards, hence the swapped
// subtraction. The level point (500, 376) lands on the screen's centre: on 960 x 640, (600, 276)
// becomes (580, 420).
mf::Vec2 toScreen(int x, int y, float width, float height) {
    return {static_cast<float>(x - 500) + width / 2, height / 2 + static_cast<float>(376 - y)};
}

// Upright box around the turned card, using the overlay's half sizes rather than the card's. The
// absolute sine and cosine keep the extents positive for negative turns and turns past 90 degrees;
// at 90 degrees the half width and half height swap.
Box cardBox(const LevelCard& card, float width, float height) {
    const mf::Vec2 c = toScreen(card.x, card.y, width, height);
    const double a = card.r * kDegToRad;
    const float ca = static_cast<float>(std::fabs(std::cos(a)));
    const float sa = static_cast<float>(std::fabs(std::sin(a)));
    const float hx = kOverlayHalfWidth * ca + kOverlayHalfHeight * sa;
    const float hy = kOverlayHalfWidth * sa + kOverlayHalfHeight * ca;
    return {c.x - hx, c.y - hy, c.x + hx, c.y + hy};
}

// Entry j lists, in rising order, the cards lying on card j. As only pairs with j < i are tested,
// a card never covers itself and covers can't form a cycle.
std::vector<std::vector<int>> coveredBy(const Level& level) {
    // Positions differ between design sizes by whole-unit shifts only, so one screen serves.
    const size_t n = level.cards.size();
    std::vector<mf::Vec2> pos(n);
    for (size_t i = 0; i < n; ++i) {
        pos[i] = toScreen(level.cards[i].x, level.cards[i].y, 960, 640);
    }
    std::vector<std::vector<int>> covers(n);
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = 0; j < i; ++j) {
            if (XpMath::RectCollision(pos[i], pos[j], level.cards[i].r, level.cards[j].r,
                                      kCardWidth, kCardHeight, kCardReach)) {
                covers[j].push_back(static_cast<int>(i));
            }
        }
    }
    return covers;
}

// Counts the cards that can't leave even when card values and the deck are ignored, so 0 does not
// promise a winnable deal. Removing a card only ever frees others, so the order of removal doesn't
// change the result.
int stuckCards(const Level& level) {
    const auto covers = coveredBy(level);
    const size_t n = level.cards.size();
    std::vector<bool> gone(n, false);
    bool rocks = false, snow = false, redSnow = false;
    auto countProp = [&](int prop) {
        int k = 0;
        for (size_t i = 0; i < n; ++i) {
            k += !gone[i] && level.cards[i].prop == prop && level.cards[i].id != kHammerId;
        }
        return k;
    };
    // A card is free once its obstacle is released and every card on it is gone. The hammer card
    // skips the obstacle test, so only covering cards can hold it.
    auto isFree = [&](size_t i) {
        const LevelCard& c = level.cards[i];
        if (c.id != kHammerId) {
            if ((c.prop == kPropRocks && !rocks) || (c.prop == kPropSnow && !snow) ||
                (c.prop == kPropRedSnow && !redSnow)) {
                return false;
            }
        }
        for (int k : covers[i]) {
            if (!gone[static_cast<size_t>(k)]) {
                return false;
            }
        }
        return true;
    };
    size_t left = n;
    bool progress = true;
    // A card freed behind the scan waits for the next pass. Each pass that continues the loop has
    // removed at least one card, so it ends after at most n passes.
    while (progress && left > 0) {
        progress = false;
        for (size_t i = 0; i < n; ++i) {
            if (gone[i] || !isFree(i)) {
                continue;
            }
            // Marked gone before countProp runs, so that a card doesn't count itself. With two ice
            // cards, the first leaves a count of 1 and snow stays locked; the second leaves 0 and
            // releases it.
            gone[i] = true;
            --left;
            progress = true;
            const LevelCard& c = level.cards[i];
            if (c.id == kHammerId) {
                rocks = true;
            } else if (c.prop == kPropIce && countProp(kPropIce) == 0) {
                snow = true;
            } else if (c.prop == kPropRice && countProp(kPropRice) == 0) {
                redSnow = true;
            }
        }
    }
    return static_cast<int>(left);
}

namespace {

// One line of a level check's findings, printf-style.
__attribute__((format(printf, 2, 3))) void addProblem(std::vector<std::string>& problems,
                                                      const char* fmt, ...) {
    // A longer finding is cut to 255 characters. The format attribute lets the compiler check the
    // arguments against the format string.
    char line[256];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(line, sizeof line, fmt, args);
    va_end(args);
    problems.emplace_back(line);
}

}  // namespace

// Carries on after each finding, so one call reports all it can detect. A single card may be
// reported several times, for instance once for each screen size it doesn't fit.
std::vector<std::string> checkLevel(const Level& level) {
    std::vector<std::string> problems;
#define problem(...) addProblem(problems, __VA_ARGS__)
    const int n = static_cast<int>(level.cards.size());
    if (n < kMinCards || n > kMaxCards) {
        problem("%d cards, not %d to %d", n, kMinCards, kMaxCards);
    }
    const int d = static_cast<int>(level.deck.size());
    if (d < kMinDeck || d > kMaxDeck) {
        problem("%d deck cards, not %d to %d", d, kMinDeck, kMaxDeck);
    }
    for (int v : level.deck) {
        if (v < 1 || v > 52) {
            problem("deck value %d outside 1 to 52", v);
        }
    }
    // The table draws its pool positions from one bag of 1 to 52: the first 52 cards that are
    // not the hammer never share one.
    std::vector<int> seenAt(53, 0);
    // seenAt holds the 1-based number of the first card with each id, 0 meaning none yet. If cards
    // 3 and 7 both hold 12, the finding names 3 and 7, and a later repeat is again reported
    // against 3. Ids out of range still count towards the 52 but are reported in the next loop.
    for (int i = 0, plain = 0; i < n && plain < 52; ++i) {
        const int id = level.cards[static_cast<size_t>(i)].id;
        if (id == kHammerId) {
            continue;
        }
        ++plain;
        if (id >= 1 && id <= 52 && seenAt[static_cast<size_t>(id)] != 0) {
            problem("cards %d and %d hold the same pool position %d",
                    seenAt[static_cast<size_t>(id)], i + 1, id);
        } else if (id >= 1 && id <= 52) {
            seenAt[static_cast<size_t>(id)] = i + 1;
        }
    }
    int ice = 0, snow = 0, rice = 0, redSnow = 0, rocks = 0, hammers = 0;
    for (int i = 0; i < n; ++i) {
        const LevelCard& c = level.cards[static_cast<size_t>(i)];
        if (c.id == kHammerId) {
            ++hammers;
            if (i == 0) {
                problem(
                    "card 1 is the hammer card: it has no card before it to take a number from");
            }
            if (c.prop != kPropHammer) {
                problem("card %d: the hammer card has prop %d", i + 1, c.prop);
            }
        } else if (c.id < 1 || c.id > 52) {
            problem("card %d: id %d is neither a pool position nor the hammer", i + 1, c.id);
        }
        switch (c.prop) {
            case kPropNone:
            case kPropIvy:
            case kPropHammer:
                break;
            case kPropIce:
                ++ice;
                break;
            case kPropSnow:
                ++snow;
                break;
            case kPropRice:
                ++rice;
                break;
            case kPropRedSnow:
                ++redSnow;
                break;
            case kPropRocks:
                ++rocks;
                break;
            default:
                problem("card %d: unknown prop %d", i + 1, c.prop);
        }
        // Together with the test above, this ties the hammer's id and its prop to each other in
        // both directions.
        if (c.prop == kPropHammer && c.id != kHammerId) {
            problem("card %d: prop hammer on an ordinary card", i + 1);
        }
        if (c.r < -180 || c.r > 180) {
            problem("card %d: rotation %d", i + 1, c.r);
        }
        for (const Screen& s : screens()) {
            const Box b = cardBox(c, s.width, s.height);
            if (!b.inside(s.playArea)) {
                problem("card %d at (%d, %d) leaves the play area of %gx%g", i + 1, c.x, c.y,
                        s.width, s.height);
            }
            for (size_t f = 0; f < s.furniture.size(); ++f) {
                if (b.intersects(s.furniture[f])) {
                    problem("card %d at (%d, %d) lies on the %s of %gx%g", i + 1, c.x, c.y,
                            s.furnitureNames[f].c_str(), s.width, s.height);
                }
            }
        }
    }
    if (snow > 0 && ice == 0) {
        problem("%d snow cards but no ice card to release them", snow);
    }
    if (redSnow > 0 && rice == 0) {
        problem("%d red snow cards but no rice card to release them", redSnow);
    }
    if (rocks > 0 && hammers == 0) {
        problem("%d rock cards but no hammer card", rocks);
    }
    if (hammers > 1) {
        problem("%d hammer cards", hammers);
    }
    if (hammers > 0 && rocks == 0) {
        problem("a hammer card but no rocks");
    }
    const auto covers = coveredBy(level);
    for (int i = 0; i < n; ++i) {
        if (level.cards[static_cast<size_t>(i)].id == kHammerId &&
            covers[static_cast<size_t>(i)].empty()) {
            problem("card %d: the hammer card lies open, nothing uncovers it", i + 1);
        }
    }
    // Counts cards playable at once: uncovered, not the hammer and not held by rocks, snow or red
    // snow. Ice, ivy and rice cards count as open.
    int open = 0;
    for (int i = 0; i < n; ++i) {
        const LevelCard& c = level.cards[static_cast<size_t>(i)];
        const bool locked = c.prop == kPropRocks || c.prop == kPropSnow || c.prop == kPropRedSnow;
        open += covers[static_cast<size_t>(i)].empty() && !locked && c.id != kHammerId;
    }
    if (open < 2) {
        problem("only %d card(s) open at the start", open);
    }
    // Finds deadlocks that the counts above miss. With a snow card lying on the only ice card, the
    // snow waits for the ice and the ice for the snow, so both are stuck although an ice card
    // exists.
    if (const int stuck = stuckCards(level); stuck > 0) {
        problem("%d card(s) can never be cleared", stuck);
    }
    return problems;
}
#undef problem

}  // namespace assetgen::levels
