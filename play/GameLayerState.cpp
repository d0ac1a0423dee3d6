// The play screen's board state as JSON (the "game" member of the state dump; docs/state.md).
#include <cmath>
#include <optional>
#include <string>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/base/Json.h"
#include "engine/base/Singleton.h"
#include "engine/ui/Button.h"
#include "play/GameHeader.h"
#include "play/GameLayer.h"
#include "progress/UserData.h"
#include "view/CardNode.h"

namespace {

using Writer = mf::StateDump::Writer;

void number(Writer& w, double v) {
    // JSON has no form for NaN or infinity; null keeps the key paired with a value.
    if (!std::isfinite(v)) {
        w.Null();
        return;
    }
    const double r = std::round(v * 1000) / 1000;
    // The 1e9 bound keeps the cast to int64_t in range; larger whole values are written as
    // doubles.
    if (r == std::floor(r) && std::fabs(r) < 1e9) {
        w.Int64(int64_t(r));
    } else {
        w.Double(r);
    }
}

void key(Writer& w, const char* k) {
    w.Key(k);
}

// Writes one card as a complete object, in the same form for the table, the deck, the waste and
// the sword row. Model fields come from the CardInfo, while position, rotation and z order are the
// node's at this moment, so a card in flight shows a point on its way.
void card(Writer& w, const CardNode* c) {
    const CardInfo& info = c->getCardInfo();
    w.StartObject();
    key(w, "id");
    w.Int(info.id);
    key(w, "suit");
    w.Int(int(info.suit));
    key(w, "number");
    w.Int(info.number);
    key(w, "prop");
    w.Int(int(info.prop));
    key(w, "fromDeck");
    w.Int(info.fromDeck);
    key(w, "faceUp");
    w.Bool(c->isFront());
    key(w, "overlay");
    // Tells whether the view has a prop sprite now, separately from the `prop` value of the model.
    w.Bool(c->getPropSprite() != nullptr);
    key(w, "turning");
    w.Bool(c->isTurning());
    key(w, "coveredBy");
    w.StartArray();
    for (int id : info.coveredBy) {
        w.Int(id);
    }
    w.EndArray();
    key(w, "belowCount");
    w.Int(info.belowCount);
    key(w, "x");
    number(w, c->getPositionX());
    key(w, "y");
    number(w, c->getPositionY());
    key(w, "rotation");
    number(w, c->getRotation());
    key(w, "zOrder");
    w.Int(c->getLocalZOrder());
    w.EndObject();
}

// Takes a container of card pointers and keeps its order. floatCards holds pairs of id and card,
// so writeState loops over it itself.
template <class List>
void cards(Writer& w, const char* name, const List& list) {
    key(w, name);
    w.StartArray();
    for (const CardNode* c : list) {
        card(w, c);
    }
    w.EndArray();
}

}  // namespace

// Only reads the screen. Each key must be followed by exactly one value and each start by its end,
// on both sides of every branch, or the JSON breaks.
void GameLayer::writeState(Writer& w) const {
    w.StartObject();
    key(w, "levelIndex");
    w.Int(levelIndex);
    // The daily deal's date and par; null on a level.
    key(w, "daily");
    if (dailyPlay) {
        w.StartObject();
        key(w, "date");
        const std::string date = daily::toString(dailyPlay->date);
        w.String(date.c_str());
        key(w, "par");
        w.Int(dailyPlay->par);
        w.EndObject();
    } else {
        w.Null();
    }
    const rules::Releases released = board.releases();
    key(w, "comboCount");
    w.Int(board.comboCount());
    key(w, "rocksReleased");
    w.Bool(released.rocks);
    key(w, "snowReleased");
    w.Bool(released.snow);
    key(w, "redSnowReleased");
    w.Bool(released.redSnow);
    // Counted on the board, while deckCards below lists the views.
    key(w, "deckCount");
    w.Int(int(board.deck().size()));
    key(w, "paused");
    w.Bool(paused);
    // Adds its members to the object that is open here, so it must leave that object open and
    // balanced.
    writeHintState(w);
    key(w, "pendingBatCards");
    w.Int(board.pendingBatCards());
    // The table card the keys act on, by id; null before the keys were used.
    key(w, "focus");
    if (focusId >= 0) {
        w.Int(focusId);
    } else {
        w.Null();
    }
    key(w, "endButtonVisible");
    w.Bool(endButton != nullptr && endButton->isVisible());
    // What the header shows: the points and coins that have landed there.
    key(w, "score");
    w.Int(scoreHeader != nullptr ? scoreHeader->getScore() : 0);
    key(w, "gold");
    w.Int(goldHeader != nullptr ? goldHeader->getGold() : 0);
    // Work still in flight. advancePlayback plays no step until the first five are zero; the last
    // two hold back only an undo step.
    const struct {
        const char* name;
        int value;
    } counters[] = {{"movingCards", movingCards},   {"movingSwords", movingSwords},
                    {"poppingCards", poppingCards}, {"flyingBats", flyingBats},
                    {"hammers", hammers},           {"flyingScores", flyingScores},
                    {"flyingGold", flyingGold}};
    for (const auto& c : counters) {
        key(w, c.name);
        w.Int(c.value);
    }
    key(w, "floatCards");
    w.StartArray();
    for (const auto& [id, c] : floatCards) {
        card(w, c);
    }
    w.EndArray();
    cards(w, "deckCards", deckCards);
    cards(w, "wasteCards", wasteCards);
    cards(w, "swordRow", swordRow);
    key(w, "undoLog");
    w.StartArray();
    // One inner array per undo entry. A deck card is written as the string "suit:number", such as
    // "2:11", and any other card as its integer id, so the two cannot be confused.
    for (const auto& entry : undoLog) {
        w.StartArray();
        for (const CardNode* c : entry) {
            const CardInfo& info = c->getCardInfo();
            if (info.fromDeck == 1) {
                const std::string s =
                    std::to_string(int(info.suit)) + ":" + std::to_string(info.number);
                w.String(s.c_str());
            } else {
                w.Int(info.id);
            }
        }
        w.EndArray();
    }
    w.EndArray();

    const UserData* store = mf::Singleton<UserData>::getInstance();
    key(w, "store");
    w.StartObject();
    // The stored gold, as opposed to the outer "gold", which is what the header shows.
    key(w, "gold");
    w.Int(store->_gold);
    key(w, "remove");
    w.Int(store->_remove);
    key(w, "refresh");
    w.Int(store->_refresh);
    key(w, "soundOff");
    w.Int(store->_soundOff);
    key(w, "musicOff");
    w.Int(store->_musicOff);
    key(w, "rate");
    w.Int(store->_rate);
    key(w, "swords");
    w.StartArray();
    for (int n : store->_swords) {
        w.Int(n);
    }
    w.EndArray();
    key(w, "lvls");
    // The level records are parsed and replayed into the writer, so they nest as JSON instead of
    // an escaped string. Absent or unparsable text gives null and leaves the rest of the dump
    // valid.
    rapidjson::Document records;
    const std::optional<std::string> text = store->_levelStorage->GetJsonString();
    if (!text || !mf::json::parse(*text, records)) {
        w.Null();
    } else {
        records.Accept(w);
    }
    w.EndObject();
    w.EndObject();
}

std::string GameLayer::dumpState() const {
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    // Also limits doubles that do not pass through number(), such as those in "lvls". RapidJSON
    // cuts the extra digits rather than rounding them.
    w.SetMaxDecimalPlaces(3);
    writeState(w);
    return buffer.GetString();
}
