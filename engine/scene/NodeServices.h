#pragma once

#include <cstddef>

#include "engine/base/Types.h"

namespace mf {

class Action;
class Node;
class Renderer;
class Scene;
class Scheduler;
class TextureCache;

// What nodes, and the sprites, labels, actions and listeners built on them, need from what
// drives the scene graph: timers, running actions, touch listeners, textures and the design
// size. The director provides it, so the scene graph depends on nothing above it.
class NodeServices {
public:
    // Gives the services (making their provider on first use); nullptr while none is installed.
    using Provider = NodeServices* (*)();
    static void setProvider(Provider provider);
    static NodeServices* get();

    virtual Scheduler* getScheduler() const = 0;
    virtual TextureCache* getTextureCache() const = 0;
    virtual Renderer* getRenderer() const = 0;
    virtual Size getWinSize() const = 0;
    virtual Scene* getRunningScene() const = 0;
    // The pace of every animation: actions and particles run this many seconds per second.
    virtual float getAnimationSpeed() const { return 1; }

    // A node's actions.
    virtual void addAction(Action* action, Node* target, bool paused) = 0;
    virtual void removeAction(Action* action) = 0;
    virtual void removeActionByTag(int tag, const Node* target) = 0;
    virtual void removeAllActionsFromTarget(const Node* target) = 0;
    virtual Action* getActionByTag(int tag, const Node* target) const = 0;
    virtual size_t getNumberOfRunningActionsInTarget(const Node* target) const = 0;
    virtual void pauseActions(const Node* target) = 0;
    virtual void resumeActions(const Node* target) = 0;
    // A node going away: its actions are dropped without being stopped.
    virtual void forgetActions(const Node* target) = 0;
    virtual void removeEventListenersForTarget(const Node* target) = 0;

protected:
    ~NodeServices() = default;
};

}  // namespace mf
