/*
 * Makes deals of a level, either by repeating the play screen's random draws for a given clock or
 * by reading a deal from JSON, and writes deals as JSON. Both ways put the covering links on the
 * table cards before the faces are dealt. `LevelDealer` works the covering out once, in its
 * constructor, and copies it into each deal, while `parseDeal` has `layOut` compute it for the
 * table it has read.
 */
#include "solver/Deal.h"

#include <initializer_list>
#include <set>
#include <utility>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "board/Rules.h"
#include "engine/base/Random.h"
#include "model/CardInfoManager.h"
#include "model/Level.h"

namespace solver {

namespace {

// Any screen will do: moving every card by the same amount changes no overlap.
const mf::Size kScreen(1136, 640);

// Old links are cleared first, so a table can go through here again. `positions[i]` belongs to
// `table[i]`; the two must keep the same order.
void computeCovering(std::vector<CardInfo>& table) {
    std::vector<mf::Vec2> positions;
    positions.reserve(table.size());
    for (CardInfo& c : table) {
        c.coveredBy.clear();
        c.belowCount = 0;
        positions.push_back(rules::tablePosition(c.x, c.y, kScreen));
    }
    rules::computeCovering(table, positions);
}

// The rules get pointers to the cards, so what they change lands in `table` itself. `deal` keeps
// the result as `plantedSword`.
int setFaces(std::vector<CardInfo>& table, bool mayPlant) {
    std::vector<CardInfo*> cards;
    cards.reserve(table.size());
    for (CardInfo& c : table) {
        cards.push_back(&c);
    }
    return rules::dealFaces(cards, mayPlant, {});
}

}  // namespace

// Plants no sword, so the result of `setFaces` is not needed.
void layOut(std::vector<CardInfo>& table) {
    computeCovering(table);
    setFaces(table, false);
}

LevelDealer::LevelDealer(int levelIndex, std::string text)
    : index_(levelIndex), text_(std::move(text)) {
    // This level is built only for the places of its cards, so the pool needs no shuffle. It
    // relies on the table having the same places in the same order whatever the pool holds.
    const CCardInfoManager unshuffled;
    CLevel level(index_ + 1, text_, unshuffled);
    // This has to be read before the next line moves `floatList` away.
    readable_ = !level.floatList.empty() || !level.deckList.empty();
    covering_ = std::move(level.floatList);
    computeCovering(covering_);
}

// The random source is seeded from `clock` alone, cut to an unsigned int, so the same clock
// repeats the same deal. The dealer itself is not changed and can serve many clocks.
Deal LevelDealer::deal(long long clock) const {
    // The order of the draws is the play screen's: the pool shuffle seeded with the time,
    // then the draw that decides whether a sword card is planted.
    mf::random::Source source(static_cast<unsigned>(clock));
    CCardInfoManager pool;
    pool.Shuffle(source);
    CLevel level(index_ + 1, text_, pool);
    Deal d;
    d.table = std::move(level.floatList);
    d.deck = std::move(level.deckList);
    for (size_t i = 0; i < d.table.size() && i < covering_.size(); ++i) {
        d.table[i].coveredBy = covering_[i].coveredBy;
        d.table[i].belowCount = covering_[i].belowCount;
    }
    bool mayPlant = false;
    // The extra number is drawn only on levels that may get a sword, and only after the shuffle;
    // drawing it earlier would shift the numbers the shuffle gets.
    if (rules::levelMayGetSword(index_)) {
        mayPlant = rules::plantsSword(source.fraction());
    }
    d.plantedSword = setFaces(d.table, mayPlant);
    return d;
}

// --- the deal file ----------------------------------------------------------------------------

std::string toJson(const Deal& deal) {
    rapidjson::StringBuffer out;
    rapidjson::Writer<rapidjson::StringBuffer> w(out);
    auto object = [&w](std::initializer_list<std::pair<const char*, int>> members) {
        w.StartObject();
        for (const auto& [name, value] : members) {
            w.Key(name);
            w.Int(value);
        }
        w.EndObject();
    };
    w.StartObject();
    w.Key("cards");
    w.StartArray();
    // Ids, covering and the planted sword are not written: `parseDeal` numbers the cards afresh,
    // lays them out and finds the sword by its suit.
    for (const CardInfo& c : deal.table) {
        object({{"x", c.x},
                {"y", c.y},
                {"r", c.rotation},
                {"suit", c.suit},
                {"number", c.number},
                {"prop", propCode(c.prop)}});
    }
    w.EndArray();
    w.Key("deck");
    w.StartArray();
    for (const CardInfo& c : deal.deck) {
        object({{"suit", c.suit}, {"number", c.number}});
    }
    w.EndArray();
    w.EndObject();
    return std::string(out.GetString(), out.GetSize()) + "\n";
}

namespace {

// Reads the integer member `name` of `v` into `out` (left as it is when missing); false with
// the reason in `why` when it is there and not an integer in [lo, hi].
bool readInt(const rapidjson::Value& v, const char* name, int lo, int hi, int& out,
             std::string& why) {
    if (!v.HasMember(name)) {
        return true;
    }
    const rapidjson::Value& m = v[name];
    if (!m.IsInt() || m.GetInt() < lo || m.GetInt() > hi) {
        why = std::string("\"") + name + "\" is not a whole number from " + std::to_string(lo) +
              " to " + std::to_string(hi);
        return false;
    }
    out = m.GetInt();
    return true;
}

bool readSuitAndNumber(const rapidjson::Value& v, CardInfo& c, std::string& why) {
    if (!v.IsObject()) {
        why = "it is not an object";
        return false;
    }
    // Both start values lie outside the ranges read below, so a missing member, which `readInt`
    // lets pass, is still noticed afterwards.
    int suit = -1;
    int number = 0;
    if (!readInt(v, "suit", 0, SuitSword, suit, why) || !readInt(v, "number", 1, 13, number, why)) {
        return false;
    }
    if (suit < 0 || number == 0) {
        why = "it needs a \"suit\" and a \"number\"";
        return false;
    }
    // The range check only set the outer bounds, so a suit of 50 gets this far and is refused
    // here.
    if (suit > Suit3 && suit != SuitHammer && suit != SuitSword) {
        why = "\"suit\" " + std::to_string(suit) + " is none of 0 to 3, 105 and 106";
        return false;
    }
    c.suit = CardSuit(suit);
    c.number = number;
    return true;
}

}  // namespace

std::optional<Deal> parseDeal(const std::string& text, std::string* error) {
    auto fail = [error](const std::string& why) -> std::optional<Deal> {
        if (error != nullptr) {
            *error = why;
        }
        return std::nullopt;
    };
    rapidjson::Document doc;
    // The iterative parser keeps its nesting on the heap, so deeply nested text does not use up
    // the call stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
    if (doc.HasParseError()) {
        return fail("not JSON (error " + std::to_string(int(doc.GetParseError())) + " at offset " +
                    std::to_string(doc.GetErrorOffset()) + ")");
    }
    if (!doc.IsObject() || !doc.HasMember("cards") || !doc["cards"].IsArray() ||
        !doc.HasMember("deck") || !doc["deck"].IsArray()) {
        return fail("a deal is an object with the lists \"cards\" and \"deck\"");
    }
    if (doc["cards"].Size() > kMaxTableCards || doc["deck"].Size() > kMaxDeckCards) {
        return fail("a deal holds at most " + std::to_string(kMaxTableCards) + " table cards and " +
                    std::to_string(kMaxDeckCards) + " deck cards");
    }
    Deal d;
    const auto& cards = doc["cards"].GetArray();
    for (rapidjson::SizeType i = 0; i < cards.Size(); ++i) {
        CardInfo c;
        std::string why;
        int prop = 0;
        // Places stay well inside what a float keeps exactly.
        if (!readSuitAndNumber(cards[i], c, why) ||
            !readInt(cards[i], "x", -100000, 100000, c.x, why) ||
            !readInt(cards[i], "y", -100000, 100000, c.y, why) ||
            !readInt(cards[i], "r", -3600, 3600, c.rotation, why) ||
            !readInt(cards[i], "prop", 0, 99, prop, why)) {
            return fail("cards[" + std::to_string(i) + "]: " + why);
        }
        // `PropNone` is also the answer for an unknown code, so the plain 0 is let through before
        // asking.
        if (prop != 0 && propFromCode(prop) == PropNone) {
            return fail("cards[" + std::to_string(i) + "]: \"prop\" " + std::to_string(prop) +
                        " is no prop code");
        }
        // A hammer card gets its prop from its suit, whatever "prop" says.
        c.prop = c.suit == SuitHammer ? PropHammer : propFromCode(prop);
        // Ids start at 1, which leaves 0 free to mean no planted sword.
        c.id = int(i) + 1;
        d.table.push_back(c);
    }
    // Deck cards all share the last table card's id: after 20 table cards each has 20, and with an
    // empty table 0.
    const int lastId = d.table.empty() ? 0 : d.table.back().id;
    const auto& deck = doc["deck"].GetArray();
    for (rapidjson::SizeType i = 0; i < deck.Size(); ++i) {
        CardInfo c;
        std::string why;
        if (!readSuitAndNumber(deck[i], c, why)) {
            return fail("deck[" + std::to_string(i) + "]: " + why);
        }
        if (c.suit > Suit3) {
            return fail("deck[" + std::to_string(i) + "]: a deck card has a suit from 0 to 3");
        }
        c.fromDeck = 1;
        c.id = lastId;
        d.deck.push_back(c);
    }
    // The covering depends on the whole table, so this waits until the last card is in.
    layOut(d.table);
    for (const CardInfo& c : d.table) {
        // With several sword cards, the first in table order is taken.
        if (c.suit == SuitSword && d.plantedSword == 0) {
            d.plantedSword = c.id;
        }
    }
    return d;
}

}  // namespace solver
