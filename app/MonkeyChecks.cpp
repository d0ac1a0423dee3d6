/*
 * Gives the engine's random player its checks and touch targets for this game. Each check reads
 * the running scene or the saved progress and returns an empty string when all is well, or a
 * sentence that tells what broke. The checks find their objects by walking the scene tree, so they
 * hold no pointers to screens and pass quietly where a screen is not shown. The press check is the
 * one with state: it takes a snapshot before a touch and compares it afterwards.
 */
#include "app/MonkeyChecks.h"

#include "app/LoadingLayer.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/base/Singleton.h"
#include "engine/director/Director.h"
#include "engine/scene/Scene.h"
#include "engine/script/Monkey.h"
#include "levelmap/LevelSelect.h"
#include "levelmap/MapBtnUnit.h"
#include "play/GameLayer.h"
#include "progress/UserData.h"
#include "ui/ModelLayer.h"
#include "view/CardNode.h"

namespace {

// Walks depth first and adds a node before its children, so the result is in tree order. The cast
// also matches classes derived from T. The pointers are borrowed and hold only while the scene
// stays as it is.
template <class T>
void findAll(mf::Node* n, std::vector<T*>& out) {
    if (auto* t = dynamic_cast<T*>(n)) {
        out.push_back(t);
    }
    for (mf::Node* c : n->getChildren()) {
        findAll(c, out);
    }
}

template <class T>
std::vector<T*> inScene() {
    std::vector<T*> out;
    if (mf::Scene* s = mf::Director::getInstance()->getRunningScene()) {
        findAll(s, out);
    }
    return out;
}

// Null when no level is in play; the callers take that as nothing to check.
GameLayer* playScreen() {
    const auto layers = inScene<GameLayer>();
    return layers.empty() ? nullptr : layers.front();
}

// The board counts as busy while any of these animations still runs. Each counter has to return to
// 0 when its animations end, or the press check below would treat the board as busy for good.
bool busy(const GameLayer& g) {
    return g.movingCards > 0 || g.movingSwords > 0 || g.poppingCards > 0 || g.flyingBats > 0 ||
           g.hammers > 0;
}

// Every card of the level in exactly one place, as the board keeps them, and no card view
// shown in two places on the screen.
std::string cardsInOnePlace() {
    const GameLayer* g = playScreen();
    if (g == nullptr) {
        return "";
    }
    // The board's own rules come first; the views are compared only when the model is sound.
    const std::string board = g->getBoard().checkInvariants();
    if (!board.empty()) {
        return board;
    }
    std::map<const CardNode*, std::string> place;
    std::string broken;
    // Only the first fault is kept, as later ones often follow from it. The map is keyed by the
    // view's address, so a view listed twice in one pile is caught as well. A card with id 17
    // found on the table and then in the deck gives "card view 17 is in the table and the deck".
    auto put = [&](const CardNode* c, const char* where) {
        if (!broken.empty()) {
            return;
        }
        if (c == nullptr) {
            broken = std::string("an empty card view in the ") + where;
            return;
        }
        const auto [it, fresh] = place.emplace(c, where);
        if (!fresh) {
            broken = "card view " + std::to_string(c->getCardInfo().id) + " is in the " +
                     it->second + " and the " + where;
        }
    };
    for (const auto& [id, c] : g->getFloatCards()) {
        put(c, "table");
    }
    for (const CardNode* c : g->getDeckCards()) {
        put(c, "deck");
    }
    for (const CardNode* c : g->getWasteCards()) {
        put(c, "waste pile");
    }
    for (const CardNode* c : g->getSwordRow()) {
        put(c, "sword row");
    }
    return broken;
}

// Matters beyond the display: busy() tests for values above 0, so a counter that had slipped to -1
// would read 0 with one animation running, and the board would seem at rest.
std::string countersNotNegative() {
    const UserData* u = mf::Singleton<UserData>::getInstance();
    const std::pair<const char*, int> counters[] = {
        {"gold", u->_gold}, {"remove", u->_remove}, {"refresh", u->_refresh}};
    for (const auto& [name, v] : counters) {
        if (v < 0) {
            return std::string(name) + " is " + std::to_string(v);
        }
    }
    if (const GameLayer* g = playScreen()) {
        const std::pair<const char*, int> board[] = {
            {"score", g->GetScore()},           {"moving cards", g->movingCards},
            {"moving swords", g->movingSwords}, {"popping cards", g->poppingCards},
            {"flying bats", g->flyingBats},     {"hammers", g->hammers},
            {"flying scores", g->flyingScores}, {"flying gold", g->flyingGold}};
        for (const auto& [name, v] : board) {
            if (v < 0) {
                return std::string(name) + " is " + std::to_string(v);
            }
        }
    }
    return "";
}

std::string oneDialogPerKind() {
    std::map<std::string, int> open;
    for (const ModelLayer* m : inScene<ModelLayer>()) {
        const mf::Node* dialog = m->getModelNode();
        // The order of the tests matters: the count goes up only for a visible layer that has a
        // dialog, so hidden ones may share a kind with an open one. The second visible ExitNode
        // brings its count to 2 and is reported.
        if (dialog != nullptr && m->isVisible() && ++open[dialog->typeName()] > 1) {
            return std::string("two ") + dialog->typeName() + " dialogs are open";
        }
    }
    return "";
}

// What the game holds is what data.db holds.
std::string storeMatchesFile() {
    UserData* u = mf::Singleton<UserData>::getInstance();
    const mf::LocalStorage& s = u->storage();
    // The third column must agree with the value the game starts from when a key is missing. With
    // no "gold" stored, 500 in memory passes, while 480 is reported as "gold is 480 but data.db
    // holds nothing". A new saved number needs a row here to be checked.
    const struct {
        const char* key;
        int value;
        int unset;  // what a missing key reads as
    } ints[] = {{"gold", u->_gold, 500},      {"remove", u->_remove, 10},
                {"refresh", u->_refresh, 10}, {"sound", u->_soundOff, 0},
                {"music", u->_musicOff, 0},   {"rate", u->_rate, 0}};
    for (const auto& i : ints) {
        const std::optional<std::string> stored = s.get(i.key);
        const int v = stored ? std::atoi(stored->c_str()) : i.unset;
        if (v != i.value) {
            return std::string(i.key) + " is " + std::to_string(i.value) + " but data.db holds " +
                   stored.value_or("nothing");
        }
    }
    // Compared after parsing, so a difference in the text alone does not count.
    if (UserData::parseSwords(s.get("sword").value_or("")) != u->_swords) {
        return "the swords differ from data.db";
    }
    const std::optional<std::string> records = u->_levelStorage->GetJsonString();
    const std::optional<std::string> stored = s.get("lvls");
    // Records that have never been stored are not compared.
    if (stored && records != stored) {
        return "the level records differ from data.db";
    }
    return "";
}

// The dialog on top, if one is open.
const mf::Node* topDialog() {
    const ModelLayer* top = nullptr;
    // Later layers replace earlier ones, so the last visible one in tree order is taken as the
    // top.
    for (const ModelLayer* m : inScene<ModelLayer>()) {
        if (m->isVisible()) {
            top = m;
        }
    }
    return top;
}

// The rectangle of a widget's content on the screen.
mf::Rect screenRect(const mf::Node* n) {
    // Two opposite corners are converted and then sorted, so a mirrored node still gives a
    // positive size: corners (200, 50) and (100, 90) become x 100, y 50, width 100, height 40.
    const mf::Size s = n->getContentSize();
    const mf::Vec2 a = n->convertToWorldSpace(mf::Vec2(0, 0));
    const mf::Vec2 b = n->convertToWorldSpace(mf::Vec2(s.width, s.height));
    return mf::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x),
                    std::abs(b.y - a.y));
}

// Touches that lead somewhere: the open levels on the map (weighted, as most buttons there are
// locked), and on the play screen its free cards, the deck and the waste pile.
void playTargets(std::vector<mf::Rect>& out) {
    // No targets are offered on the screen behind an open dialog.
    if (topDialog() != nullptr) {
        return;
    }
    for (const MapBtnUnit* b : inScene<MapBtnUnit>()) {
        // The states are ordered, so those after Open count as open too.
        if (b->getState() >= Open && b->isVisible() && b->getSlice() != nullptr &&
            b->getSlice()->isVisible()) {
            // Twelve equal entries for each button: three open levels add 36 rectangles to the
            // list.
            out.insert(out.end(), 12, screenRect(b));
        }
    }
    const GameLayer* g = playScreen();
    if (g == nullptr) {
        return;
    }
    for (const auto& [id, c] : g->getFloatCards()) {
        if (!g->isCovered(c)) {
            const mf::Vec2 p = c->getPosition();
            // A 60 x 90 box centred on the card: a card at (100, 200) gives x from 70 to 130 and y
            // from 155 to 245.
            out.emplace_back(p.x - 30, p.y - 45, 60, 90);
        }
    }
    for (const mf::Vec2 p : {g->getDeckPos(), g->getWastePos()}) {
        out.emplace_back(p.x - 30, p.y - 45, 60, 90);
    }
}

// What the play screen held just before a touch. The card pointers are only compared and never
// followed, so it does not matter if a card has gone by then.
struct PressState {
    bool busy = false;
    const CardNode* touched = nullptr;
    const CardNode* sword = nullptr;
};
PressState g_beforePress;

}  // namespace

void registerMonkeyChecks() {
    // Restarts through the loading scene, so the play goes through the same start as a normal
    // launch.
    mf::Monkey::setRestart(
        [] { mf::Director::getInstance()->replaceScene(LoadingLayer::scene()); });
    mf::Monkey::addInvariant("cards", cardsInOnePlace);
    mf::Monkey::addInvariant("counters", countersNotNegative);
    mf::Monkey::addInvariant("dialogs", oneDialogPerKind);
    mf::Monkey::addInvariant("store", storeMatchesFile);
    // Random play draws every frame that could be shown again unwalked, which must come out the
    // same: a change that no node noted would stay off the screen.
    mf::Monkey::addInvariant("frames", []() -> std::string {
        const unsigned unnoted = mf::Director::getInstance()->getUnnotedChanges();
        return unnoted == 0
                   ? ""
                   : std::to_string(unnoted) + " frames drew something new with no change noted";
    });
    mf::Monkey::addTargetSource(playTargets);
    mf::Monkey::setFocus(topDialog);
    mf::Monkey::addPressCheck(
        [] {
            const GameLayer* g = playScreen();
            // Without a play screen the snapshot is reset, so an old busy flag cannot carry over
            // to the next level.
            g_beforePress = g == nullptr ? PressState{}
                                         : PressState{busy(*g), g->touchedCard, g->selectedSword};
        },
        []() -> std::string {
            const GameLayer* g = playScreen();
            // A board at rest may take the touch, so there is nothing to compare.
            if (g == nullptr || !g_beforePress.busy) {
                return "";
            }
            if (g->touchedCard != g_beforePress.touched ||
                g->selectedSword != g_beforePress.sword) {
                return "busy: a touch was taken while the board was busy";
            }
            return "";
        });
}
