/*
 * Exercises the shake action and the fgRangeRand helper against a seeded random source. The shake
 * tests share a fixture that puts one node at a known position in the scene; each runs an action,
 * moves virtual time on with advance and compares positions. Tests that compare whole runs seed
 * the source again before each run, because its state is process-wide and carries over from one
 * run to the next. Parameterised suites take their cases from the tables that follow them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/action/CallFunc.h"
#include "engine/action/MoveBy.h"
#include "engine/action/ScaleTo.h"
#include "engine/action/Sequence.h"
#include "engine/base/Random.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "slot/ShakeEfx.h"
#include "support/SceneTest.h"

namespace {

using testsupport::advance;

// The coordinates differ and neither is zero, so a node put back at the origin or with its axes
// swapped fails the comparisons.
constexpr engine::Vec2 kStart{300, 200};

class ShakeTest : public testsupport::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        // A fixed seed keeps the statistical thresholds further down, such as 150 distinct places,
        // from passing on one run and failing on the next.
        engine::Random::instance().seed(20240607);
        node = engine::Node::create();
        node->setPosition(kStart);
        scene->addChild(node);
    }

    std::shared_ptr<engine::Node> node;
};

struct ReturnCase {
    std::string name;
    float seconds;
    // Length of one time step in seconds. In OneLongFrame it is 0.5 against a shake of 0.05, so
    // the whole shake passes within a single step.
    double frame;
    double runFor;  // then the shake is stopped if it still runs
    // GoogleTest finds this by argument-dependent lookup and prints the case name in failure
    // messages instead of the raw bytes.
    friend void PrintTo(const ReturnCase& c, std::ostream* os) { *os << c.name; }
};

class ShakeReturn : public ShakeTest, public ::testing::WithParamInterface<ReturnCase> {};

TEST_P(ShakeReturn, PutsTheTargetBackExactlyWhereItStarted) {
    const ReturnCase& c = GetParam();
    auto shake = node->runAction(ShakeEfx::actionWithDuration(c.seconds, 10));
    advance(c.runFor, c.frame);
    // Only StoppedHalfWay, at 0.9 of 2.0 seconds, is cut off well before its end; the other cases
    // run for at least the shake's duration first.
    node->stopAction(shake);
    EXPECT_EQ(node->getPosition(), kStart);
    // Another half second shows that nothing goes on moving the node after the stop.
    advance(0.5);
    EXPECT_EQ(node->getPosition(), kStart);
}

// The last argument names each test after its case, so the names must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ShakeReturn,
                         ::testing::Values(ReturnCase{"ManyFrames", 2.0f, 1.0 / 60, 2.0},
                                           ReturnCase{"UnevenFrames", 1.0f, 0.07, 1.0},
                                           ReturnCase{"OneLongFrame", 0.05f, 0.5, 0.5},
                                           ReturnCase{"NoDuration", 0.0f, 1.0 / 60, 1.0 / 60},
                                           ReturnCase{"StoppedHalfWay", 2.0f, 1.0 / 60, 0.9}),
                         [](const auto& info) { return info.param.name; });

// The shake must take its origin when it starts, not when it is created: the move has by then
// brought the node from (300, 200) to (300, -390), and a shake that remembered the earlier place
// would throw it back there.
TEST_F(ShakeTest, StartsFromWhereTheTargetStandsWhenItsTurnComes) {
    // As the win titles run it: move in, shake, then go on from the same spot.
    std::vector<engine::Vec2> atCallback;
    std::vector<std::shared_ptr<engine::FiniteTimeAction>> steps = {
        engine::MoveBy::create(0.5, {0, -590}), engine::ScaleTo::create(0.25, 1.3f),
        ShakeEfx::actionWithDuration(1.0f, 3), engine::ScaleTo::create(0.25, 1.0f),
        engine::CallFunc::create([&] { atCallback.push_back(node->getPosition()); })};
    node->runAction(engine::Sequence::create(std::move(steps)));
    // The timed steps add up to 2.0 seconds, which leaves half a second for the callback to run.
    advance(2.5);
    // Fatal on a mismatch, since front() on an empty vector is undefined; it also proves that the
    // callback ran just once.
    ASSERT_EQ(atCallback.size(), 1u);
    EXPECT_EQ(atCallback.front(), (kStart + engine::Vec2{0, -590}));
}

struct StrengthCase {
    std::string name;
    float strengthX;
    float strengthY;
    friend void PrintTo(const StrengthCase& c, std::ostream* os) { *os << c.name; }
};

class ShakeStrength : public ShakeTest, public ::testing::WithParamInterface<StrengthCase> {};

TEST_P(ShakeStrength, EveryFrameStaysWithinTheStrengthAndMoves) {
    const StrengthCase& c = GetParam();
    node->runAction(ShakeEfx::actionWithDuration(3.0f, c.strengthX, c.strengthY));
    std::set<std::pair<float, float>> seen;
    // 170 frames last about 2.83 of the 3 seconds, so the return to the start is never among the
    // samples.
    for (int frame = 0; frame < 170; ++frame) {
        advance(1.0 / 60);
        const engine::Vec2 offset = node->getPosition() - kStart;
        ASSERT_GE(offset.x, -c.strengthX) << "frame " << frame;
        // The upper bound is exclusive. With a strength of zero, 0 < 0 could never hold, so a tiny
        // bound stands in and the exact check below does the work.
        ASSERT_LT(offset.x, c.strengthX == 0 ? 1e-9f : c.strengthX) << "frame " << frame;
        ASSERT_GE(offset.y, -c.strengthY) << "frame " << frame;
        ASSERT_LT(offset.y, c.strengthY == 0 ? 1e-9f : c.strengthY) << "frame " << frame;
        if (c.strengthX == 0) {
            ASSERT_EQ(offset.x, 0);
        }
        if (c.strengthY == 0) {
            ASSERT_EQ(offset.y, 0);
        }
        seen.insert({offset.x, offset.y});
    }
    // A new place nearly every frame, reaching out towards the strength.
    EXPECT_GT(seen.size(), 150u);
    float widestX = 0;
    float widestY = 0;
    for (const auto& [x, y] : seen) {
        widestX = std::max(widestX, std::abs(x));
        widestY = std::max(widestY, std::abs(y));
    }
    // The reach counts in either direction: a strength of 10 needs an offset of at least 9
    // somewhere. For a zero strength the limit is 0 and holds trivially.
    EXPECT_GE(widestX, c.strengthX * 0.9f);
    EXPECT_GE(widestY, c.strengthY * 0.9f);
}

INSTANTIATE_TEST_SUITE_P(Cases, ShakeStrength,
                         ::testing::Values(StrengthCase{"CellShake", 3, 3},
                                           StrengthCase{"TitleShake", 10, 10},
                                           StrengthCase{"SidewaysOnly", 5, 0},
                                           StrengthCase{"UpAndDownOnly", 0, 2}),
                         [](const auto& info) { return info.param.name; });

TEST_F(ShakeTest, FollowsTheSeededRandomSource) {
    const auto record = [this] {
        engine::Random::instance().seed(77);
        node->setPosition(kStart);
        node->runAction(ShakeEfx::actionWithDuration(0.5f, 4));
        std::vector<engine::Vec2> path;
        for (int frame = 0; frame < 20; ++frame) {
            advance(1.0 / 60);
            path.push_back(node->getPosition());
        }
        // The shake is still running after 20 frames, a third of a second out of half a second;
        // left alone, it would also move the node and draw numbers during the next recording.
        node->stopAllActions();
        return path;
    };
    const auto first = record();
    EXPECT_EQ(record(), first);
}

// Virtual time steps by no time while it waits for the network: the shake neither moves nor draws
// then, so that its path is the same however many such steps a run takes.
TEST_F(ShakeTest, AStepOfNoTimeNeitherMovesNorDraws) {
    const auto record = [this](int stillStepsEachFrame) {
        engine::Random::instance().seed(78);
        node->setPosition(kStart);
        node->runAction(ShakeEfx::actionWithDuration(0.5f, 4));
        std::vector<engine::Vec2> path;
        for (int frame = 0; frame < 20; ++frame) {
            advance(1.0 / 60);
            const engine::Vec2 at = node->getPosition();
            for (int i = 0; i < stillStepsEachFrame; ++i) {
                advance(0);
                EXPECT_EQ(node->getPosition(), at) << frame;
            }
            path.push_back(at);
        }
        node->stopAllActions();
        // The next number is compared along with the path, because it also reveals draws made in
        // the still steps after the last recorded position.
        return std::make_pair(path, engine::Random::instance().next31());
    };
    const auto plain = record(0);
    EXPECT_EQ(record(3), plain);
    EXPECT_EQ(record(1), plain);
}

TEST_F(ShakeTest, CopyAndReverseAreFreshShakesOfTheSameKind) {
    auto shake = ShakeEfx::actionWithDuration(1.5f, 4, 7);
    for (auto copy : {shake->clone(), shake->reverse()}) {
        auto again = std::dynamic_pointer_cast<ShakeEfx>(copy);
        ASSERT_NE(again, nullptr);
        EXPECT_NE(again, shake);
        EXPECT_TRUE(again->isStopped());
        EXPECT_DOUBLE_EQ(again->getDuration(), 1.5);
        EXPECT_EQ(again->getStrengthX(), 4);
        EXPECT_EQ(again->getStrengthY(), 7);
    }
    // So a sequence that holds a shake can be played backwards too.
    auto there = engine::Sequence::create({engine::MoveBy::create(0.5, {40, 0}), shake});
    // Reversed, the shake comes first and the move runs backwards after it, so the node ends at
    // (260, 200) after 0.5 + 1.5 seconds.
    auto back = engine::FiniteTimeAction::asFinite(there->reverse());
    ASSERT_NE(back, nullptr);
    node->runAction(back);
    advance(2.0);
    EXPECT_EQ(node->getPosition(), (kStart + engine::Vec2{-40, 0}));
}

struct RangeCase {
    std::string name;
    float a;
    float b;
    float reach;  // the draws come this close to each end, in fractions of the range
    friend void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }
};

class RangeRand : public ::testing::TestWithParam<RangeCase> {};

TEST_P(RangeRand, StaysInTheHalfOpenRangeAndSpansIt) {
    const RangeCase& c = GetParam();
    engine::Random::instance().seed(4242);
    // The extremes start at the opposite ends, so the first draw already replaces low.
    float low = c.b;
    float high = c.a;
    for (int i = 0; i < 20000; ++i) {
        const float value = fgRangeRand(c.a, c.b);
        ASSERT_GE(value, c.a);
        ASSERT_LT(value, c.b);
        low = std::min(low, value);
        high = std::max(high, value);
    }
    const float span = c.b - c.a;
    // For Symmetric the span is 6 and the margin 0.06, so the draws must get below -2.94 and above
    // 2.94. FewFloatsWide has only four possible values, hence its margin of half the span.
    EXPECT_LT(low, c.a + span * c.reach);
    EXPECT_GT(high, c.b - span * c.reach);
}

INSTANTIATE_TEST_SUITE_P(Cases, RangeRand,
                         ::testing::Values(RangeCase{"Symmetric", -3, 3, 0.01f},
                                           RangeCase{"Unit", 0, 1, 0.01f},
                                           RangeCase{"Negative", -10, -2, 0.01f},
                                           RangeCase{"Narrow", 100, 100.5f, 0.01f},
                                           // Four floats wide: rounded to float, an eighth of the
                                           // draws would land on the excluded end.
                                           RangeCase{"FewFloatsWide", 1, 1.0000005f, 0.5f}),
                         [](const auto& info) { return info.param.name; });

TEST(RangeRandSource, DrawsOnceFromTheProcessWideSource) {
    auto& random = engine::Random::instance();
    random.seed(99);
    const int32_t first = random.next31();
    const int32_t second = random.next31();

    random.seed(99);
    // The expected value scales the draw by 2^31: a draw of 1073741824 would give -3 + 0.5 * 6 =
    // 0. As the next call must match the second number, a helper that drew twice per call would
    // fail there.
    EXPECT_FLOAT_EQ(fgRangeRand(-3, 3), static_cast<float>(-3 + first / 2147483648.0 * 6));
    EXPECT_FLOAT_EQ(fgRangeRand(0, 1), static_cast<float>(second / 2147483648.0));
    // An empty range has only its end.
    EXPECT_EQ(fgRangeRand(5, 5), 5);
}

}  // namespace
