#pragma once

#include <cstddef>
#include <vector>

#include "engine/base/Ref.h"

namespace mf {

class Action;
class Node;

// Runs every node's actions once a frame. Actions are retained while they run and released
// when they finish or are removed. Actions may add and remove actions while they run.
class ActionManager {
public:
    ~ActionManager();
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, const Node* target);
    void removeAllActionsFromTarget(const Node* target);
    // Drops the actions of a node being destroyed without stopping them: stopping may touch
    // the node (an animation gives a sprite its first picture back).
    void forgetTarget(const Node* target);
    void removeAllActions();
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    size_t getNumberOfRunningActions() const;
    void pauseTarget(const Node* target);
    void resumeTarget(const Node* target);
    void update(float dt);

private:
    struct Entry {
        Action* action;  // retained while the entry lives
        Node* target;
        bool paused;
        bool dead;
    };
    void compact();
    std::vector<Entry> _entries;
    int _updating = 0;
};

}  // namespace mf
