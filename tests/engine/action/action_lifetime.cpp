/*
 * Covers how running actions stop: by request, by a callback that changes the scene under them, by
 * the release of their node, and by a pause while another scene runs. The fixture hangs a node
 * under a parent in the running scene and also holds both by shared pointers. Tests that expect a
 * node to be freed therefore reset their own pointer first and watch through a weak one. Time
 * passes only through Director's step.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/action/CallFunc.h"
#include "engine/action/Delay.h"
#include "engine/action/MoveBy.h"
#include "engine/action/RemoveSelf.h"
#include "engine/action/RepeatForever.h"
#include "engine/action/Sequence.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "support/SceneTest.h"

namespace engine {
namespace {

class ActionLifetime : public testsupport::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        parent = Node::create();
        scene->addChild(parent);
        node = Node::create();
        parent->addChild(node);
    }

    std::shared_ptr<Node> parent;
    std::shared_ptr<Node> node;
};

TEST_F(ActionLifetime, StopsByTagByActionAndAll) {
    auto tagged = MoveBy::create(1, {100, 0});
    // The tag is how the action is found again below; the later pair of moves goes without one.
    tagged->setTag(1);
    auto other = MoveBy::create(1, {0, 100});
    other->setTag(2);
    node->runAction(tagged);
    node->runAction(other);
    EXPECT_EQ(node->getActionByTag(1), tagged);
    EXPECT_EQ(node->getNumberOfRunningActions(), 2u);

    node->stopActionByTag(1);
    EXPECT_EQ(node->getActionByTag(1), nullptr);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    Director::instance().step(0.5);
    // Half of the second move. An x other than 0 would mean that the stopped move still ran.
    EXPECT_EQ(node->getPosition(), (Vec2{0, 50}));

    node->stopAction(other);
    node->runAction(MoveBy::create(1, {10, 0}));
    node->runAction(MoveBy::create(1, {10, 0}));
    node->stopAllActions();
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    Director::instance().step(1);
    // A full second passes, long enough for both moves of 10 to finish had they not been stopped.
    EXPECT_EQ(node->getPosition(), (Vec2{0, 50}));
}

// What a callback in the middle of a sequence does; under ASan, none of it may touch freed memory.
struct CallbackCase {
    std::string name;
    std::function<void(Node& node, Node& parent)> inCallback;
    // False where the callback takes the node out of the tree, as nothing else owns it by then.
    bool nodeSurvivesTheStep;
    friend void PrintTo(const CallbackCase& c, std::ostream* os) { *os << c.name; }
};

class CallbackChanges : public ActionLifetime, public ::testing::WithParamInterface<CallbackCase> {};

TEST_P(CallbackChanges, EndTheSequenceSafely) {
    std::vector<std::string> calls;
    std::weak_ptr<Node> weakNode = node;
    // The fixture's pointers are empty by the time the callback runs, so it reaches the nodes by
    // raw pointers, which do not keep them alive.
    Node* raw = node.get();
    Node* rawParent = parent.get();
    node->runAction(Sequence::create({CallFunc::create([&, raw, rawParent] {
                                          GetParam().inCallback(*raw, *rawParent);
                                          calls.push_back("first");
                                      }),
                                      CallFunc::create([&] { calls.push_back("second"); })}));
    // Started later, so stepped after the sequence in the same frame.
    node->runAction(CallFunc::create([&] { calls.push_back("other action"); }));
    // From here the scene tree alone keeps the two nodes alive, so a removal in the callback can
    // free them.
    node.reset();
    parent.reset();

    Director::instance().step(1);
    // The rest of the sequence and the later action were both due in this step too, yet neither
    // may run once the callback has removed or stopped them.
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
    EXPECT_EQ(weakNode.expired(), !GetParam().nodeSurvivesTheStep);
    Director::instance().step(1);
    // A further step shows that the dropped calls were not merely put off to the next frame.
    EXPECT_EQ(calls.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CallbackChanges,
    ::testing::Values(CallbackCase{"RemovesItsNode", [](Node& n, Node&) { n.removeFromParent(); }, false},
                      CallbackCase{"RemovesTheParent", [](Node&, Node& p) { p.removeFromParent(); }, false},
                      CallbackCase{"StopsAllActions", [](Node& n, Node&) { n.stopAllActions(); }, true}),
    [](const auto& info) { return info.param.name; });

TEST_F(ActionLifetime, RemoveSelfEndsTheSequenceAndReleasesTheNode) {
    bool after = false;
    std::weak_ptr<Node> weakNode = node;
    node->runAction(
        Sequence::create({Delay::create(1), RemoveSelf::create(), CallFunc::create([&] { after = true; })}));
    // The parent now holds the node, so its removal by the action is what releases it.
    node.reset();

    Director::instance().step(0.5);
    EXPECT_FALSE(weakNode.expired());
    // The second half step reaches the delay's end at 1 s. Removal, release and the end of the
    // sequence all fall in this step, so the last callback is never reached.
    Director::instance().step(0.5);
    EXPECT_TRUE(weakNode.expired());
    EXPECT_TRUE(parent->getChildren().empty());
    EXPECT_FALSE(after);
}

TEST_F(ActionLifetime, ActionsEndWithTheirNode) {
    // The callback holds a copy of this pointer, so the use count tells whether the action still
    // exists: it can fall back to 1 only when the callback has been destroyed.
    auto witness = std::make_shared<int>(0);
    node->runAction(RepeatForever::create(
        Sequence::create({Delay::create(0.1), CallFunc::create([witness] { ++*witness; })})));
    Director::instance().step(0.1);
    // Shows that the action really ran once; otherwise the unchanged count below would prove
    // nothing.
    ASSERT_EQ(*witness, 1);

    node->removeFromParent();
    node.reset();
    Director::instance().step(0.1);  // the node is released at the end of this step
    Director::instance().step(0.1);  // and its action is dropped here
    EXPECT_EQ(*witness, 1);
    EXPECT_EQ(witness.use_count(), 1);
}

TEST_F(ActionLifetime, ActionsPauseOutsideTheRunningScene) {
    node->runAction(MoveBy::create(1, {100, 0}));
    auto detached = Node::create();
    // This node never joins a scene, so its move must not advance at all.
    detached->runAction(MoveBy::create(1, {100, 0}));
    Director::instance().step(0.5);
    EXPECT_EQ(node->getPosition().x, 50);

    Director::instance().pushScene(Scene::create());
    // Far more than the 0.5 s the move has left: if it ran under the pushed scene it would end at
    // 100.
    Director::instance().step(5);
    EXPECT_EQ(node->getPosition().x, 50);
    Director::instance().popScene();
    // The move goes on from where it stood, and the 5 s spent away are not made up.
    Director::instance().step(0.5);
    EXPECT_EQ(node->getPosition().x, 100);
    EXPECT_EQ(detached->getPosition().x, 0);
}

}  // namespace
}  // namespace engine
