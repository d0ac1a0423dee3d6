// Keyboard and controller play: a focus over the free cards, and keys for the deck and undo.
#include <cmath>
#include <limits>

#include "engine/base/Log.h"
#include "engine/ui/FocusRing.h"
#include "model/CardGeometry.h"
#include "play/GameLayer.h"
#include "view/CardNode.h"

namespace {

// How much a step sideways counts against a step in the asked direction when the next card
// is chosen: a card straight ahead wins over a nearer one off to the side.
constexpr float kSideWeight = 2.5f;

}  // namespace

bool GameLayer::isFocusable(int id) const {
    const auto it = floatCards.find(id);
    return it != floatCards.end() && !board.isCovered(refOf(it->second));
}

int GameLayer::nearestFreeCard(const mf::Vec2& from, const mf::Vec2& direction) const {
    int best = -1;
    float bestScore = std::numeric_limits<float>::max();
    for (const auto& [id, card] : floatCards) {
        if (id == focusId || !isFocusable(id)) {
            continue;
        }
        const mf::Vec2 d = card->getPosition() - from;
        float score = d.length();
        if (direction.x != 0 || direction.y != 0) {
            const float ahead = d.x * direction.x + d.y * direction.y;
            if (ahead <= 1) {
                continue;
            }
            const float side = std::fabs(d.x * direction.y - d.y * direction.x);
            score = ahead + kSideWeight * side;
        }
        if (score < bestScore) {
            bestScore = score;
            best = id;
        }
    }
    return best;
}

void GameLayer::setFocus(int id) {
    focusId = id;
    if (focusRing == nullptr) {
        focusRing = mf::ui::FocusRing::create();
        addChild(focusRing, 300);
    }
    const auto it = floatCards.find(id);
    if (it == floatCards.end()) {
        focusRing->setVisible(false);
        return;
    }
    focusRing->frame(it->second->getPosition(), mf::Size(kCardWidth, kCardHeight),
                     it->second->getRotation());
}

void GameLayer::followFocus() {
    if (focusRing == nullptr || focusId < 0) {
        return;
    }
    if (isFocusable(focusId)) {
        setFocus(focusId);  // the card may still be moving into place
        return;
    }
    // The focused card was played or covered: the nearest free card takes the focus.
    const int next = nearestFreeCard(focusRing->getPosition(), mf::Vec2());
    setFocus(next);
}

void GameLayer::onPlayKey(mf::KeyCode key) {
    using K = mf::KeyCode;
    // Dialogs over the table take the keys themselves; once the level is over no key plays.
    if (resultShown) {
        return;
    }
    const struct {
        K key;
        mf::Vec2 direction;
    } moves[] = {{K::Left, {-1, 0}}, {K::Right, {1, 0}}, {K::Up, {0, 1}}, {K::Down, {0, -1}}};
    for (const auto& m : moves) {
        if (key != m.key) {
            continue;
        }
        if (focusId < 0 || !isFocusable(focusId)) {
            // The first press picks the free card nearest the deck.
            setFocus(nearestFreeCard(deckPos, mf::Vec2()));
        } else {
            const int next = nearestFreeCard(floatCards.at(focusId)->getPosition(), m.direction);
            if (next >= 0) {
                setFocus(next);
            }
        }
        return;
    }
    if (key == K::Enter || key == K::Space) {
        if (focusId >= 0 && isFocusable(focusId) && !isBusy()) {
            CardNode* card = floatCards.at(focusId);
            if (!card->isTurning()) {
                clickCard(card);
            }
        }
    } else if (key == K('D')) {
        if (!isBusy()) {
            popDeckCard(false);
        }
    } else if (key == K('Z')) {
        undo();
    } else if (key == K('H')) {
        askHint();
    }
}
