#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"

namespace mf {

class Node;
class Scene;

// Hands touches and keys to the listeners. Listeners with scene-graph priority are asked
// front-most node first (the reverse of drawing order); listeners with a fixed priority are
// asked after them, lowest priority first.
class EventDispatcher {
public:
    ~EventDispatcher();
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    void addEventListenerWithFixedPriority(EventListener* listener, int priority);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(const Node* node);
    void removeAllEventListeners();
    size_t listenerCount() const;

    // Input from the back-end or the script driver, in design coordinates.
    void touchBegan(int id, const Vec2& p);
    void touchMoved(int id, const Vec2& p);
    void touchEnded(int id, const Vec2& p);
    void touchCancelled(int id, const Vec2& p);
    // Cancels every touch in progress (a scene change, the app going to the background).
    void cancelAllTouches();
    void keyPressed(KeyCode key);
    void keyReleased(KeyCode key);
    // The mouse over the window with no button down: where it points (screens that light up
    // what lies under it read this each frame), or nothing once it has left the window.
    void mouseHover(const std::optional<Vec2>& p) { _hover = p; }
    const std::optional<Vec2>& hoverPoint() const { return _hover; }

    // The touch listeners in the order a touch would be offered to them (for tests).
    std::vector<EventListenerTouchOneByOne*> touchListenersInOrder();

private:
    struct ActiveTouch {
        std::shared_ptr<Touch> touch;  // shared: a handler may end the touch mid-dispatch
        std::vector<RefPtr<EventListenerTouchOneByOne>> claimedBy;
    };
    using KeyHandler = std::function<void(KeyCode)>;

    // fixedPriority 0 with a node: scene-graph priority.
    void registerListener(EventListener* listener, Node* node, int fixedPriority);
    // Ends a touch for the listeners that claimed it, with ENDED or CANCELLED.
    void finishTouch(int id, const Vec2& p, bool cancelled);
    void dispatchKey(KeyCode key, KeyHandler EventListenerKeyboard::*handler);
    template <class L>
    std::vector<RefPtr<L>> orderedListeners(EventListener::Type type);
    bool isLive(const EventListener* l) const;
    void compact();

    std::vector<EventListener*> _listeners;  // retained
    std::map<int, ActiveTouch> _touches;
    std::optional<Vec2> _hover;
    int _dispatching = 0;
};

}  // namespace mf
