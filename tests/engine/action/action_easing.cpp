/*
 * Checks the easing curves first as plain functions and then as actions wrapped round a move. The
 * table calls each curve with a time from 0 to 1 and its parameter. The action test puts two nodes
 * in the scene, steps them together and expects positions that match the table's values scaled by
 * the distance moved.
 */
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "engine/action/EaseElasticOut.h"
#include "engine/action/EaseInOut.h"
#include "engine/action/Easing.h"
#include "engine/action/MoveBy.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "support/SceneTest.h"

namespace engine {
namespace {

struct CurveCase {
    std::string name;
    // Time comes first, the curve's parameter second.
    double (*curve)(double, double);
    double parameter;
    double t;
    double expected;
    friend void PrintTo(const CurveCase& c, std::ostream* os) { *os << c.name; }
};

class Curves : public ::testing::TestWithParam<CurveCase> {};

TEST_P(Curves, HitTheirEndpointsAndKnownMidpoints) {
    const CurveCase& c = GetParam();
    EXPECT_NEAR(c.curve(c.t, c.parameter), c.expected, 1e-12);
}

// The in-out values fit half of (2t)^p before the middle, mirrored after it: at t = 0.25, p = 2
// gives 0.5 * 0.5^2 = 0.125 and p = 3 gives 0.0625.
INSTANTIATE_TEST_SUITE_P(Cases, Curves,
                         ::testing::Values(CurveCase{"InOutStart", easeInOut, 2, 0, 0},
                                           CurveCase{"InOutEnd", easeInOut, 2, 1, 1},
                                           CurveCase{"InOutQuarter", easeInOut, 2, 0.25, 0.125},
                                           CurveCase{"InOutThreeQuarters", easeInOut, 2, 0.75, 0.875},
                                           CurveCase{"InOutQuarterSharper", easeInOut, 3, 0.25, 0.0625},
                                           CurveCase{"InOutHalf", easeInOut, 3, 0.5, 0.5},
                                           CurveCase{"ElasticStart", easeElasticOut, 0.3, 0, 0},
                                           CurveCase{"ElasticEnd", easeElasticOut, 0.3, 1, 1},
                                           // 2^-5 * sin(5 pi / 6) + 1: past the end, on the way back.
                                           CurveCase{"ElasticHalf", easeElasticOut, 0.3, 0.5, 1.015625}),
                         [](const auto& info) { return info.param.name; });

using EaseActions = testsupport::SceneTest;

TEST_F(EaseActions, RunTheInnerActionAlongTheCurve) {
    auto inOut = Node::create();
    auto elastic = Node::create();
    scene->addChild(inOut);
    scene->addChild(elastic);
    inOut->runAction(EaseInOut::create(MoveBy::create(2, {100, 0}), 2));
    elastic->runAction(EaseElasticOut::create(MoveBy::create(2, {100, 0})));

    Director::instance().step(0.5);
    // 0.5 s of 2 s is t = 0.25, where the curve gives 0.125 of the 100 units.
    EXPECT_NEAR(inOut->getPosition().x, 12.5, 1e-4);
    Director::instance().step(0.5);
    // Now t = 0.5. The elastic curve is at 1.015625, so the node is beyond its target before it
    // settles.
    EXPECT_NEAR(elastic->getPosition().x, 101.5625, 1e-4);
    Director::instance().step(1);
    // Exact, unlike the checks on the way: the end must leave no rounding error.
    EXPECT_EQ(inOut->getPosition().x, 100);
    EXPECT_EQ(elastic->getPosition().x, 100);
}

}  // namespace
}  // namespace engine
