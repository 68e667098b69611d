#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/MainQueue.h"
#include "engine/scene/Action.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "support/SceneTest.h"

namespace engine {
namespace {

using Log = std::vector<std::string>;

// The scene module knows actions only through this base; the concrete ones live above it.
class RecordingAction : public Action {
public:
    explicit RecordingAction(Log& log) : m_log(log) {}
    double step(double dt) override {
        m_log.push_back("action");
        m_elapsed += dt;
        return 0;
    }
    bool isDone() const override { return false; }
    std::shared_ptr<Action> clone() const override { return std::make_shared<RecordingAction>(m_log); }
    std::shared_ptr<Action> reverse() const override { return clone(); }
    double elapsed() const { return m_elapsed; }

private:
    Log& m_log;
    double m_elapsed = 0;
};

class DyingNode : public Node {
public:
    explicit DyingNode(Log& log) : m_log(log) {}
    ~DyingNode() override { m_log.push_back("released"); }

private:
    Log& m_log;
};

using FrameStep = testsupport::SceneTest;

TEST_F(FrameStep, RunsQueueTimersActionsThenReleasesRemovedNodes) {
    Log log;
    auto node = Node::create();
    scene->addChild(node);
    scene->addChild(std::make_shared<DyingNode>(log), 0, "dying");
    node->runAction(std::make_shared<RecordingAction>(log));
    node->schedule([&](double) { log.push_back("timer"); }, 0, "t");
    MainQueue::instance().post([&] {
        log.push_back("task");
        scene->removeChildByName("dying");
    });

    Director::instance().step(1.0 / 60);
    EXPECT_EQ(log, (Log{"task", "timer", "action", "released"}));
}

TEST_F(FrameStep, InTheBackgroundOnlyTheQueueRuns) {
    auto node = Node::create();
    scene->addChild(node);
    Log log;
    auto action = node->runAction(std::make_shared<RecordingAction>(log));
    int firings = 0;
    node->schedule([&](double) { ++firings; }, 1, "t");
    testsupport::advance(0.5, 0.1);

    Director::instance().stopAnimation();
    EXPECT_FALSE(Director::instance().isAnimating());
    bool taskRan = false;
    MainQueue::instance().post([&] { taskRan = true; });
    testsupport::advance(30, 0.1);
    EXPECT_TRUE(taskRan);
    EXPECT_EQ(firings, 0);
    EXPECT_NEAR(action->elapsed(), 0.5, 1e-9);

    // Background time did not count: the timer still needs its last half second.
    Director::instance().startAnimation();
    testsupport::advance(0.4, 0.1);
    EXPECT_EQ(firings, 0);
    testsupport::advance(0.1, 0.1);
    EXPECT_EQ(firings, 1);
    EXPECT_NEAR(action->elapsed(), 1.0, 1e-9);
}

}  // namespace
}  // namespace engine
