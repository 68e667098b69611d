/*
 * Checks when actions fire, counted in frames, for sequences, repeats and actions of no length. A
 * callback records the number of the step it runs in, and the tests compare that with the step in
 * which the exact moment falls. What matters throughout is the time left over when an action ends
 * inside a frame: it must pass on to the next action or run, or the error grows. The fixture
 * supplies one node in the running scene.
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
#include "engine/action/Repeat.h"
#include "engine/action/RepeatForever.h"
#include "engine/action/Sequence.h"
#include "engine/action/Spawn.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "support/SceneTest.h"

namespace engine {
namespace {

class ActionTiming : public testsupport::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        node = Node::create();
        scene->addChild(node);
    }

    std::shared_ptr<Node> node;
};

struct FrameCase {
    std::string name;
    double frame;
    int stepsUntilCall;
    friend void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }
};

class SequenceTiming : public ActionTiming, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(SequenceTiming, CallsAtThreeAndAHalfSecondsHoweverTheFramesFall) {
    // 0 stands for "not called yet", which works because steps are counted from 1.
    int calledAtStep = 0;
    float xAtCall = 0;
    int steps = 0;
    node->runAction(Sequence::create({Delay::create(1), MoveBy::create(2.5, {250, 0}), CallFunc::create([&] {
                                          calledAtStep = steps;
                                          xAtCall = node->getPosition().x;
                                      })}));

    // The bound lets the test fail rather than hang if the callback never comes.
    while (calledAtStep == 0 && steps < 1000) {
        // Counted before the step, so that the callback sees the number of the step it runs in.
        ++steps;
        Director::instance().step(GetParam().frame);
    }
    EXPECT_EQ(calledAtStep, GetParam().stepsUntilCall);
    // Exact even when the frame overshoots: the move has to be brought to its end before the
    // callback runs.
    EXPECT_EQ(xAtCall, 250);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// The call is due at 1 + 2.5 = 3.5 s: 3.5 * 60 = 210 frames, or 35 of 0.1 s. The one long step of
// 10 s has to carry through all three actions.
INSTANTIATE_TEST_SUITE_P(Cases, SequenceTiming,
                         ::testing::Values(FrameCase{"At60Hz", 1.0 / 60, 210}, FrameCase{"InTenths", 0.1, 35},
                                           // 3.5 s falls inside the twelfth frame (3.3 .. 3.6).
                                           FrameCase{"InFramesThatMissIt", 0.3, 12},
                                           FrameCase{"InOneStep", 3.5, 1},
                                           FrameCase{"InOneLongerStep", 10, 1}),
                         [](const auto& info) { return info.param.name; });

struct RepeatCase {
    std::string name;
    // Wraps the given run in a counted or an endless repeat, so that both face the same check.
    std::function<std::shared_ptr<Action>(std::shared_ptr<FiniteTimeAction>)> repeat;
    friend void PrintTo(const RepeatCase& c, std::ostream* os) { *os << c.name; }
};

class RepeatTiming : public ActionTiming, public ::testing::WithParamInterface<RepeatCase> {};

TEST_P(RepeatTiming, RunsDoNotDriftOverManyRepeats) {
    // A 0.25 s run in 0.1 s frames: run k ends at 0.25 k, inside step ceil(2.5 k). A repeat that
    // dropped each run's overshoot would be a whole frame late every other run.
    std::vector<int> callSteps;
    int steps = 0;
    node->runAction(GetParam().repeat(
        Sequence::create({Delay::create(0.25), CallFunc::create([&] { callSteps.push_back(steps); })})));
    // 100 steps of 0.1 s are 10 s, room for exactly 40 runs of 0.25 s. The variable is the one the
    // callback captured, so it must not be redeclared here.
    for (steps = 1; steps <= 100; ++steps)
        Director::instance().step(0.1);

    // Fatal on a mismatch, because the loop below reads 40 entries.
    ASSERT_EQ(callSteps.size(), 40u);
    // (5k + 1) / 2 in whole numbers is 2.5 k rounded up: run 1 gives 3, run 2 gives 5, run 3 gives
    // 8.
    for (int k = 1; k <= 40; ++k)
        EXPECT_EQ(callSteps[k - 1], (5 * k + 1) / 2) << "run " << k;
}

INSTANTIATE_TEST_SUITE_P(Cases, RepeatTiming,
                         ::testing::Values(RepeatCase{"Repeat", [](auto a) { return Repeat::create(a, 40); }},
                                           RepeatCase{"RepeatForever",
                                                      [](auto a) { return RepeatForever::create(a); }}),
                         [](const auto& info) { return info.param.name; });

struct InstantCase {
    std::string name;
    // Receives the counting callback and builds the action round it.
    std::function<std::shared_ptr<Action>(const std::function<void()>&)> make;
    int callsAfterFirstStep;
    // A running total, not the calls of the second step alone.
    int callsAfterSecondStep;
    friend void PrintTo(const InstantCase& c, std::ostream* os) { *os << c.name; }
};

class ZeroDuration : public ActionTiming, public ::testing::WithParamInterface<InstantCase> {};

TEST_P(ZeroDuration, CompletesInTheStepItStarts) {
    int calls = 0;
    node->runAction(GetParam().make([&] { ++calls; }));
    // No time passes, so whatever completes here does so because it needs none.
    Director::instance().step(0);
    EXPECT_EQ(calls, GetParam().callsAfterFirstStep);
    // Finished actions must add nothing in this step; the endless repeat adds one call.
    Director::instance().step(0);
    EXPECT_EQ(calls, GetParam().callsAfterSecondStep);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ZeroDuration,
    ::testing::Values(InstantCase{"CallFunc", [](auto f) { return CallFunc::create(f); }, 1, 1},
                      InstantCase{"SequenceOfInstants",
                                  [](auto f) {
                                      // Calls stand at both ends, so a total of 2 in the first
                                      // step means that the zero-length delay and move between
                                      // them did not cost a frame.
                                      return Sequence::create({CallFunc::create(f), Delay::create(0),
                                                               MoveBy::create(0, {1, 1}),
                                                               CallFunc::create(f)});
                                  },
                                  2, 2},
                      InstantCase{"Spawn",
                                  [](auto f) {
                                      return Spawn::create({CallFunc::create(f), CallFunc::create(f)});
                                  },
                                  2, 2},
                      InstantCase{"Repeat", [](auto f) { return Repeat::create(CallFunc::create(f), 3); }, 3,
                                  3},
                      // An endless repeat of nothing runs once per frame rather than hanging the frame.
                      InstantCase{"RepeatForever",
                                  [](auto f) { return RepeatForever::create(CallFunc::create(f)); }, 1, 2}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace engine
