/*
 * Checks the tree of nodes on its own, with no scene running: the order of children and of
 * drawing, lookups and removal, the refusal of links that would break the tree, and the opacity
 * and colour that children take from their parents. Most tests build a small tree of named nodes
 * and compare names or pointers, so a failure shows which node was out of place.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "support/SceneTest.h"

namespace engine {
namespace {

// Removed nodes wait in the director for the end of a frame; the fixture's reset clears them.
using NodeTree = testsupport::SceneTest;
using NodeCascade = testsupport::SceneTest;

std::shared_ptr<Node> named(const std::string& name) {
    auto node = Node::create();
    node->setName(name);
    return node;
}

std::vector<std::string> childNames(const Node& node) {
    std::vector<std::string> names;
    for (const auto& child : node.getChildren())
        names.push_back(child->getName());
    return names;
}

TEST_F(NodeTree, ChildrenAreOrderedByZOrderThenInsertion) {
    auto root = named("root");
    auto a = named("a");
    root->addChild(a, 0);
    root->addChild(named("b"), -1);
    root->addChild(named("c"), 0);
    root->addChild(named("d"), 2);
    root->addChild(named("e"), -1);
    // Sorted by z-order first: b and e at -1, a and c at 0, d at 2. Equal values keep the order in
    // which they were added.
    EXPECT_EQ(childNames(*root), (std::vector<std::string>{"b", "e", "a", "c", "d"}));

    // A reordered node counts as the newest of its z-order.
    root->reorderChild(a, 0);
    EXPECT_EQ(childNames(*root), (std::vector<std::string>{"b", "e", "c", "a", "d"}));
    root->getChildByName("b")->setLocalZOrder(1);
    // At 1, b now falls between a at 0 and d at 2.
    EXPECT_EQ(childNames(*root), (std::vector<std::string>{"e", "c", "a", "b", "d"}));
}

TEST_F(NodeTree, VisitsVisibleNodesInDrawOrder) {
    auto root = named("root");
    auto front = named("front");
    root->addChild(front, 1);
    root->addChild(named("under"), -1);
    auto hidden = named("hidden");
    hidden->addChild(named("insideHidden"));
    hidden->setVisible(false);
    root->addChild(hidden, 0);
    front->addChild(named("frontUnder"), -3);
    front->addChild(named("frontTop"), 3);

    std::vector<std::string> visited;
    root->visitInDrawOrder([&](Node& node) { visited.push_back(node.getName()); });
    // Children below zero come before their parent, the rest after it. A z-order counts only among
    // siblings: frontUnder at -3 is still drawn after root, because its parent front is. A hidden
    // node takes its whole subtree out of the visit.
    EXPECT_EQ(visited, (std::vector<std::string>{"under", "root", "frontUnder", "front", "frontTop"}));
}

TEST_F(NodeTree, LooksUpAndRemovesTheFirstMatch) {
    auto root = named("root");
    auto first = named("twin");
    auto second = named("twin");
    // The third argument is the tag. Both twins share z-order, tag and name, so only the order of
    // insertion tells them apart.
    root->addChild(first, 0, 7);
    root->addChild(second, 0, 7);

    EXPECT_EQ(root->getChildByTag(7), first);
    EXPECT_EQ(root->getChildByName("twin"), first);
    root->removeChildByTag(7);
    // One call removes one node, even when others match.
    EXPECT_EQ(root->getChildren(), (std::vector<std::shared_ptr<Node>>{second}));
    EXPECT_EQ(first->getParent(), nullptr);
    root->removeChildByName("twin");
    EXPECT_TRUE(root->getChildren().empty());
    EXPECT_EQ(root->getChildByTag(7), nullptr);
}

TEST_F(NodeTree, FindsDescendantsDepthFirst) {
    // Breadth first would find the shallow "target" under `late`.
    auto root = named("root");
    auto early = named("early");
    auto middle = named("middle");
    auto deep = named("target");
    auto late = named("late");
    auto shallow = named("target");
    root->addChild(early);
    early->addChild(middle);
    middle->addChild(deep);
    root->addChild(late);
    late->addChild(shallow);

    // The search finishes the branch of early, three levels down, before it looks at late.
    EXPECT_EQ(root->findDescendantByName("target"), deep);
    EXPECT_EQ(late->findDescendantByName("target"), shallow);
    // The node the search starts from is not a candidate itself.
    EXPECT_EQ(root->findDescendantByName("root"), nullptr);
    // getChildByName looks at direct children only.
    EXPECT_EQ(root->getChildByName("target"), nullptr);
}

TEST_F(NodeTree, RefusesASecondParentAndCycles) {
    auto root = named("root");
    auto child = named("child");
    auto other = named("other");
    root->addChild(child);

    // Each of these calls must be ignored and leave both sides unchanged: a second parent, a loop
    // through an ancestor, and a node inside itself.
    other->addChild(child);
    child->addChild(root);
    child->addChild(child);

    EXPECT_EQ(child->getParent(), root.get());
    EXPECT_TRUE(other->getChildren().empty());
    EXPECT_TRUE(child->getChildren().empty());
    EXPECT_EQ(root->getParent(), nullptr);
}

TEST_F(NodeCascade, DisplayedOpacityAndColourFollowTheParents) {
    auto parent = Node::create();
    auto child = Node::create();
    auto grandchild = Node::create();
    parent->setOpacity(128);
    parent->setColor({255, 128, 0});
    child->setOpacity(128);
    child->setColor({128, 255, 255});
    parent->addChild(child);
    child->addChild(grandchild);

    // 128 * 128 / 255 is about 64.25, shown as 64. The grandchild keeps its default opacity and
    // colour, so it shows exactly what its parent shows.
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 64);
    // Multiplied channel by channel: 255 * 128 / 255 = 128, 128 * 255 / 255 = 128, and 0 stays 0.
    EXPECT_EQ(child->getDisplayedColor(), (Color3B{128, 128, 0}));
    EXPECT_EQ(grandchild->getDisplayedColor(), (Color3B{128, 128, 0}));
    // The node's own value is kept apart from the displayed one, so it can be combined afresh when
    // a parent changes.
    EXPECT_EQ(child->getOpacity(), 128);

    parent->setOpacity(255);
    parent->setColor(Color3B::white());
    // A change at the top reaches nodes already attached two levels below.
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 128);
    EXPECT_EQ(grandchild->getDisplayedColor(), (Color3B{128, 255, 255}));

    parent->setOpacity(0);
    // Leaving a parent of opacity 0 must refresh the whole subtree; a value left over from the
    // cascade would keep it invisible.
    child->removeFromParent();
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 128);
}

}  // namespace
}  // namespace engine
