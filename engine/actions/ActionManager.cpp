/*
 * Keeps one list of entries, each tying a retained action to its node, and steps those that are
 * neither dead nor paused in the order they were added. Removal marks an entry dead; compact then
 * takes the dead ones out and releases their actions, but waits while update is walking the list.
 * A step may therefore add or remove actions without shifting the indexes that update uses.
 */
#include "engine/actions/ActionManager.h"

#include <algorithm>

#include "engine/actions/Action.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace mf {

ActionManager::~ActionManager() {
    // Dead entries still hold their retain, so every entry is released; stop is not called.
    for (auto& e : _entries) {
        e.action->release();
    }
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (action == nullptr || target == nullptr) {
        return;
    }
    for (const auto& e : _entries) {
        // A dead entry does not count, so an action removed earlier in the same update can be
        // added again; each entry holds its own retain.
        if (e.action == action && !e.dead) {
            log("ActionManager: the action is already running; run a clone of it instead");
            return;
        }
    }
    action->retain();
    _entries.push_back(Entry{action, target, paused, false});
    action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
    for (auto& e : _entries) {
        if (e.action == action && !e.dead) {
            e.dead = true;
            e.action->stop();
        }
    }
    compact();
}

void ActionManager::removeActionByTag(int tag, const Node* target) {
    for (auto& e : _entries) {
        if (!e.dead && e.target == target && e.action->getTag() == tag) {
            e.dead = true;
            e.action->stop();
            // Only the earliest added match goes; others with the same tag run on.
            break;
        }
    }
    compact();
}

void ActionManager::removeAllActionsFromTarget(const Node* target) {
    for (auto& e : _entries) {
        if (!e.dead && e.target == target) {
            e.dead = true;
            e.action->stop();
        }
    }
    compact();
}

void ActionManager::forgetTarget(const Node* target) {
    for (auto& e : _entries) {
        if (!e.dead && e.target == target) {
            e.dead = true;
            e.action->setTarget(nullptr);
        }
    }
    compact();
}

void ActionManager::removeAllActions() {
    for (auto& e : _entries) {
        if (!e.dead) {
            e.dead = true;
            e.action->stop();
        }
    }
    compact();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    for (const auto& e : _entries) {
        if (!e.dead && e.target == target && e.action->getTag() == tag) {
            return e.action;
        }
    }
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    return static_cast<size_t>(std::count_if(_entries.begin(), _entries.end(), [&](const Entry& e) {
        return !e.dead && e.target == target;
    }));
}

size_t ActionManager::getNumberOfRunningActions() const {
    return static_cast<size_t>(
        std::count_if(_entries.begin(), _entries.end(), [](const Entry& e) { return !e.dead; }));
}

void ActionManager::pauseTarget(const Node* target) {
    for (auto& e : _entries) {
        if (e.target == target) {
            // The flag sits on the entries present now; an action added later brings its own. Time
            // does not pass for a paused action, as its step is not called.
            e.paused = true;
        }
    }
}

void ActionManager::resumeTarget(const Node* target) {
    for (auto& e : _entries) {
        if (e.target == target) {
            e.paused = false;
        }
    }
}

void ActionManager::compact() {
    if (_updating > 0) {
        return;
    }
    // The partition keeps the living entries in order and the dead ones whole behind them;
    // remove_if would leave unspecified values there and lose the actions to release.
    auto dead = std::stable_partition(_entries.begin(), _entries.end(),
                                      [](const Entry& e) { return !e.dead; });
    std::vector<Action*> toRelease;
    for (auto it = dead; it != _entries.end(); ++it) {
        toRelease.push_back(it->action);
    }
    _entries.erase(dead, _entries.end());
    // Releasing can destroy actions that hold nodes; do it after the list is consistent.
    for (Action* a : toRelease) {
        a->release();
    }
}

void ActionManager::update(float dt) {
    ++_updating;
    // Actions added while stepping start stepping next frame.
    const size_t count = _entries.size();
    for (size_t i = 0; i < count; ++i) {
        if (_entries[i].dead || _entries[i].paused) {
            continue;
        }
        // The pointer is copied because the step may grow the vector and move its entries; the
        // entry's retain keeps the action alive until compact.
        Action* action = _entries[i].action;
        // Keep the target alive while its action steps: a callback may remove it.
        RefPtr<Node> keep(_entries[i].target);
        action->step(dt);
        // The entry may have been removed (and the vector grown) meanwhile.
        if (!_entries[i].dead && action->isDone()) {
            // Marked before stop, so a removal made from within stop passes over this entry.
            _entries[i].dead = true;
            action->stop();
        }
    }
    --_updating;
    compact();
}

}  // namespace mf
