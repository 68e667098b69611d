/*
 * Checks the values that actions give a node's position, scale, rotation and opacity, halfway and
 * at the end. One table drives most of it: each case may prepare the node, builds its action and
 * reads the property back as a pair. Two further tests cover moves that share a node with other
 * changes, and playing a sequence backwards. The fixture places the node at {10, 10} in the
 * running scene.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "engine/action/FadeTo.h"
#include "engine/action/MoveBy.h"
#include "engine/action/MoveTo.h"
#include "engine/action/RotateBy.h"
#include "engine/action/ScaleBy.h"
#include "engine/action/ScaleTo.h"
#include "engine/action/Sequence.h"
#include "engine/action/Spawn.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "support/SceneTest.h"

namespace engine {
namespace {

class ActionValues : public testsupport::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        node = Node::create();
        // Away from the origin, so that a relative and an absolute move with the same arguments
        // would end in different places.
        node->setPosition({10, 10});
        scene->addChild(node);
    }

    std::shared_ptr<Node> node;
};

// Each action lasts 2 s; the property is read as a pair so that one table covers them all.
struct ValueCase {
    std::string name;
    // Null where the node's initial state will do.
    std::function<void(Node&)> prepare;
    std::function<std::shared_ptr<Action>()> make;
    std::function<Vec2(const Node&)> read;
    Vec2 atHalf;
    Vec2 atEnd;
    friend void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }
};

class IntervalValues : public ActionValues, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(IntervalValues, PassTheMidpointAndLandOnTheEnd) {
    const ValueCase& c = GetParam();
    if (c.prepare) c.prepare(*node);
    node->runAction(c.make());
    Director::instance().step(1);
    EXPECT_EQ(c.read(*node), c.atHalf);
    Director::instance().step(1);
    EXPECT_EQ(c.read(*node), c.atEnd);
    // A step after the end: the finished action must leave the value alone.
    Director::instance().step(1);
    EXPECT_EQ(c.read(*node), c.atEnd);
}

Vec2 position(const Node& n) {
    return n.getPosition();
}
Vec2 scale(const Node& n) {
    return {n.getScaleX(), n.getScaleY()};
}
// A property with a single value fills the first half of the pair and leaves 0 in the second.
Vec2 rotation(const Node& n) {
    return {n.getRotation(), 0};
}
Vec2 opacity(const Node& n) {
    return {static_cast<float>(n.getOpacity()), 0};
}

// The two moves are given different arguments but share a path: {10, 10} plus {100, -50} is {110,
// -40}. ScaleBy multiplies, so 2 by 3 ends at 6 and passes 4. RotateBy adds, so 10 passes 55 on
// its way to 100. The full fades meet 127.5 halfway and expect 128 in both directions.
INSTANTIATE_TEST_SUITE_P(
    Cases, IntervalValues,
    ::testing::Values(
        ValueCase{"MoveBy",
                  nullptr,
                  [] {
                      return MoveBy::create(2, {100, -50});
                  },
                  position,
                  {60, -15},
                  {110, -40}},
        ValueCase{"MoveTo",
                  nullptr,
                  [] {
                      return MoveTo::create(2, {110, -40});
                  },
                  position,
                  {60, -15},
                  {110, -40}},
        ValueCase{"ScaleTo", nullptr, [] { return ScaleTo::create(2, 3, 5); }, scale, {2, 3}, {3, 5}},
        ValueCase{"ScaleBy",
                  [](Node& n) { n.setScale(2); },
                  [] { return ScaleBy::create(2, 3); },
                  scale,
                  {4, 4},
                  {6, 6}},
        ValueCase{"RotateBy",
                  [](Node& n) { n.setRotation(10); },
                  [] { return RotateBy::create(2, 90); },
                  rotation,
                  {55, 0},
                  {100, 0}},
        ValueCase{"FadeOut", nullptr, [] { return FadeOut::create(2); }, opacity, {128, 0}, {0, 0}},
        ValueCase{"FadeIn",
                  [](Node& n) { n.setOpacity(0); },
                  [] { return FadeIn::create(2); },
                  opacity,
                  {128, 0},
                  {255, 0}},
        ValueCase{"FadeTo", nullptr, [] { return FadeTo::create(2, 55); }, opacity, {155, 0}, {55, 0}}),
    [](const auto& info) { return info.param.name; });

TEST_F(ActionValues, MovesAddUpWithOtherMoves) {
    node->runAction(Spawn::create({MoveBy::create(1, {10, 0}), MoveBy::create(2, {0, 20})}));
    Director::instance().step(0.5);
    // At 0.5 s the node is at {15, 15}, and this takes it to {115, 15}. The moves then add the 5
    // and 15 they have left, giving {120, 30}. A move that wrote its start plus its progress would
    // undo the drag.
    node->setPosition(node->getPosition() + Vec2{100, 0});  // dragged meanwhile
    Director::instance().step(1.5);
    EXPECT_EQ(node->getPosition(), (Vec2{120, 30}));
}

TEST_F(ActionValues, AReversedSequencePlaysItsStepsBackwardsInOppositeOrder) {
    auto there = Sequence::create({MoveBy::create(1, {10, 0}), MoveBy::create(1, {0, 20})});
    node->runAction(there);
    Director::instance().step(2);
    // Fatal, as the way back is measured from here.
    ASSERT_EQ(node->getPosition(), (Vec2{20, 30}));

    node->runAction(there->reverse());
    Director::instance().step(1);
    // The second step is undone first: 30 - 20 = 10 in y, while x waits for the next second.
    EXPECT_EQ(node->getPosition(), (Vec2{20, 10}));
    Director::instance().step(1);
    EXPECT_EQ(node->getPosition(), (Vec2{10, 10}));

    // An absolute step has no way back, so neither has its sequence.
    EXPECT_EQ(Sequence::create({MoveBy::create(1, {1, 1}), MoveTo::create(1, {0, 0})})->reverse(), nullptr);
}

}  // namespace
}  // namespace engine
