#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace mf {

class Action;
class Renderer;
class Scene;

// What a parent hands down when it draws its children.
struct DrawState {
    Renderer* renderer = nullptr;
    Mat4 transform;         // node space to design space
    uint8_t opacity = 255;  // displayed opacity of the node being drawn
    Color3B color;          // displayed colour of the node being drawn
};

// The scene graph node. A parent keeps (retains) its children. Children are drawn in
// ascending local z-order; ties keep the order in which they were added. Positions are in the
// parent's space, y upward; the anchor point is a fraction of the content size.
class Node : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    static Node* create();
    virtual bool init();
    ~Node() override;

    // --- tree -------------------------------------------------------------------------------
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    Node* getParent() const { return _parent; }
    const std::vector<Node*>& getChildren() const { return _children; }
    size_t getChildrenCount() const { return _children.size(); }
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    // Depth-first search of the whole subtree by name.
    Node* findDescendant(const std::string& name) const;
    template <class T>
    T* getChildByName(const std::string& name) const {
        return dynamic_cast<T*>(getChildByName(name));
    }
    // Removal with clean-up stops the node's actions and scheduled calls (and its subtree's);
    // without clean-up they stay, paused until the node enters a scene again.
    void removeFromParent() { removeFromParentAndCleanup(true); }
    virtual void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    void reorderChild(Node* child, int localZOrder);
    // The children in drawing order (stable by arrival).
    void sortAllChildren();

    virtual void setLocalZOrder(int z);
    int getLocalZOrder() const { return _localZOrder; }
    void setTag(int tag) { _tag = tag; }
    int getTag() const { return _tag; }
    void setName(const std::string& name) { _name = name; }
    const std::string& getName() const { return _name; }

    // --- lifecycle --------------------------------------------------------------------------
    // Called when the node (or an ancestor) enters a running scene, and when it leaves it.
    virtual void onEnter();
    virtual void onExit();
    bool isRunning() const { return _running; }
    // Stops actions and scheduled calls of this node and its subtree.
    virtual void cleanup();
    // The scene this node is in, or nullptr.
    Scene* getScene() const;

    // --- geometry ---------------------------------------------------------------------------
    virtual void setPosition(const Vec2& p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return _position; }
    float getPositionX() const { return _position.x; }
    float getPositionY() const { return _position.y; }
    void setPositionX(float x) { setPosition(Vec2(x, _position.y)); }
    void setPositionY(float y) { setPosition(Vec2(_position.x, y)); }
    void setPosition3D(const Vec3& p);
    Vec3 getPosition3D() const { return {_position.x, _position.y, _positionZ}; }
    void setPositionZ(float z) { changeTo(_positionZ, z); }
    float getPositionZ() const { return _positionZ; }
    // Position given as a fraction of the parent's content size.
    void setPositionNormalized(const Vec2& p);

    virtual void setAnchorPoint(const Vec2& a);
    const Vec2& getAnchorPoint() const { return _anchorPoint; }
    Vec2 getAnchorPointInPoints() const {
        return {_anchorPoint.x * _contentSize.width, _anchorPoint.y * _contentSize.height};
    }
    virtual void setContentSize(const Size& s);
    const Size& getContentSize() const { return _contentSize; }

    // 2D rotation in degrees, clockwise on screen.
    virtual void setRotation(float degrees);
    float getRotation() const { return _rotationZ; }
    // 3D rotation about x, y and z in degrees; z is the same angle as the 2D rotation. Drawn
    // with an orthographic projection: a turn about y narrows the node.
    virtual void setRotation3D(const Vec3& degrees);
    Vec3 getRotation3D() const { return {_rotationX, _rotationY, _rotationZ}; }

    virtual void setScale(float s);
    void setScale(float sx, float sy);
    virtual void setScaleX(float s);
    virtual void setScaleY(float s);
    float getScale() const { return _scaleX; }
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }

    virtual void setVisible(bool v) { changeTo(_visible, v); }
    bool isVisible() const { return _visible; }

    // Node space to parent space, and to design (world) space.
    Mat4 getNodeToParentTransform() const;
    Mat4 getNodeToWorldTransform() const;
    Mat4 getWorldToNodeTransform() const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // The same relative to the anchor point.
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    // The content rectangle in the parent's space (axis-aligned bounds of the transform).
    Rect getBoundingBox() const;

    // --- colour -----------------------------------------------------------------------------
    virtual void setOpacity(uint8_t o) { changeTo(_realOpacity, o); }
    uint8_t getOpacity() const { return _realOpacity; }
    uint8_t getDisplayedOpacity() const;
    virtual void setColor(const Color3B& c) { changeTo(_realColor, c); }
    const Color3B& getColor() const { return _realColor; }
    Color3B getDisplayedColor() const;
    void setCascadeOpacityEnabled(bool on) { changeTo(_cascadeOpacity, on); }
    bool isCascadeOpacityEnabled() const { return _cascadeOpacity; }
    void setCascadeColorEnabled(bool on) { changeTo(_cascadeColor, on); }
    bool isCascadeColorEnabled() const { return _cascadeColor; }

    // --- actions ----------------------------------------------------------------------------
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // --- scheduling -------------------------------------------------------------------------
    // Calls `update(dt)` every frame while the node is running.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt) {}
    using Callback = std::function<void(float)>;
    void schedule(const Callback& callback, float interval, const std::string& key);
    void scheduleOnce(const Callback& callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();

    // --- drawing ----------------------------------------------------------------------------
    // Draws this node and its subtree. `parent` carries the parent's transform and the
    // opacity and colour it passes down.
    virtual void visit(const DrawState& parent);
    virtual void draw(const DrawState& self) {}

    // A count of the changes to what the nodes draw, for every node of the process: it moves
    // whenever a node is added, removed, reordered, moved, turned, scaled, shown, hidden or
    // tinted, and whenever a kind of node changes what it draws (a picture, a text, a
    // particle). While it stands still, a scene draws the same frame as before and the frame
    // loop may show that frame again without walking the tree. A change that does not move it
    // stays off the screen, so every kind of node that draws notes each of its changes.
    static uint64_t drawChanges() { return s_drawChanges; }
    static void noteDrawChange() { ++s_drawChanges; }

    // A short type name for state dumps.
    virtual const char* typeName() const { return "Node"; }

    Node();

protected:
    // Sets `field` to `value`, noting a change when they differ.
    template <class T>
    static void changeTo(T& field, const T& value) {
        if (!(field == value)) {
            field = value;
            noteDrawChange();
        }
    }
    // From the parent's state: the one this node draws itself with (its transform, displayed
    // opacity and colour) and the one it hands its children (cascading or not).
    void drawStates(const DrawState& parent, DrawState& self, DrawState& down) const;
    // Whether `child` may become a child of this node: it exists, has no parent and is not
    // this node or one of its ancestors. Logs why not (adding it twice to the same parent is
    // quietly ignored).
    bool canAdopt(const Node* child) const;
    void insertChild(Node* child, int z);
    void detachChild(Node* child, size_t index, bool cleanup);

    Node* _parent = nullptr;
    std::vector<Node*> _children;
    bool _reorderDirty = false;
    int _localZOrder = 0;
    unsigned _orderOfArrival = 0;
    int _tag = INVALID_TAG;
    std::string _name;

    Vec2 _position;
    float _positionZ = 0;
    Vec2 _anchorPoint;
    Size _contentSize;
    float _rotationX = 0;
    float _rotationY = 0;
    float _rotationZ = 0;
    float _scaleX = 1;
    float _scaleY = 1;
    bool _visible = true;
    bool _running = false;

    uint8_t _realOpacity = 255;
    Color3B _realColor;
    bool _cascadeOpacity = false;
    bool _cascadeColor = false;

private:
    static inline uint64_t s_drawChanges = 0;
};

}  // namespace mf
