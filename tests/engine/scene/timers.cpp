/*
 * Checks timers by feeding frame times to the director and comparing what the callbacks recorded.
 * The tests share the one Director instance, and most hang a node on the fixture's `scene`, since
 * a node outside the running scene gets no ticks. A single large step lets several intervals end
 * in one frame, while `advance` spreads the time over 0.1 s frames. Later tests change timers, the
 * tree or the owner from inside a callback and then step again to see that nothing stale fires.
 */
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"
#include "support/SceneTest.h"

namespace engine {
namespace {

using Timers = testsupport::SceneTest;

// `steps` and `firedAfterEachStep` run in parallel, one entry per frame, while `dts` has one entry
// per firing. Its length therefore equals the last running total: {2, 2, 3} goes with three dts.
struct FiringCase {
    std::string name;
    double interval;
    bool once;
    std::vector<double> steps;
    std::vector<int> firedAfterEachStep;  // running total
    std::vector<double> dts;              // what each firing was told
    // GoogleTest finds this by argument-dependent lookup and prints the case name instead of a
    // dump of the struct's bytes.
    friend void PrintTo(const FiringCase& c, std::ostream* os) { *os << c.name; }
};

class TimerFiring : public testsupport::SceneTest, public ::testing::WithParamInterface<FiringCase> {};

// The running total is taken after each step, so a firing in the wrong frame fails even when the
// final count is right.
TEST_P(TimerFiring, FiresOncePerEndedIntervalWithoutDrift) {
    const FiringCase& c = GetParam();
    auto node = Node::create();
    scene->addChild(node);
    std::vector<double> dts;
    if (c.once) {
        node->scheduleOnce([&](double dt) { dts.push_back(dt); }, c.interval, "t");
    } else {
        node->schedule([&](double dt) { dts.push_back(dt); }, c.interval, "t");
    }

    std::vector<int> fired;
    for (double dt : c.steps) {
        Director::instance().step(dt);
        fired.push_back(static_cast<int>(dts.size()));
    }
    EXPECT_EQ(fired, c.firedAfterEachStep);
    // Fatal, because the loop below indexes `c.dts` with the length of `dts` and would read past
    // its end if more firings came than expected.
    ASSERT_EQ(dts.size(), c.dts.size());
    for (size_t i = 0; i < dts.size(); ++i)
        EXPECT_NEAR(dts[i], c.dts[i], 1e-9) << "firing " << i;
}

// A timer with an interval is told that interval, not the frame time: the once case passes 1.2 s
// in its second frame and still gets 1. With interval zero there is none to tell, so the frame's
// own time is passed. Ten times 0.1 added up in doubles stays just below 1.0, yet the fourth
// quarter-second firing is expected in the tenth frame, so that case is sensitive to how the
// scheduler rounds.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimerFiring,
    ::testing::Values(
        // One long frame catches up, and the next interval still ends at 30 s.
        FiringCase{"CatchesUpWithinOneLongFrame", 10, false, {25, 4.9, 0.1}, {2, 2, 3}, {10, 10, 10}},
        // 0.25 s in 0.1 s frames: due at 0.25, 0.5, 0.75, 1.0, seen at the first frame after each.
        FiringCase{"KeepsItsOwnRhythmAcrossFrames",
                   0.25,
                   false,
                   {0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1},
                   {0, 0, 1, 1, 2, 2, 2, 3, 3, 4},
                   {0.25, 0.25, 0.25, 0.25}},
        FiringCase{"IntervalZeroFiresEveryFrameWithItsTime", 0, false, {0.5, 0.25}, {1, 2}, {0.5, 0.25}},
        FiringCase{"OnceFiresOnlyOnce", 1, true, {0.6, 0.6, 5}, {0, 1, 1}, {1}}),
    [](const auto& info) { return info.param.name; });

TEST_F(Timers, UnscheduleAndRescheduleByKey) {
    auto node = Node::create();
    scene->addChild(node);
    std::vector<std::string> fired;
    node->schedule([&](double) { fired.push_back("a"); }, 1, "a");
    node->schedule([&](double) { fired.push_back("b"); }, 1, "b");
    // Scheduling under a key already in use replaces the timer. If it added a second one, "c-old"
    // would turn up in the list below.
    node->schedule([&](double) { fired.push_back("c-old"); }, 1, "c");
    node->schedule([&](double) { fired.push_back("c-new"); }, 1, "c");

    node->unschedule("a");
    EXPECT_FALSE(node->isScheduled("a"));
    EXPECT_TRUE(node->isScheduled("b"));
    Director::instance().step(1);
    // Comparing whole vectors also pins the order: timers due in the same frame fire in the order
    // they were scheduled.
    EXPECT_EQ(fired, (std::vector<std::string>{"b", "c-new"}));

    node->unscheduleAll();
    Director::instance().step(1);
    EXPECT_EQ(fired.size(), 2u);
    EXPECT_FALSE(node->isScheduled("b"));
}

TEST_F(Timers, ACallbackMayUnscheduleItselfAndScheduleOthers) {
    auto node = Node::create();
    scene->addChild(node);
    int selfStopping = 0;
    int scheduledLater = 0;
    node->schedule(
        [&](double) {
            ++selfStopping;
            // The lambda goes on using its captures after this call, so unscheduling must not
            // destroy the callback while it is running.
            node->unschedule("self");
            // With interval 0 this timer would fire in any frame that reaches it, so a count of 0
            // after the big step proves it was kept out of the frame that created it.
            node->schedule([&](double) { ++scheduledLater; }, 0, "later");
        },
        1, "self");

    // Five intervals end in this frame, but the timer was gone after the first.
    Director::instance().step(5);
    EXPECT_EQ(selfStopping, 1);
    EXPECT_EQ(scheduledLater, 0);  // starts with the next frame
    Director::instance().step(0.1);
    EXPECT_EQ(scheduledLater, 1);
}

// Under ASan: the removed nodes must stay valid through the callbacks and die at the end of the step.
class TimerRemoval : public testsupport::SceneTest, public ::testing::WithParamInterface<bool> {};

TEST_P(TimerRemoval, ARemovedNodesTimersNeverFireAgain) {
    const bool removeParent = GetParam();
    std::weak_ptr<Node> weakParent;
    std::weak_ptr<Node> weakNode;
    int firings = 0;
    int siblingFirings = 0;
    {
        auto parent = Node::create();
        auto node = Node::create();
        parent->addChild(node);
        scene->addChild(parent);
        weakParent = parent;
        weakNode = node;
        // The callback holds a plain pointer because a captured shared_ptr would let the node's
        // own timer keep the node alive, and `weakNode` could not expire.
        Node* raw = node.get();
        node->schedule(
            [&, raw](double) {
                ++firings;
                if (removeParent) {
                    raw->getParent()->removeFromParent();
                } else {
                    raw->removeFromParent();
                }
                raw->setPosition({1, 1});  // still alive until the end of the step
            },
            1, "first");
        // Due in the same frame as "first" and scheduled after it, so it must be dropped although
        // its interval has ended by the time the node is removed.
        node->schedule([&](double) { ++siblingFirings; }, 1, "second");
    }

    // The local shared pointers are gone by now, so the tree holds the nodes and the removal in
    // the callback gives up that hold. Three intervals end in this frame, but only the first may
    // fire.
    Director::instance().step(3);
    EXPECT_EQ(firings, 1);
    EXPECT_EQ(siblingFirings, 0);
    EXPECT_TRUE(weakNode.expired());
    // A node that removes only itself leaves its parent in the scene. Removing the parent takes
    // both away.
    EXPECT_EQ(weakParent.expired(), removeParent);
    Director::instance().step(3);
    EXPECT_EQ(firings, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, TimerRemoval, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "RemovesItsParent" : "RemovesItsNode"; });

TEST_F(Timers, PauseWhileTheSceneIsCoveredAndResumeWhereTheyWere) {
    auto node = Node::create();
    scene->addChild(node);
    int firings = 0;
    node->schedule([&](double) { ++firings; }, 1, "t");
    // Never added to the scene. It counts into the same `firings` with interval 0, so even one
    // tick would break the zero checks below.
    auto detached = Node::create();
    detached->schedule([&](double) { ++firings; }, 0, "never");

    // The timer collects 0.6 s here, nothing during the 10 s under the other scene, then 0.3 s to
    // reach 0.9 without firing, and the last 0.1 s completes the interval.
    testsupport::advance(0.6, 0.1);
    Director::instance().pushScene(Scene::create());
    testsupport::advance(10, 0.1);
    EXPECT_EQ(firings, 0);

    Director::instance().popScene();
    testsupport::advance(0.3, 0.1);
    EXPECT_EQ(firings, 0);
    testsupport::advance(0.1, 0.1);
    EXPECT_EQ(firings, 1);
}

// A network client is no node: its timer ticks whatever scene runs and ends with the client.
TEST_F(Timers, AnOwnerOutsideTheTreeTicksUnderAnySceneUntilItGoes) {
    struct Client {
        int firings = 0;
    };
    Scheduler& scheduler = Director::instance().scheduler();
    auto client = std::make_shared<Client>();
    // Stays usable as a lookup key after the client is gone. The firing count is read through it
    // only while the client lives.
    Client* raw = client.get();
    std::weak_ptr<Client> weak = client;
    scheduler.schedule(
        weak,
        [&client, raw](double) {
            ++raw->firings;
            if (raw->firings == 3) {
                client.reset();  // the owner's last reference goes during the firing ...
                ++raw->firings;  // ... yet it lives until the callback returns (ASan checks)
            }
        },
        1, "ping", false);
    EXPECT_TRUE(scheduler.isScheduled(raw, "ping"));
    EXPECT_FALSE(scheduler.isScheduled(raw, "pong"));

    Director::instance().pushScene(Scene::create());  // covers the running scene
    // Firings come at 1 s and 2 s. The next half second brings the third, in which the client lets
    // go of itself.
    testsupport::advance(2.5, 0.1);
    EXPECT_EQ(raw->firings, 2);
    testsupport::advance(0.5, 0.1);
    EXPECT_TRUE(weak.expired());
    EXPECT_FALSE(scheduler.isScheduled(raw, "ping"));

    // Here the owner stays alive and only the key is unscheduled, so the silence comes from
    // `unschedule` and not from an expired owner.
    auto other = std::make_shared<Client>();
    scheduler.schedule(
        std::weak_ptr<Client>(other), [&](double) { ++other->firings; }, 1, "ping", false);
    scheduler.unschedule(other.get(), "ping");
    testsupport::advance(3, 0.1);
    EXPECT_EQ(other->firings, 0);
}

}  // namespace
}  // namespace engine
