/*
 * Keeps the registered listeners and the touches in progress, and calls the listeners' handlers
 * for each input event. A touch is offered in order when it begins; those that claim it are stored
 * with it and get its later events directly, while a key is offered afresh each time. Handlers may
 * add or remove listeners and end touches, so each dispatch works on a snapshot and raises
 * _dispatching, which holds back the real removal until compact() runs at the outermost level.
 */
#include "engine/input/EventDispatcher.h"

#include <algorithm>
#include <functional>

#include "engine/scene/Node.h"
#include "engine/scene/NodeServices.h"
#include "engine/scene/Scene.h"

namespace mf {

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    return createRef<EventListenerTouchOneByOne>();
}

EventListenerKeyboard* EventListenerKeyboard::create() {
    return createRef<EventListenerKeyboard>();
}

EventDispatcher::~EventDispatcher() {
    for (EventListener* l : _listeners) {
        l->release();
    }
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (node != nullptr) {
        registerListener(listener, node, 0);
    }
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
    // Priority 0 becomes 1, since orderedListeners() takes up only fixed priorities below or above
    // zero and would drop a 0.
    registerListener(listener, nullptr, priority == 0 ? 1 : priority);
}

void EventDispatcher::registerListener(EventListener* listener, Node* node, int fixedPriority) {
    // A listener removed during a dispatch still counts as registered until compact() has run, so
    // adding it again from a handler does nothing before then.
    if (listener == nullptr || listener->_registered) {
        return;
    }
    // Balanced by the release in compact() or in the destructor.
    listener->retain();
    listener->_node = node;
    listener->_fixedPriority = fixedPriority;
    listener->_registered = true;
    listener->_removed = false;
    _listeners.push_back(listener);
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    for (EventListener* l : _listeners) {
        if (l == listener) {
            // The mark takes effect at once through isLive(), even when a running dispatch delays
            // the erasing.
            l->_removed = true;
        }
    }
    compact();
}

void EventDispatcher::removeEventListenersForTarget(const Node* node) {
    for (EventListener* l : _listeners) {
        if (l->_node == node) {
            l->_removed = true;
        }
    }
    // A claimed touch must not reach a listener whose node is gone.
    for (auto& [id, t] : _touches) {
        std::erase_if(t.claimedBy, [node](const RefPtr<EventListenerTouchOneByOne>& l) {
            return l->_node == node;
        });
    }
    compact();
}

void EventDispatcher::removeAllEventListeners() {
    for (EventListener* l : _listeners) {
        l->_removed = true;
    }
    // The claimers get no cancelled event here; later moves and ends of these touches find no
    // entry and are ignored.
    _touches.clear();
    compact();
}

size_t EventDispatcher::listenerCount() const {
    return static_cast<size_t>(std::count_if(_listeners.begin(), _listeners.end(),
                                             [](const EventListener* l) { return !l->_removed; }));
}

void EventDispatcher::compact() {
    if (_dispatching > 0) {
        return;
    }
    std::vector<EventListener*> gone;
    std::vector<EventListener*> kept;
    for (EventListener* l : _listeners) {
        (l->_removed ? gone : kept).push_back(l);
    }
    // The list is complete again before any release, because a release may destroy a listener
    // together with whatever its handlers captured.
    _listeners.swap(kept);
    for (EventListener* l : gone) {
        // From here on the listener may be registered again, if someone else still holds it.
        l->_registered = false;
        l->_node = nullptr;
        l->release();
    }
}

bool EventDispatcher::isLive(const EventListener* l) const {
    if (l->_removed || !l->_enabled) {
        return false;
    }
    // A listener with a fixed priority has no node and depends only on its own flags.
    return l->_node == nullptr || l->_node->isRunning();
}

// Returns a snapshot that holds references, so a listener removed by a handler stays alive until
// the loop over it is done. Callers must still test isLive() before each call, as the filter here
// reflects only the start of the dispatch.
template <class L>
std::vector<RefPtr<L>> EventDispatcher::orderedListeners(EventListener::Type type) {
    // Scene-graph listeners: front-most first. Walk the running scene in drawing order and
    // number the nodes; the highest number is drawn last, so it is asked first.
    std::map<const Node*, int> drawIndex;
    if (Scene* scene = NodeServices::get()->getRunningScene()) {
        int counter = 0;
        std::function<void(Node*)> walk = [&](Node* n) {
            // The split below needs the children in rising z order.
            n->sortAllChildren();
            const auto& kids = n->getChildren();
            size_t i = 0;
            // Children with a negative z are drawn before their parent. With children at z -1, 0
            // and 2 the numbers are 0 for the first, 1 for the parent, then 2 and 3, so a touch is
            // offered to z 2, z 0, the parent and z -1.
            for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) {
                walk(kids[i]);
            }
            drawIndex[n] = counter++;
            for (; i < kids.size(); ++i) {
                walk(kids[i]);
            }
        };
        walk(scene);
    }
    std::vector<std::pair<int, L*>> graph;
    std::vector<L*> fixedList;
    for (EventListener* l : _listeners) {
        if (l->getType() != type || !isLive(l)) {
            continue;
        }
        if (l->_node != nullptr) {
            auto it = drawIndex.find(l->_node);
            // A node that the walk did not reach is not part of the running scene, and its
            // listener is left out.
            if (it != drawIndex.end()) {
                graph.emplace_back(it->second, static_cast<L*>(l));
            }
        } else {
            fixedList.push_back(static_cast<L*>(l));
        }
    }
    // Stable, so several listeners on one node keep the order in which they were registered.
    std::stable_sort(graph.begin(), graph.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::stable_sort(fixedList.begin(), fixedList.end(), [](const L* a, const L* b) {
        return a->getFixedPriority() < b->getFixedPriority();
    });
    std::vector<RefPtr<L>> out;
    // Negative fixed priorities come before the scene graph, positive ones after.
    for (L* l : fixedList) {
        if (l->getFixedPriority() < 0) {
            out.emplace_back(l);
        }
    }
    for (auto& [i, l] : graph) {
        out.emplace_back(l);
    }
    for (L* l : fixedList) {
        if (l->getFixedPriority() > 0) {
            out.emplace_back(l);
        }
    }
    return out;
}

// The pointers are not retained: they hold only as long as the listeners stay registered or are
// held elsewhere.
std::vector<EventListenerTouchOneByOne*> EventDispatcher::touchListenersInOrder() {
    std::vector<EventListenerTouchOneByOne*> out;
    for (auto& l :
         orderedListeners<EventListenerTouchOneByOne>(EventListener::Type::TouchOneByOne)) {
        out.push_back(l.get());
    }
    return out;
}

void EventDispatcher::touchBegan(int id, const Vec2& p) {
    // A second begin for an id whose touch never ended first cancels the old one, so its claimers
    // are not left waiting for an end.
    if (_touches.count(id) != 0) {
        touchCancelled(id, p);
    }
    ++_dispatching;
    auto touch = std::make_shared<Touch>(id, p);
    // Entered before any handler runs, so that a handler can already cancel this very touch.
    _touches[id].touch = touch;
    auto listeners =
        orderedListeners<EventListenerTouchOneByOne>(EventListener::Type::TouchOneByOne);
    for (auto& l : listeners) {
        if (!isLive(l.get()) || !l->onTouchBegan) {
            continue;
        }
        const bool claims = l->onTouchBegan(touch.get());
        // A handler may have cancelled the touch (every touch, going to the background): it
        // is over, and the claimers so far have had their cancel.
        auto it = _touches.find(id);
        // The pointer is compared as well as the id, because a handler may have ended this touch
        // and begun another under the same id.
        if (it == _touches.end() || it->second.touch != touch) {
            break;
        }
        if (claims) {
            it->second.claimedBy.push_back(l);
            // Without swallowing, several listeners can claim one touch: if the first claims
            // without swallowing and the second claims with it, both are stored and the third is
            // never asked.
            if (l->isSwallowTouches()) {
                break;
            }
        }
    }
    --_dispatching;
    compact();
}

void EventDispatcher::touchMoved(int id, const Vec2& p) {
    auto it = _touches.find(id);
    if (it == _touches.end()) {
        return;
    }
    ++_dispatching;
    auto touch = it->second.touch;
    touch->moveTo(p);
    auto claimed = it->second.claimedBy;  // a handler may change the list
    for (auto& l : claimed) {
        auto now = _touches.find(id);
        if (now == _touches.end() || now->second.touch != touch) {
            break;  // ended or cancelled by a handler
        }
        if (isLive(l.get()) && l->onTouchMoved) {
            l->onTouchMoved(touch.get());
        }
    }
    --_dispatching;
    compact();
}

void EventDispatcher::touchEnded(int id, const Vec2& p) {
    finishTouch(id, p, false);
}

void EventDispatcher::touchCancelled(int id, const Vec2& p) {
    finishTouch(id, p, true);
}

void EventDispatcher::finishTouch(int id, const Vec2& p, bool cancelled) {
    auto it = _touches.find(id);
    if (it == _touches.end()) {
        return;
    }
    ++_dispatching;
    // Taken out of the map before the handlers run, so a nested end or cancel of this id finds
    // nothing and no claimer gets two final events.
    ActiveTouch active = std::move(it->second);
    _touches.erase(it);
    // An end where the last move left the finger is no new move; a cancel always is one.
    if (cancelled || active.touch->getLocation() != p) {
        active.touch->moveTo(p);
    }
    for (auto& l : active.claimedBy) {
        auto& handler = cancelled ? l->onTouchCancelled : l->onTouchEnded;
        if (isLive(l.get()) && handler) {
            handler(active.touch.get());
        }
    }
    --_dispatching;
    compact();
}

void EventDispatcher::cancelAllTouches() {
    // Collected first, since each cancel erases from _touches. An id that a handler finished in
    // the meantime is skipped by finishTouch().
    std::vector<std::pair<int, Vec2>> ids;
    for (auto& [id, t] : _touches) {
        ids.emplace_back(id, t.touch->getLocation());
    }
    for (auto& [id, p] : ids) {
        touchCancelled(id, p);
    }
}

void EventDispatcher::keyPressed(KeyCode key) {
    dispatchKey(key, &EventListenerKeyboard::onKeyPressed);
}

void EventDispatcher::keyReleased(KeyCode key) {
    dispatchKey(key, &EventListenerKeyboard::onKeyReleased);
}

// The member pointer selects the press or the release handler, so both kinds of event share the
// order and the swallowing.
void EventDispatcher::dispatchKey(KeyCode key, KeyHandler EventListenerKeyboard::*handler) {
    ++_dispatching;
    for (auto& l : orderedListeners<EventListenerKeyboard>(EventListener::Type::Keyboard)) {
        if (!isLive(l.get())) {
            continue;
        }
        const KeyHandler& h = l.get()->*handler;
        if (h) {
            h(key);
        }
        // Swallowing does not depend on a handler being set: a listener without one still stops
        // the key here.
        if (l->isSwallowKeys()) {
            break;
        }
    }
    --_dispatching;
    compact();
}

}  // namespace mf
