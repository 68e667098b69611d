// Node: an element of the scene tree, owned by its parent through std::shared_ptr. Main thread only.
//
// Contents
//   1. Creation
//   2. The tree: children ordered by local z-order, then insertion
//   3. Geometry and transforms (design space: origin bottom-left, y up)
//   4. Visibility, opacity and colour (opacity and colour cascade to children)
//   5. Life in the running scene: onEnter / onExit
//   6. Timers
//   7. Actions
//   8. Walking in draw order
//   9. Drawing and clipping (the renderer, engine/render, defines RenderContext)
//  10. Reporting changes to the renderer
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "engine/scene/Affine.h"

namespace engine {

class Action;
class RenderContext;

class Node : public std::enable_shared_from_this<Node> {
public:
    static constexpr int kInvalidTag = -1;
    using TimerCallback = std::function<void(double dt)>;

    // ---- 1. Creation -----------------------------------------------------------------------------
    // A node must live in a std::shared_ptr (create() or std::make_shared): timers, actions and
    // touch listeners hold it weakly and refuse a node that is not so owned.
    static std::shared_ptr<Node> create();
    Node() = default;
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // ---- 2. The tree -----------------------------------------------------------------------------
    // A child added to a running node enters the scene at once. addChild(child) keeps the
    // child's own local z-order. Adding a node that has a parent is refused (logged).
    void addChild(std::shared_ptr<Node> child);
    void addChild(std::shared_ptr<Node> child, int localZOrder);
    void addChild(std::shared_ptr<Node> child, int localZOrder, int tag);
    void addChild(std::shared_ptr<Node> child, int localZOrder, const std::string& name);

    // A removed node leaves the scene at once (onExit) and is released at the end of the frame
    // step, so a handler may remove its own node or an ancestor. Its timers and actions pause
    // with it and end when it is destroyed.
    void removeChild(const std::shared_ptr<Node>& child);
    void removeChildByTag(int tag);                   // the first child with the tag
    void removeChildByName(const std::string& name);  // the first child with the name
    void removeAllChildren();
    void removeFromParent();

    Node* getParent() const { return m_parent; }
    // In draw order: by local z-order, then by insertion.
    const std::vector<std::shared_ptr<Node>>& getChildren() const { return m_children; }
    std::shared_ptr<Node> getChildByTag(int tag) const;                   // the first match
    std::shared_ptr<Node> getChildByName(const std::string& name) const;  // the first match
    // Depth-first search of the whole subtree below this node, in child order; the first match.
    std::shared_ptr<Node> findDescendantByName(const std::string& name) const;

    // Setting a z-order, even the current one, places the node after its siblings of that z-order.
    void reorderChild(const std::shared_ptr<Node>& child, int localZOrder);
    void setLocalZOrder(int localZOrder);
    int getLocalZOrder() const { return m_localZOrder; }

    void setTag(int tag) { m_tag = tag; }
    int getTag() const { return m_tag; }
    void setName(const std::string& name) { m_name = name; }
    const std::string& getName() const { return m_name; }

    // ---- 3. Geometry and transforms ----------------------------------------------------------------
    // The position is where the anchor point sits in the parent's space.
    void setPosition(Vec2 position);
    Vec2 getPosition() const { return m_position; }
    // The point of the content, in fractions of its size, that sits at the position and that
    // rotation and scale turn about. (0, 0) for a plain node.
    void setAnchorPoint(Vec2 anchor);
    Vec2 getAnchorPoint() const { return m_anchor; }
    void setContentSize(Size size);
    Size getContentSize() const { return m_contentSize; }
    void setScale(float scale);
    void setScaleX(float scaleX);
    void setScaleY(float scaleY);
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }
    // Degrees, clockwise.
    void setRotation(float degrees);
    float getRotation() const { return m_rotation; }

    Affine getNodeToParentTransform() const;
    // World space is the space of the topmost ancestor: for a node in a scene, design space.
    Affine getNodeToWorldTransform() const;
    Vec2 convertToWorldSpace(Vec2 nodePoint) const;
    // NaN coordinates when the node or an ancestor is scaled to zero.
    Vec2 convertToNodeSpace(Vec2 worldPoint) const;
    // The content rectangle in the parent's space (the axis-aligned box around it when rotated).
    Rect getBoundingBox() const;
    // Whether a world point falls inside the content rectangle.
    bool hitTest(Vec2 worldPoint) const;

    // ---- 4. Visibility, opacity and colour ---------------------------------------------------------
    // A hidden node hides its subtree from drawing and from touches.
    void setVisible(bool visible);
    bool isVisible() const { return m_visible; }
    void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return m_opacity; }
    // Own opacity times the parent's displayed opacity (255 is opaque).
    uint8_t getDisplayedOpacity() const { return m_displayedOpacity; }
    void setColor(Color3B color);
    Color3B getColor() const { return m_color; }
    // Own colour times the parent's displayed colour, channel by channel.
    Color3B getDisplayedColor() const { return m_displayedColor; }

    // ---- 5. Life in the running scene ---------------------------------------------------------------
    // Whether the node is in the running scene. Only running nodes tick and receive touches.
    bool isRunning() const { return m_running; }

    // ---- 6. Timers -----------------------------------------------------------------------------------
    // Timers tick only while the node runs and keep their progress while it does not. The
    // callback receives the time since its previous firing (or since scheduling); when a frame
    // spans several intervals it fires once for each, in order. Interval 0 fires every frame
    // with the frame's time. A timer never outlives its node, so capturing `this` is safe.
    // Scheduling a key again replaces that timer.
    void schedule(TimerCallback callback, double interval, const std::string& key);
    void scheduleOnce(TimerCallback callback, double delay, const std::string& key);
    void unschedule(const std::string& key);
    void unscheduleAll();
    bool isScheduled(const std::string& key) const;

    // ---- 7. Actions -----------------------------------------------------------------------------------
    // Starts the action on this node now; it advances in the frame step while the node runs.
    // The action holds the node weakly: when the node is gone, the action ends. A callback in it
    // runs only while the node lives, so it may capture `this`; capturing the node's shared_ptr
    // would keep the node alive for as long as the action.
    template <class A>
    std::shared_ptr<A> runAction(std::shared_ptr<A> action) {
        startAction(action);
        return action;
    }
    void stopAllActions();
    void stopAction(const std::shared_ptr<Action>& action);
    void stopActionByTag(int tag);  // the first action with the tag
    std::shared_ptr<Action> getActionByTag(int tag) const;
    // Actions started and not yet finished or stopped, paused ones included.
    size_t getNumberOfRunningActions() const;

    // ---- 8. Walking in draw order ---------------------------------------------------------------------
    // Visits the visible nodes of this subtree in draw order: children with z-order < 0, the node,
    // then the other children. Hidden subtrees are skipped. A visitor that edits the tree may make
    // the walk skip or repeat a node, never touch a freed one.
    void visitInDrawOrder(const std::function<void(Node&)>& visit);

    // ---- 9. Drawing and clipping ------------------------------------------------------------------------
    // Draws the node's own content, not its children; `toWorld` is getNodeToWorldTransform() as the
    // renderer composed it on its walk. A plain node draws nothing.
    virtual void draw(RenderContext& /*context*/, const Affine& /*toWorld*/) {}
    // A clipping node shows itself and its subtree only inside its content rectangle (in world space;
    // the box around it when rotated). Clips inside clips show the intersection.
    void setClippingEnabled(bool enabled);
    bool isClippingEnabled() const { return m_clippingEnabled; }

    // ---- 10. Reporting changes to the renderer ------------------------------------------------------
    // The renderer draws a frame only when something in it may look different from the last one.
    // Every setter above that changes what the node shows calls markDrawChanged(); so must any
    // subclass whose own state changes its drawing (a picture, a text, a widget's look).
    // Stamps the node (and so its subtree) as changed and, when it is in the running scene, advances
    // the serial that tells the renderer a frame is due.
    void markDrawChanged() {
        m_drawStamp = ++s_nextDrawStamp;
        if (m_running) ++s_sceneChangeSerial;
    }
    // Changes with every markDrawChanged() of the node; the renderer compares it with the stamp it
    // drew. A node's subtree looks changed when the node or any of its ancestors does.
    uint64_t getDrawStamp() const { return m_drawStamp; }
    // Advances whenever a node of the running scene changes what it shows, when a node enters or
    // leaves the running scene, and when a scene is shown or removed. Equal serials: equal frames.
    static uint64_t sceneChangeSerial() { return s_sceneChangeSerial; }

protected:
    // Called when the node enters the running scene, before its children enter. A scene that
    // is shown again after the one above it was popped enters again.
    virtual void onEnter() {}
    // Called when the node leaves the running scene, after its children left. isRunning() is
    // already false.
    virtual void onExit() {}

private:
    friend class Director;

    void startAction(std::shared_ptr<Action> action);
    void insertChild(std::shared_ptr<Node> child);
    void detachChild(Node* child);
    void enterTree();
    void exitTree();
    void updateDisplayedOpacity(uint8_t parentOpacity);
    void updateDisplayedColor(Color3B parentColor);
    void markTransformDirty() {
        m_transformDirty = true;
        markDrawChanged();
    }

    Node* m_parent = nullptr;
    std::vector<std::shared_ptr<Node>> m_children;
    int m_localZOrder = 0;
    uint64_t m_orderOfArrival = 0;
    int m_tag = kInvalidTag;
    std::string m_name;

    Vec2 m_position;
    Vec2 m_anchor;
    Size m_contentSize;
    float m_scaleX = 1;
    float m_scaleY = 1;
    float m_rotation = 0;
    mutable Affine m_transform;
    mutable bool m_transformDirty = true;

    bool m_visible = true;
    uint8_t m_opacity = 255;
    uint8_t m_displayedOpacity = 255;
    Color3B m_color;
    Color3B m_displayedColor;
    bool m_clippingEnabled = false;

    bool m_running = false;
    uint64_t m_drawStamp = 0;
    // One sequence of stamps for all nodes, and the serial of the running scene's look; set inline,
    // as every setter of a node moved by an action calls markDrawChanged() each frame.
    static inline uint64_t s_nextDrawStamp = 0;
    static inline uint64_t s_sceneChangeSerial = 0;
};

}  // namespace engine
