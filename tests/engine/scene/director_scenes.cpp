/*
 * Checks which enter and exit calls a change of scene causes, when a switch asked for during a
 * step takes effect, and when dropped nodes and scenes are freed. Recording nodes append a line to
 * the fixture's log on each call, and takeLog() empties it, so a check sees only what happened
 * since the last take. The director is one shared instance, so it is reset around each test to
 * keep scenes from leaking into the next.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/MainQueue.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

using Log = std::vector<std::string>;

// Writes "enter NAME" and "exit NAME" as the tree calls it.
template <class Base>
class Recording : public Base {
public:
    Recording(std::string name, Log& log) : m_log(log) { this->setName(std::move(name)); }

protected:
    // The base version is not called, yet the tests expect lines from the children too, so the
    // walk down the tree must not depend on it.
    void onEnter() override { m_log.push_back("enter " + this->getName()); }
    void onExit() override { m_log.push_back("exit " + this->getName()); }

private:
    // Held by reference, so the log has to outlive every node that writes to it.
    Log& m_log;
};

class DirectorScenes : public ::testing::Test {
protected:
    void SetUp() override { director().reset(); }
    // Runs while log still exists, since members are destroyed only after TearDown; nodes the
    // director lets go of here can still write to it.
    void TearDown() override { director().reset(); }

    static Director& director() { return Director::instance(); }

    // A scene NAME with a child NAME1 that has a child NAME2.
    std::shared_ptr<Scene> makeScene(const std::string& name) {
        auto scene = std::make_shared<Recording<Scene>>(name, log);
        auto child = std::make_shared<Recording<Node>>(name + "1", log);
        child->addChild(std::make_shared<Recording<Node>>(name + "2", log));
        scene->addChild(child);
        return scene;
    }

    // Leaves log empty for the next check. Called without using the result, it just discards the
    // lines of the setup.
    Log takeLog() { return std::exchange(log, {}); }

    Log log;
};

TEST_F(DirectorScenes, PushAndPopTellCoveredAndRevealedScenes) {
    auto a = makeScene("A");
    director().runWithScene(a);
    EXPECT_EQ(takeLog(), (Log{"enter A", "enter A1", "enter A2"}));

    auto b = makeScene("B");
    director().pushScene(b);
    // The covered scene leaves completely, deepest node first, before the new one enters from the
    // top down.
    EXPECT_EQ(takeLog(), (Log{"exit A2", "exit A1", "exit A", "enter B", "enter B1", "enter B2"}));
    EXPECT_FALSE(a->findDescendantByName("A2")->isRunning());
    EXPECT_EQ(director().runningScene(), b);
    EXPECT_EQ(director().sceneCount(), 2u);

    director().popScene();
    EXPECT_EQ(takeLog(), (Log{"exit B2", "exit B1", "exit B", "enter A", "enter A1", "enter A2"}));
    EXPECT_EQ(director().runningScene(), a);
    EXPECT_TRUE(a->findDescendantByName("A2")->isRunning());
    EXPECT_FALSE(b->isRunning());
}

TEST_F(DirectorScenes, PopToRootAndReplaceTouchOnlyTheRunningScene) {
    director().runWithScene(makeScene("A"));
    director().pushScene(makeScene("B"));
    director().pushScene(makeScene("C"));
    takeLog();

    // B left when C covered it: it hears nothing now.
    director().popToRootScene();
    EXPECT_EQ(takeLog(), (Log{"exit C2", "exit C1", "exit C", "enter A", "enter A1", "enter A2"}));
    EXPECT_EQ(director().sceneCount(), 1u);

    auto d = makeScene("D");
    director().runWithScene(d);
    // With one scene on the stack, runWithScene replaces it instead of stacking on it, so the
    // count stays at 1.
    EXPECT_EQ(takeLog(), (Log{"exit A2", "exit A1", "exit A", "enter D", "enter D1", "enter D2"}));
    EXPECT_EQ(director().sceneCount(), 1u);
    EXPECT_EQ(director().runningScene(), d);
}

TEST_F(DirectorScenes, NodesAddedToARunningSceneEnterAndRemovedOnesExit) {
    director().runWithScene(makeScene("A"));
    takeLog();
    // Built outside the running tree, so nothing is logged until the subtree is attached.
    auto extra = std::make_shared<Recording<Node>>("X", log);
    extra->addChild(std::make_shared<Recording<Node>>("X1", log));

    director().runningScene()->addChild(extra);
    EXPECT_EQ(takeLog(), (Log{"enter X", "enter X1"}));
    extra->removeFromParent();
    EXPECT_EQ(takeLog(), (Log{"exit X1", "exit X"}));
    EXPECT_FALSE(extra->isRunning());
}

TEST_F(DirectorScenes, SwitchesAskedDuringTheStepWaitForItsSwitchPoint) {
    auto a = makeScene("A");
    auto b = makeScene("B");
    director().runWithScene(a);
    takeLog();

    std::shared_ptr<Scene> runningWhenAsked;
    // The task runs inside step(), so the locals captured by reference are still alive. Reading
    // runningScene() right after the push shows that A is still the running scene at that moment.
    MainQueue::instance().post([&] {
        director().pushScene(b);
        runningWhenAsked = director().runningScene();
    });
    // Interval 0 fires in the coming step. Its line comes before any exit of A, which proves that
    // A keeps its timers for the whole step.
    a->schedule([&](double) { log.push_back("timer of A"); }, 0, "tick");
    director().step(0.1);

    EXPECT_EQ(runningWhenAsked, a);
    EXPECT_EQ(takeLog(),
              (Log{"timer of A", "exit A2", "exit A1", "exit A", "enter B", "enter B1", "enter B2"}));
    EXPECT_EQ(director().runningScene(), b);
}

TEST_F(DirectorScenes, RemovedNodesAndPoppedScenesAreReleasedAtTheEndOfTheStep) {
    auto a = makeScene("A");
    director().runWithScene(a);
    std::weak_ptr<Node> child = a->getChildByName("A1");
    // The only strong pointer outside the director ends with this statement, so b expires as soon
    // as the director lets go.
    std::weak_ptr<Scene> b = [&] {
        auto scene = makeScene("B");
        director().pushScene(scene);
        return scene;
    }();

    a->getChildByName("A1")->removeFromParent();
    director().popScene();
    EXPECT_FALSE(child.expired());
    EXPECT_FALSE(b.expired());

    // A step of zero length is enough: the release depends on reaching the end of a step, not on
    // time passing.
    director().step(0);
    EXPECT_TRUE(child.expired());
    EXPECT_TRUE(b.expired());
}

}  // namespace
}  // namespace engine
