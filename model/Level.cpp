/*
 * Turns a level's JSON text into table cards and deck cards. Each constructor ends in
 * ParseLevelText, which looks up ordinary cards by position in a shuffled pool, so the same file
 * deals different cards after another shuffle. Table cards are read before deck cards, because
 * deck cards take their id from the last table card. A bad entry is logged and skipped, while text
 * that doesn't parse or has no object at its root adds no cards at all.
 */
#include "model/Level.h"

#include <rapidjson/document.h>

#include "engine/base/Json.h"
#include "engine/base/Log.h"
#include "engine/base/Singleton.h"
#include "engine/platform/FileUtils.h"
#include "model/CardInfoManager.h"

namespace {

// The integer members of one "cards" entry, 0 when missing. False (with the reason in `why`)
// when the entry is not an object or a member is there but is not a 32-bit integer.
struct Entry {
    int x = 0, y = 0, r = 0, id = 0, prop = 0;
};
bool readEntry(const rapidjson::Value& v, Entry& e, std::string& why) {
    if (!v.IsObject()) {
        why = "it is not an object";
        return false;
    }
    const struct {
        const char* name;
        int* out;
    } members[] = {{"x", &e.x}, {"y", &e.y}, {"r", &e.r}, {"id", &e.id}, {"prop", &e.prop}};
    for (const auto& m : members) {
        if (!v.HasMember(m.name)) {
            continue;
        }
        const rapidjson::Value& value = v[m.name];
        if (!value.IsInt()) {
            why = std::string("\"") + m.name + "\" is not an integer";
            return false;
        }
        *m.out = value.GetInt();
    }
    // Runs after all members are read, so the message can show both coordinates. Exactly
    // kMaxCoordinate is still accepted.
    for (const int c : {e.x, e.y}) {
        if (c < -CLevel::kMaxCoordinate || c > CLevel::kMaxCoordinate) {
            why = "the position " + std::to_string(e.x) + ", " + std::to_string(e.y) +
                  " is beyond " + std::to_string(CLevel::kMaxCoordinate) + " either way";
            return false;
        }
    }
    // A missing "id" is still 0 and is rejected here. The pool lookup is 1-based and unchecked, so
    // 0 would read before its first entry.
    if (e.id <= 0) {
        why = "\"id\" " + std::to_string(e.id) + " is not 1 or more";
        return false;
    }
    return true;
}

}  // namespace

PropCardType propFromCode(int code) {
    switch (code) {
        case 22:
            return PropIvy;
        case 31:
            return PropSnow;
        case 32:
            return PropRocks;
        case 33:
            return PropRice;
        case 41:
            return PropIce;
        case 42:
            return PropHammer;
        case 43:
            return PropRedSnow;
        default:
            return PropNone;
    }
}

// Inverts propFromCode by trying each code it knows, so the list must gain every code added there.
// PropNone and PropIvyCopy have no code and give 0, which propFromCode reads back as PropNone.
int propCode(PropCardType prop) {
    for (const int code : {22, 31, 32, 33, 41, 42, 43}) {
        if (propFromCode(code) == prop) {
            return code;
        }
    }
    return 0;
}

std::string CLevel::fileName(int number) {
    return "level/level_a_" + std::to_string(number) + ".json";
}

// The shuffle must come first, since parsing copies suits and numbers out of the pool. The parse
// result is dropped, so a failed load shows only in the log and in the absence of cards.
CLevel::CLevel(int number) : levelNumber(number) {
    mf::Singleton<CCardInfoManager>::getInstance()->Shuffle();
    ParseLevelData();
}

// Deals from the given pool in its present order without shuffling, so equal pools and texts give
// equal levels.
CLevel::CLevel(int number, const std::string& text, const CCardInfoManager& pool)
    : levelNumber(number) {
    ParseLevelText(fileName(number), text, pool);
}

void CLevel::addFloatCard(CardInfo& card) {
    floatList.push_back(card);
}

int CLevel::ParseLevelData() {
    mf::log("CLevel::ParseLevelData() enter");
    const std::string file = fileName(levelNumber);
    const std::string text = mf::FileUtils::getInstance()->getStringFromFile(file);
    return ParseLevelText(file, text, *mf::Singleton<CCardInfoManager>::getInstance());
}

// Returns 1 when the root is unusable and 0 otherwise, even if entries were skipped. Cards are
// appended without clearing the lists, so a second call would add to the first.
int CLevel::ParseLevelText(const std::string& file, const std::string& text,
                           const CCardInfoManager& poolCards) {
    const CCardInfoManager* pool = &poolCards;
    rapidjson::Document doc;
    const mf::json::ParseResult parsed = mf::json::parse(text, doc);
    if (!parsed) {
        mf::log("read json file %s failed because of %d", file.c_str(), int(parsed.code));
        return 1;
    }
    if (!doc.IsObject()) {
        mf::log("CLevel: %s is not a level (its root is not an object)", file.c_str());
        return 1;
    }
    // (Members are looked up with HasMember and [] rather than by comparing iterators, which
    // this RapidJSON's iterators make ambiguous under C++20 for some compilers.)
    const rapidjson::Value* cards = doc.HasMember("cards") ? &doc["cards"] : nullptr;
    if (cards != nullptr && !cards->IsArray()) {
        mf::log("CLevel: %s \"cards\" is not a list; no table cards", file.c_str());
    } else if (cards != nullptr) {
        // For example, a hammer after a 7 gets number 7, and so does a sword right after that
        // hammer. Skipped entries leave the value unchanged.
        int previousNumber = 1;  // what a special card first in the list repeats
        const auto& list = cards->GetArray();
        for (rapidjson::SizeType i = 0; i < list.Size(); ++i) {
            // Counts accepted cards, so skipped entries don't use up the limit.
            if (floatList.size() >= size_t(kMaxTableCards)) {
                mf::log("CLevel: %s has more than %d table cards; cards[%u] and after left out",
                        file.c_str(), kMaxTableCards, unsigned(i));
                break;
            }
            Entry e;
            std::string why;
            if (!readEntry(list[i], e, why)) {
                mf::log("CLevel: %s cards[%u] skipped: %s", file.c_str(), unsigned(i), why.c_str());
                continue;
            }
            CardInfo card;
            if (e.id <= CCardInfoManager::kPoolSize) {
                const tagCardItem item = pool->GetCard(e.id);
                card.suit = item.suit;
                card.number = item.number;
            } else {
                card.suit = CardSuit(e.id);
                card.number = previousNumber;
                if (e.id != SuitHammer && e.id != SuitSword) {
                    // Kept in its place, but no picture and no rule belong to it.
                    mf::log("CLevel: %s cards[%u] has the id %d, which names no card", file.c_str(),
                            unsigned(i), e.id);
                }
            }
            card.prop = e.id == SuitHammer ? PropHammer : propFromCode(e.prop);
            card.x = e.x;
            card.y = e.y;
            card.rotation = e.r;
            // Skipped entries still count: if the second of three is bad, the others get ids 1 and
            // 3. An id is therefore not an index into floatList.
            card.id = int(i) + 1;
            previousNumber = card.number;
            addFloatCard(card);
        }
    }

    const rapidjson::Value* deck = doc.HasMember("deck") ? &doc["deck"] : nullptr;
    if (deck != nullptr && !deck->IsArray()) {
        mf::log("CLevel: %s \"deck\" is not a list; no deck cards", file.c_str());
    } else if (deck != nullptr) {
        // Every deck card shares this id, or 0 when the table is empty.
        const int lastId = floatList.empty() ? 0 : floatList.back().id;
        const auto& list = deck->GetArray();
        for (rapidjson::SizeType j = 0; j < list.Size(); ++j) {
            const rapidjson::Value& v = list[j];
            // IsInt is tested first because GetInt requires an integer. The range keeps GetCard
            // within the pool and bars hammer and sword ids from the deck.
            if (!v.IsInt() || v.GetInt() < 1 || v.GetInt() > CCardInfoManager::kPoolSize) {
                mf::log("CLevel: %s deck[%u] skipped: not a pool position from 1 to 52",
                        file.c_str(), unsigned(j));
                continue;
            }
            const tagCardItem item = pool->GetCard(v.GetInt());
            CardInfo card;
            card.suit = item.suit;
            card.number = item.number;
            card.fromDeck = 1;
            card.id = lastId;
            deckList.push_back(card);
        }
    }
    return 0;
}
