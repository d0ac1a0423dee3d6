/*
 * Keeps the tree of nodes and walks it for lifecycle, transforms, colour and drawing. A parent
 * owns one reference to each child, taken in insertChild and given back in detachChild or the
 * destructor, while the child points back with a raw _parent. Adding or reordering only marks the
 * list dirty; visit sorts it before drawing. The _running flag ties the tree to the services:
 * actions and callbacks added while it is off start paused, and onEnter and onExit resume and
 * pause them.
 */
#include "engine/scene/Node.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/scene/NodeServices.h"
#include "engine/scene/Scene.h"

namespace mf {

namespace {
// Shared by all nodes and raised on insertion and reordering; it breaks ties between siblings of
// equal z order, so the later one is drawn on top.
unsigned g_nextArrival = 1;
}

Node::Node() = default;

// The services know this node by its address, so its actions, callbacks and listeners go before
// the memory does. Children get neither onExit nor cleanup here; one that others still hold lives
// on, hence its _parent is cleared.
Node::~Node() {
    NodeServices* d = NodeServices::get();
    d->forgetActions(this);
    d->getScheduler()->unscheduleAllForTarget(this);
    d->removeEventListenersForTarget(this);
    for (Node* child : _children) {
        child->_parent = nullptr;
        child->release();
    }
}

Node* Node::create() {
    return createRef<Node>();
}

bool Node::init() {
    return true;
}

// --- tree ------------------------------------------------------------------------------------

void Node::addChild(Node* child) {
    addChild(child, child ? child->_localZOrder : 0);
}

namespace {
// A node as a log line names it: its name, or its kind when it has none.
const char* described(const Node* n) {
    return n->getName().empty() ? n->typeName() : n->getName().c_str();
}
}  // namespace

// A child already under this very node is refused silently, one under another parent with a log
// line. The walk upward starts at this node, so it catches both a node added to itself and a root
// added below its own descendant; either would make visit recurse without end.
bool Node::canAdopt(const Node* child) const {
    if (child == nullptr) {
        log("Node: no child to add to %s (its creation failed?)", described(this));
        return false;
    }
    if (child->_parent != nullptr) {
        if (child->_parent != this) {
            log("Node: %s already has a parent; remove it from there first", described(child));
        }
        return false;
    }
    for (const Node* n = this; n != nullptr; n = n->_parent) {
        if (n == child) {
            log("Node: %s cannot be added inside itself", described(child));
            return false;
        }
    }
    return true;
}

void Node::addChild(Node* child, int localZOrder) {
    if (canAdopt(child)) {
        insertChild(child, localZOrder);
    }
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    // Checked before the tag is written, so a refused child keeps its old one; the inner addChild
    // checks again and inserts.
    if (canAdopt(child)) {
        child->_tag = tag;
        addChild(child, localZOrder);
    }
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (canAdopt(child)) {
        child->_name = name;
        addChild(child, localZOrder);
    }
}

void Node::insertChild(Node* child, int z) {
    child->retain();
    child->_parent = this;
    child->_localZOrder = z;
    child->_orderOfArrival = g_nextArrival++;
    _children.push_back(child);
    _reorderDirty = true;
    noteDrawChange();
    // Entering comes last, when the child is fully linked, so its onEnter can already reach its
    // parent and scene.
    if (_running) {
        child->onEnter();
    }
}

// With duplicate tags the first in list order wins, and that order can change when visit sorts the
// children.
Node* Node::getChildByTag(int tag) const {
    for (Node* c : _children) {
        if (c->_tag == tag) {
            return c;
        }
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* c : _children) {
        if (c->_name == name) {
            return c;
        }
    }
    return nullptr;
}

// Direct children are all tested before any subtree is searched, so a child wins over a deeper
// node of the same name. After that the search goes depth first, and the node itself is not
// tested.
Node* Node::findDescendant(const std::string& name) const {
    for (Node* c : _children) {
        if (c->_name == name) {
            return c;
        }
    }
    for (Node* c : _children) {
        if (Node* found = c->findDescendant(name)) {
            return found;
        }
    }
    return nullptr;
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (_parent != nullptr) {
        _parent->removeChild(this, cleanup);
    }
}

void Node::removeChild(Node* child, bool cleanup) {
    auto it = std::find(_children.begin(), _children.end(), child);
    if (it == _children.end()) {
        return;
    }
    detachChild(child, static_cast<size_t>(it - _children.begin()), cleanup);
}

// The child leaves the running state and drops its actions while still attached, so its onExit can
// use its parent. Without cleanup its actions and callbacks stay paused, ready for the node to be
// added again. The release comes last because it may destroy the child.
void Node::detachChild(Node* child, size_t index, bool cleanup) {
    if (child->_running) {
        child->onExit();
    }
    if (cleanup) {
        child->cleanup();
    }
    // onExit may have changed the list; find the child again.
    if (index >= _children.size() || _children[index] != child) {
        auto it = std::find(_children.begin(), _children.end(), child);
        // A callback has already detached the child and given back the list's reference; a second
        // release would be one too many.
        if (it == _children.end()) {
            return;
        }
        index = static_cast<size_t>(it - _children.begin());
    }
    _children.erase(_children.begin() + static_cast<long>(index));
    noteDrawChange();
    child->_parent = nullptr;
    child->release();
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* c = getChildByTag(tag)) {
        removeChild(c, cleanup);
    }
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* c = getChildByName(name)) {
        removeChild(c, cleanup);
    }
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    // The list is read afresh each round, so children that an onExit adds are removed too; taking
    // the last one spares shifting the rest.
    while (!_children.empty()) {
        detachChild(_children.back(), _children.size() - 1, cleanup);
    }
}

void Node::reorderChild(Node* child, int localZOrder) {
    if (child == nullptr || child->_parent != this) {
        return;
    }
    child->_localZOrder = localZOrder;
    // A new arrival number puts the child after siblings of the same z, even when z does not
    // change: with A, B and C at 0 numbered 1, 2 and 3, reordering A to 0 gives it 4 and the order
    // B, C, A.
    child->_orderOfArrival = g_nextArrival++;
    _reorderDirty = true;
    noteDrawChange();
}

void Node::setLocalZOrder(int z) {
    if (_parent != nullptr) {
        _parent->reorderChild(this, z);
    } else {
        // With no parent there is nothing to sort; the value is used when addChild is later called
        // without a z order.
        changeTo(_localZOrder, z);
    }
}

void Node::sortAllChildren() {
    if (!_reorderDirty) {
        return;
    }
    std::stable_sort(_children.begin(), _children.end(), [](const Node* a, const Node* b) {
        if (a->_localZOrder != b->_localZOrder) {
            return a->_localZOrder < b->_localZOrder;
        }
        return a->_orderOfArrival < b->_orderOfArrival;
    });
    _reorderDirty = false;
}

// --- lifecycle -------------------------------------------------------------------------------

void Node::onEnter() {
    // Set before the children are walked, so a child added by one of their onEnter calls is
    // entered at once by insertChild.
    _running = true;
    NodeServices* d = NodeServices::get();
    d->getScheduler()->resumeTarget(this);
    d->resumeActions(this);
    // Children may be added or removed by an onEnter; walk a retained copy.
    std::vector<RefPtr<Node>> kids(_children.begin(), _children.end());
    for (auto& c : kids) {
        // Skips a child that a sibling's onEnter has removed or that has been entered already.
        if (c->_parent == this && !c->_running) {
            c->onEnter();
        }
    }
}

// Children exit before their parent's own callbacks and actions are paused, the reverse of
// onEnter. Nothing is unscheduled here, so a node that enters again carries on where it stopped.
void Node::onExit() {
    std::vector<RefPtr<Node>> kids(_children.begin(), _children.end());
    for (auto& c : kids) {
        if (c->_parent == this && c->_running) {
            c->onExit();
        }
    }
    NodeServices* d = NodeServices::get();
    d->getScheduler()->pauseTarget(this);
    d->pauseActions(this);
    _running = false;
}

void Node::cleanup() {
    // Removes actions and callbacks through the whole subtree, but leaves the children attached
    // and the event listeners in place.
    stopAllActions();
    unscheduleAllCallbacks();
    unscheduleUpdate();
    std::vector<RefPtr<Node>> kids(_children.begin(), _children.end());
    for (auto& c : kids) {
        c->cleanup();
    }
}

Scene* Node::getScene() const {
    const Node* n = this;
    while (n->_parent != nullptr) {
        n = n->_parent;
    }
    // Gives nullptr when the topmost node is not a Scene, as in a subtree not yet added to one.
    return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

// --- geometry --------------------------------------------------------------------------------

void Node::setPosition(const Vec2& p) {
    changeTo(_position, p);
}

void Node::setPosition3D(const Vec3& p) {
    setPosition(Vec2(p.x, p.y));
    changeTo(_positionZ, p.z);
}

void Node::setPositionNormalized(const Vec2& p) {
    // Worked out once from the parent's present size: (0.5, 0.25) in a 200 by 100 parent gives
    // (100, 25), which does not follow later resizing. Without a parent the call does nothing.
    if (_parent != nullptr) {
        const Size& s = _parent->getContentSize();
        setPosition(Vec2(p.x * s.width, p.y * s.height));
    }
}

void Node::setAnchorPoint(const Vec2& a) {
    changeTo(_anchorPoint, a);
}

void Node::setContentSize(const Size& s) {
    changeTo(_contentSize, s);
}

void Node::setRotation(float degrees) {
    changeTo(_rotationZ, degrees);
}

void Node::setRotation3D(const Vec3& degrees) {
    changeTo(_rotationX, degrees.x);
    changeTo(_rotationY, degrees.y);
    setRotation(degrees.z);
}

void Node::setScale(float s) {
    setScaleX(s);
    setScaleY(s);
}

void Node::setScale(float sx, float sy) {
    setScaleX(sx);
    setScaleY(sy);
}

void Node::setScaleX(float s) {
    changeTo(_scaleX, s);
}

void Node::setScaleY(float s) {
    changeTo(_scaleY, s);
}

// The last factor acts on a point first: anchor shift, scale, turns about x, y and z, then the
// move to the position. With an anchor of (50, 25) points, scale 2 and position (200, 100), the
// corner (0, 0) becomes (-50, -25), then (-100, -50), then (100, 50). Factors that would change
// nothing are skipped.
Mat4 Node::getNodeToParentTransform() const {
    const Vec2 anchor = getAnchorPointInPoints();
    Mat4 t = Mat4::translation(_position.x, _position.y, _positionZ);
    // Clockwise on screen with y upward is a negative turn about z.
    if (_rotationZ != 0) {
        t = t * Mat4::rotationZ(-_rotationZ * kDegToRad);
    }
    if (_rotationY != 0) {
        t = t * Mat4::rotationY(_rotationY * kDegToRad);
    }
    if (_rotationX != 0) {
        t = t * Mat4::rotationX(_rotationX * kDegToRad);
    }
    if (_scaleX != 1 || _scaleY != 1) {
        t = t * Mat4::scaling(_scaleX, _scaleY);
    }
    if (anchor.x != 0 || anchor.y != 0) {
        t = t * Mat4::translation(-anchor.x, -anchor.y);
    }
    return t;
}

Mat4 Node::getNodeToWorldTransform() const {
    Mat4 t = getNodeToParentTransform();
    for (const Node* p = _parent; p != nullptr; p = p->_parent) {
        // Each ancestor multiplies from the left, so a point passes through the nearest parent
        // first and the root last.
        t = p->getNodeToParentTransform() * t;
    }
    return t;
}

Mat4 Node::getWorldToNodeTransform() const {
    // Nothing is cached: each call walks all ancestors and inverts the product, so fetch the
    // matrix once when converting many points.
    return getNodeToWorldTransform().inverse();
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return getWorldToNodeTransform().transformPoint(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return getNodeToWorldTransform().transformPoint(nodePoint);
}

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    // Measures from the anchor instead of the lower left corner: a point at (60, 25) in the node
    // with its anchor at (50, 25) gives (10, 0).
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

Rect Node::getBoundingBox() const {
    // The box is in the parent's space and covers this node's own content size, not children
    // reaching beyond it.
    return getNodeToParentTransform().transformRect(
        Rect(0, 0, _contentSize.width, _contentSize.height));
}

// --- colour ----------------------------------------------------------------------------------

uint8_t Node::getDisplayedOpacity() const {
    unsigned o = _realOpacity;
    // The flag tested is the ancestor's, and the walk ends at the first that does not cascade,
    // leaving out everything above it. Opacity 128 under a cascading parent of 128 gives 128 * 128
    // / 255 = 64, rounded down.
    for (const Node* p = _parent; p != nullptr && p->_cascadeOpacity; p = p->_parent) {
        o = o * p->_realOpacity / 255;
    }
    return static_cast<uint8_t>(o);
}

Color3B Node::getDisplayedColor() const {
    unsigned r = _realColor.r, g = _realColor.g, b = _realColor.b;
    // Follows the same rule as the opacity, channel by channel, with its own cascade flag.
    for (const Node* p = _parent; p != nullptr && p->_cascadeColor; p = p->_parent) {
        r = r * p->_realColor.r / 255;
        g = g * p->_realColor.g / 255;
        b = b * p->_realColor.b / 255;
    }
    return {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)};
}

// --- actions ---------------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    if (action == nullptr) {
        return nullptr;
    }
    // On a node that is not running the action is added paused, and onEnter resumes it.
    NodeServices::get()->addAction(action, this, !_running);
    return action;
}

void Node::stopAllActions() {
    NodeServices::get()->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    NodeServices::get()->removeAction(action);
}

void Node::stopActionByTag(int tag) {
    NodeServices::get()->removeActionByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const {
    return NodeServices::get()->getActionByTag(tag, this);
}

size_t Node::getNumberOfRunningActions() const {
    return NodeServices::get()->getNumberOfRunningActionsInTarget(this);
}

// --- scheduling ------------------------------------------------------------------------------

void Node::scheduleUpdate() {
    // The callback captures a raw pointer to this node, so it must leave the scheduler before the
    // node is destroyed.
    NodeServices::get()->getScheduler()->scheduleUpdate(
        this, [this](float dt) { update(dt); }, !_running);
}

void Node::unscheduleUpdate() {
    NodeServices::get()->getScheduler()->unscheduleUpdate(this);
}

void Node::schedule(const Callback& callback, float interval, const std::string& key) {
    NodeServices::get()->getScheduler()->schedule(callback, this, interval,
                                                  Scheduler::REPEAT_FOREVER, 0.0f, !_running, key);
}

void Node::scheduleOnce(const Callback& callback, float delay, const std::string& key) {
    // A repeat count of 0 makes this a single call after the delay, unlike schedule, which repeats
    // until it is removed.
    NodeServices::get()->getScheduler()->schedule(callback, this, 0.0f, 0, delay, !_running, key);
}

void Node::unschedule(const std::string& key) {
    NodeServices::get()->getScheduler()->unschedule(key, this);
}

bool Node::isScheduled(const std::string& key) const {
    return NodeServices::get()->getScheduler()->isScheduled(key, this);
}

void Node::unscheduleAllCallbacks() {
    NodeServices::get()->getScheduler()->unscheduleAllForTarget(this);
}

// --- drawing ---------------------------------------------------------------------------------

void Node::drawStates(const DrawState& parent, DrawState& self, DrawState& down) const {
    // Computes two states: self for this node's own drawing and down for its children. The
    // parent's values already include its ancestors, so one multiplication per level is enough.
    self.renderer = parent.renderer;
    self.transform = parent.transform * getNodeToParentTransform();
    self.opacity = static_cast<uint8_t>(unsigned(_realOpacity) * parent.opacity / 255);
    self.color = {static_cast<uint8_t>(unsigned(_realColor.r) * parent.color.r / 255),
                  static_cast<uint8_t>(unsigned(_realColor.g) * parent.color.g / 255),
                  static_cast<uint8_t>(unsigned(_realColor.b) * parent.color.b / 255)};
    // Must follow the products above. A node that does not cascade still draws itself dimmed, but
    // its children start again from 255 or white.
    down = self;
    if (!_cascadeOpacity) {
        down.opacity = 255;
    }
    if (!_cascadeColor) {
        down.color = Color3B::WHITE;
    }
}

void Node::visit(const DrawState& parent) {
    // Children are visited only from here, so hiding a node hides its whole subtree.
    if (!_visible) {
        return;
    }
    DrawState self;
    DrawState down;
    drawStates(parent, self, down);
    // The split below relies on sorted order: with z orders -1, 0 and 3, the first child is drawn
    // behind this node and the other two in front.
    sortAllChildren();
    size_t i = 0;
    for (; i < _children.size() && _children[i]->_localZOrder < 0; ++i) {
        _children[i]->visit(down);
    }
    draw(self);
    for (; i < _children.size(); ++i) {
        _children[i]->visit(down);
    }
}

}  // namespace mf
