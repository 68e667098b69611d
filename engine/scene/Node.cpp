// Contents
//   1. The tree
//   2. Geometry and transforms
//   3. Opacity and colour
//   4. Entering and leaving the running scene
//   5. Timers and actions (forwarded to the director's scheduler and action manager)
//   6. Walking in draw order
#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/base/Log.h"
#include "engine/base/MainThread.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"

namespace engine {
namespace {

// Breaks ties between siblings of equal z-order; one counter for the process is enough.
uint64_t g_nextOrderOfArrival = 0;

// Scales one channel by another, with 255 as the neutral factor. Adding 127, half of the divisor,
// rounds to the nearest value: 128 and 128 give (16384 + 127) / 255 = 64.
uint8_t multiplyChannel(uint8_t own, uint8_t parent) {
    return static_cast<uint8_t>((static_cast<unsigned>(own) * parent + 127) / 255);
}

}  // namespace

// The shared_ptr matters: actions hold their target through weak_from_this(), and
// ActionManager::run() refuses a node that has no such owner.
std::shared_ptr<Node> Node::create() {
    return std::make_shared<Node>();
}

Node::~Node() {
    // Children that someone else still holds must not point back at us.
    for (auto& child : m_children)
        child->m_parent = nullptr;
}

// ---- 1. The tree -----------------------------------------------------------------------------------

void Node::addChild(std::shared_ptr<Node> child) {
    VANTOR_ASSERT_MAIN_THREAD();
    if (!child) {
        log("Node::addChild: null child");
        return;
    }
    // Read into a local first, because arguments are evaluated in no fixed order and the move may
    // empty `child` before its z-order is read.
    const int z = child->m_localZOrder;
    addChild(std::move(child), z);
}

void Node::addChild(std::shared_ptr<Node> child, int localZOrder) {
    VANTOR_ASSERT_MAIN_THREAD();
    if (!child) {
        log("Node::addChild: null child");
        return;
    }
    if (child->m_parent) {
        log("Node::addChild: the node already has a parent; call removeFromParent() on it first");
        return;
    }
    // The root of the running scene has no parent, so the check above does not catch it.
    if (child->m_running) {
        log("Node::addChild: the node is running as a scene; pop it from the director first");
        return;
    }
    // The walk starts at this node, so adding a node to itself is refused too. A cycle would make
    // the recursive walks endless and let the nodes keep each other alive.
    for (const Node* ancestor = this; ancestor; ancestor = ancestor->m_parent) {
        if (ancestor == child.get()) {
            log("Node::addChild: a node cannot be added below itself");
            return;
        }
    }
    child->m_localZOrder = localZOrder;
    child->m_parent = this;
    // The move below empties `child`; from then on m_children owns the node and this pointer only
    // reaches it.
    Node* added = child.get();
    insertChild(std::move(child));
    // The inherited opacity and colour are passed down before enterTree(), so that onEnter() hooks
    // already see the values that apply under the new parent.
    added->updateDisplayedOpacity(m_displayedOpacity);
    added->updateDisplayedColor(m_displayedColor);
    added->markDrawChanged();
    if (m_running) added->enterTree();
}

// The tag is set before the node is added, so an onEnter() hook can already look it up. It stays
// set when the add is refused.
void Node::addChild(std::shared_ptr<Node> child, int localZOrder, int tag) {
    if (child) child->m_tag = tag;
    addChild(std::move(child), localZOrder);
}

void Node::addChild(std::shared_ptr<Node> child, int localZOrder, const std::string& name) {
    if (child) child->m_name = name;
    addChild(std::move(child), localZOrder);
}

// Keeps m_children sorted by z-order and, within one z-order, by arrival; visitInDrawOrder()
// depends on this. The child's z-order must be set before the call. With siblings at 0, 0 and 5, a
// new child at 0 goes to index 2.
void Node::insertChild(std::shared_ptr<Node> child) {
    child->m_orderOfArrival = ++g_nextOrderOfArrival;
    // After every sibling of the same z-order: the newest arrival of its group.
    auto at = std::upper_bound(
        m_children.begin(), m_children.end(), child->m_localZOrder,
        [](int z, const std::shared_ptr<Node>& sibling) { return z < sibling->m_localZOrder; });
    m_children.insert(at, std::move(child));
}

void Node::removeChild(const std::shared_ptr<Node>& child) {
    VANTOR_ASSERT_MAIN_THREAD();
    if (child) detachChild(child.get());
}

// The one way out of the tree for all the remove methods; a node with another parent is ignored.
// The exit hooks run while the child is still attached, then it is erased and loses its inherited
// values. The director takes the last step's reference and keeps it until its release point, so a
// node can remove itself from its own callback and remain valid while that callback finishes.
void Node::detachChild(Node* child) {
    if (!child || child->m_parent != this) return;
    // `child` may be owned only by m_children, and callers may pass a reference into it.
    auto it = std::find_if(m_children.begin(), m_children.end(),
                           [child](const std::shared_ptr<Node>& c) { return c.get() == child; });
    if (it == m_children.end()) return;
    std::shared_ptr<Node> kept = *it;
    if (kept->m_running) kept->exitTree();
    // An onExit handler may have detached it already.
    if (kept->m_parent != this) return;
    // Searched again, because the exit hooks may have added or removed children and left the first
    // iterator invalid.
    it = std::find(m_children.begin(), m_children.end(), kept);
    if (it != m_children.end()) m_children.erase(it);
    kept->m_parent = nullptr;
    // With no parent, the node and its subtree go back to the neutral factors, the same ones
    // setOpacity() and setColor() use for a node without a parent.
    kept->updateDisplayedOpacity(255);
    kept->updateDisplayedColor(Color3B::white());
    Director::instance().releaseLater(std::move(kept));
}

// Removes the first match in child order only; other children with the same tag stay.
void Node::removeChildByTag(int tag) {
    if (auto child = getChildByTag(tag)) detachChild(child.get());
}

void Node::removeChildByName(const std::string& name) {
    if (auto child = getChildByName(name)) detachChild(child.get());
}

void Node::removeAllChildren() {
    VANTOR_ASSERT_MAIN_THREAD();
    // A copy, because detachChild() erases from m_children and its hooks may change the list
    // further. A child that a hook has already removed is skipped by the parent check there, and
    // one added meanwhile is not in the copy and stays.
    const auto children = m_children;
    for (const auto& child : children)
        detachChild(child.get());
}

void Node::removeFromParent() {
    VANTOR_ASSERT_MAIN_THREAD();
    if (m_parent) m_parent->detachChild(this);
}

std::shared_ptr<Node> Node::getChildByTag(int tag) const {
    for (const auto& child : m_children) {
        if (child->m_tag == tag) return child;
    }
    return nullptr;
}

std::shared_ptr<Node> Node::getChildByName(const std::string& name) const {
    for (const auto& child : m_children) {
        if (child->m_name == name) return child;
    }
    return nullptr;
}

// Searches depth first: the whole subtree of one child comes before the next sibling, so a deep
// match under an early child wins over a direct child further on. The node's own name is not
// tested.
std::shared_ptr<Node> Node::findDescendantByName(const std::string& name) const {
    for (const auto& child : m_children) {
        if (child->m_name == name) return child;
        if (auto found = child->findDescendantByName(name)) return found;
    }
    return nullptr;
}

// Takes the child out and inserts it anew with a fresh arrival number, so even an unchanged
// z-order moves it behind all siblings of that z-order in the list, to be drawn after them. It
// does not leave the running scene, so no enter or exit hooks run.
void Node::reorderChild(const std::shared_ptr<Node>& child, int localZOrder) {
    VANTOR_ASSERT_MAIN_THREAD();
    if (!child || child->m_parent != this) return;
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end()) return;
    // Copied before the erase: m_children may hold the only reference, and `child` may itself
    // refer to the erased element.
    std::shared_ptr<Node> kept = *it;
    m_children.erase(it);
    kept->m_localZOrder = localZOrder;
    kept->markDrawChanged();
    insertChild(std::move(kept));
}

// Without a parent the value is just stored, and addChild() without a z-order uses it later. With
// one, the parent has to move the node to keep its list sorted; the loop finds the shared_ptr that
// reorderChild() needs.
void Node::setLocalZOrder(int localZOrder) {
    if (!m_parent) {
        m_localZOrder = localZOrder;
        return;
    }
    for (const auto& sibling : m_parent->m_children) {
        if (sibling.get() == this) {
            const std::shared_ptr<Node> self = sibling;  // reorderChild erases the original
            m_parent->reorderChild(self, localZOrder);
            return;
        }
    }
}

// ---- 2. Geometry and transforms ------------------------------------------------------------------

void Node::setPosition(Vec2 position) {
    if (position == m_position) return;
    m_position = position;
    markTransformDirty();
}

void Node::setAnchorPoint(Vec2 anchor) {
    if (anchor == m_anchor) return;
    m_anchor = anchor;
    markTransformDirty();
}

void Node::setContentSize(Size size) {
    if (size == m_contentSize) return;
    m_contentSize = size;
    markTransformDirty();
}

void Node::setScale(float scale) {
    // Both axes are compared because they can be set apart: with scales 2 and 1, setScale(2) still
    // has work to do.
    if (scale == m_scaleX && scale == m_scaleY) return;
    m_scaleX = m_scaleY = scale;
    markTransformDirty();
}

void Node::setScaleX(float scaleX) {
    if (scaleX == m_scaleX) return;
    m_scaleX = scaleX;
    markTransformDirty();
}

void Node::setScaleY(float scaleY) {
    if (scaleY == m_scaleY) return;
    m_scaleY = scaleY;
    markTransformDirty();
}

void Node::setRotation(float degrees) {
    if (degrees == m_rotation) return;
    m_rotation = degrees;
    markTransformDirty();
}

// Returns the cached transform, rebuilt only when dirty. Read from right to left, the product
// moves the anchor to the origin, scales, rotates and then puts the anchor at the position. For a
// 100 x 50 node with anchor (0.5, 0.5) at (200, 100), unscaled and unrotated, (50, 25) maps to
// (200, 100) and (0, 0) to (150, 75).
Affine Node::getNodeToParentTransform() const {
    if (m_transformDirty) {
        const Vec2 anchorInPoints{m_anchor.x * m_contentSize.width, m_anchor.y * m_contentSize.height};
        m_transform = Affine::translation(m_position) * Affine::rotation(m_rotation) *
                      Affine::scale(m_scaleX, m_scaleY) * Affine::translation(Vec2{} - anchorInPoints);
        m_transformDirty = false;
    }
    return m_transform;
}

// Each ancestor's transform is multiplied on the left, so it applies after those below it. Only
// the local transforms are cached; this product is formed anew on each call and costs one step per
// level.
Affine Node::getNodeToWorldTransform() const {
    Affine transform = getNodeToParentTransform();
    for (const Node* ancestor = m_parent; ancestor; ancestor = ancestor->m_parent) {
        transform = ancestor->getNodeToParentTransform() * transform;
    }
    return transform;
}

Vec2 Node::convertToWorldSpace(Vec2 nodePoint) const {
    return getNodeToWorldTransform().apply(nodePoint);
}

Vec2 Node::convertToNodeSpace(Vec2 worldPoint) const {
    // A zero scale on this node or any ancestor leaves no inverse, and the caller gets NaN instead
    // of a misleading point.
    if (auto inverse = getNodeToWorldTransform().inverse()) return inverse->apply(worldPoint);
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    return {kNaN, kNaN};
}

// The box is in the parent's space and covers this node's content only, not its children. All four
// corners are needed, since rotation can make any of them the extreme: a 100 x 50 node turned by
// 90 degrees about (0, 0), placed at the origin, gives x 0, y -100, width 50 and height 100.
Rect Node::getBoundingBox() const {
    const Affine transform = getNodeToParentTransform();
    const float w = m_contentSize.width;
    const float h = m_contentSize.height;
    const Vec2 corners[] = {transform.apply({0, 0}), transform.apply({w, 0}), transform.apply({0, h}),
                            transform.apply({w, h})};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& corner : corners) {
        minX = std::min(minX, corner.x);
        maxX = std::max(maxX, corner.x);
        minY = std::min(minY, corner.y);
        maxY = std::max(maxY, corner.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

// Testing in node space handles rotation and scale exactly, where the bounding box would be too
// large. Visibility and clipping by ancestors are not considered.
bool Node::hitTest(Vec2 worldPoint) const {
    // NaN from a zero scale compares false, so a collapsed node is never hit.
    return Rect(0, 0, m_contentSize.width, m_contentSize.height).contains(convertToNodeSpace(worldPoint));
}

// ---- 3. Opacity and colour -------------------------------------------------------------------------

void Node::setVisible(bool visible) {
    if (visible == m_visible) return;
    m_visible = visible;
    markDrawChanged();
}

void Node::setClippingEnabled(bool enabled) {
    if (enabled == m_clippingEnabled) return;
    m_clippingEnabled = enabled;
    markDrawChanged();
}

void Node::setOpacity(uint8_t opacity) {
    if (opacity == m_opacity) return;
    m_opacity = opacity;
    markDrawChanged();
    // The parent's displayed value already includes its own ancestors, so looking one level up is
    // enough.
    updateDisplayedOpacity(m_parent ? m_parent->m_displayedOpacity : 255);
}

void Node::setColor(Color3B color) {
    if (color == m_color) return;
    m_color = color;
    markDrawChanged();
    updateDisplayedColor(m_parent ? m_parent->m_displayedColor : Color3B::white());
}

// Stores the product and passes it down the whole subtree, so that reading a displayed value needs
// no walk up the tree. An opacity of 200 under a parent showing 128 becomes 100. m_opacity itself
// is untouched, so nothing is lost when the parent becomes opaque again.
void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    m_displayedOpacity = multiplyChannel(m_opacity, parentOpacity);
    for (const auto& child : m_children)
        child->updateDisplayedOpacity(m_displayedOpacity);
}

void Node::updateDisplayedColor(Color3B parentColor) {
    m_displayedColor = {multiplyChannel(m_color.r, parentColor.r), multiplyChannel(m_color.g, parentColor.g),
                        multiplyChannel(m_color.b, parentColor.b)};
    for (const auto& child : m_children)
        child->updateDisplayedColor(m_displayedColor);
}

// ---- 4. Entering and leaving the running scene ------------------------------------------------------
// Hooks may add or remove nodes anywhere, so children are walked over a copy and each one is
// checked to still be ours and still need the change.

void Node::enterTree() {
    if (m_running) return;
    // Set before onEnter(), so that a child added by that hook enters at once through addChild();
    // the loop below then finds it running and skips it.
    m_running = true;
    markDrawChanged();
    onEnter();
    const auto children = m_children;
    for (const auto& child : children) {
        if (!m_running) break;  // a hook removed this node again
        if (child->m_parent == this && !child->m_running) child->enterTree();
    }
}

void Node::exitTree() {
    if (!m_running) return;
    // Cleared first, so that nothing a hook adds below this node enters a leaving subtree.
    markDrawChanged();
    m_running = false;
    const auto children = m_children;
    for (const auto& child : children) {
        if (child->m_parent == this && child->m_running) child->exitTree();
    }
    // Runs after the children have been walked, the mirror of enterTree(), where the parent's hook
    // comes first.
    onExit();
}

// ---- 5. Timers and actions --------------------------------------------------------------------------

void Node::schedule(TimerCallback callback, double interval, const std::string& key) {
    // The last argument is what sets this call apart from scheduleOnce(), which passes true.
    Director::instance().scheduler().schedule(*this, std::move(callback), interval, key, false);
}

void Node::scheduleOnce(TimerCallback callback, double delay, const std::string& key) {
    Director::instance().scheduler().schedule(*this, std::move(callback), delay, key, true);
}

void Node::unschedule(const std::string& key) {
    Director::instance().scheduler().unschedule(*this, key);
}

void Node::unscheduleAll() {
    Director::instance().scheduler().unscheduleAll(*this);
}

bool Node::isScheduled(const std::string& key) const {
    return Director::instance().scheduler().isScheduled(*this, key);
}

void Node::startAction(std::shared_ptr<Action> action) {
    // Cannot work from a constructor, where no shared_ptr owns the node yet. On a node outside the
    // running scene the action starts, but tick() does not advance it until the node runs.
    Director::instance().actionManager().run(*this, std::move(action));
}

void Node::stopAllActions() {
    // Reaches the actions bound to this node only; those of its children go on.
    Director::instance().actionManager().stopAll(*this);
}

void Node::stopAction(const std::shared_ptr<Action>& action) {
    // Has no effect for an action that is bound to another node or no longer in the manager's
    // list.
    Director::instance().actionManager().stop(*this, action);
}

void Node::stopActionByTag(int tag) {
    // Stops one action, the earliest started of those with the tag.
    Director::instance().actionManager().stopByTag(*this, tag);
}

std::shared_ptr<Action> Node::getActionByTag(int tag) const {
    return Director::instance().actionManager().getByTag(*this, tag);
}

size_t Node::getNumberOfRunningActions() const {
    // Actions stopped during a frame stay in the manager's list until it closes, but are not
    // counted.
    return Director::instance().actionManager().countFor(*this);
}

// ---- 6. Walking in draw order -----------------------------------------------------------------------

void Node::visitInDrawOrder(const std::function<void(Node&)>& visit) {
    // Returning here hides the whole subtree, whatever the children's own visibility.
    if (!m_visible) return;
    // By index, holding each child while it is visited: see the contract in the header.
    size_t i = 0;
    // Children with a negative z-order come before the node itself. As the list is sorted, the
    // loop can stop at the first other child: with z-orders -2, -1, 0 and 3, two are visited
    // before the node and two after.
    for (; i < m_children.size() && m_children[i]->m_localZOrder < 0; ++i) {
        const std::shared_ptr<Node> child = m_children[i];
        child->visitInDrawOrder(visit);
    }
    visit(*this);
    // Goes on from the index where the first loop stopped. The size is read again on each pass, so
    // a visitor that removes children cannot make the walk run past the end.
    for (; i < m_children.size(); ++i) {
        const std::shared_ptr<Node> child = m_children[i];
        child->visitInDrawOrder(visit);
    }
}

}  // namespace engine
