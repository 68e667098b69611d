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

// A reply that starts a timer or an action arrives during a frame whose dt had already passed:
// what it starts lives through the frames after it only, whichever phase of the frame starts it.
TEST_F(FrameStep, WhatTheFrameStartsCountsFromTheNextFrame) {
    auto node = Node::create();
    scene->addChild(node);
    struct Started {
        const char* by;
        std::shared_ptr<RecordingAction> action;
        int firedAt = 0;  // the frame the one-second timer fired in
    };
    Log log;
    std::vector<Started> started = {
        {"a task", nullptr, 0}, {"a timer", nullptr, 0}, {"between frames", nullptr, 0}};
    int frame = 0;
    auto start = [&](Started& s) {
        s.action = std::make_shared<RecordingAction>(log);
        node->runAction(s.action);
        node->scheduleOnce([&s, &frame](double) { s.firedAt = frame; }, 1.0, std::string("once ") + s.by);
    };
    MainQueue::instance().post([&] { start(started[0]); });
    node->scheduleOnce([&](double) { start(started[1]); }, 0, "starter");
    frame = 1;
    Director::instance().step(1.0 / 60);
    start(started[2]);  // a touch between two frames: the next frame's dt is time it lived through
    for (frame = 2; frame <= 62; ++frame)
        Director::instance().step(1.0 / 60);

    for (const Started& s : started) {
        SCOPED_TRACE(s.by);
        EXPECT_EQ(s.firedAt, 61) << "sixty frames of 1/60 s after the frame it started in";
        EXPECT_NEAR(s.action->elapsed(), 61.0 / 60, 1e-9);
    }
}

}  // namespace
}  // namespace engine
