/*
 * Tests the rolling amount, a node that counts a digit label up from zero to a target and reaches
 * it half a second before its duration ends. roll() creates one in the test's scene, and advance()
 * then moves the time on. The cases cover targets and durations that leave nothing to count, the
 * steps of one count, and the arrival on the exact target.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Assets.h"
#include "slot/MoneyNew.h"
#include "support/SceneTest.h"

namespace {

using testsupport::advance;

class MoneyNewTest : public testsupport::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        engine::Assets::setRoot(std::string(VANTOR_BUILD_DIR) + "/assets");
    }
    void TearDown() override {
        SceneTest::TearDown();
        engine::Assets::setRoot("");
    }

    // Adds the node to the scene, so that the frames run by advance() reach it.
    std::shared_ptr<MoneyNew> roll(int32_t target, float duration, const std::string& file = "atlast3.png") {
        auto money = MoneyNew::create(target, {640, 140}, duration, file);
        scene->addChild(money);
        return money;
    }
};

struct HiddenCase {
    std::string name;
    int32_t target;
    float duration;
    friend void PrintTo(const HiddenCase& c, std::ostream* os) { *os << c.name; }
};

class MoneyNewHidden : public MoneyNewTest, public ::testing::WithParamInterface<HiddenCase> {};

// The label is given the target even when the node stays hidden, while the count itself remains at
// 0. The two seconds are longer than the longest duration among the cases.
TEST_P(MoneyNewHidden, StaysHiddenAndNeverCounts) {
    const HiddenCase& c = GetParam();
    auto money = roll(c.target, c.duration);
    advance(2.0);
    EXPECT_FALSE(money->isVisible());
    EXPECT_FALSE(money->isCounting());
    EXPECT_EQ(money->getCurrent(), 0);
    EXPECT_EQ(money->getLabel()->getValue(), c.target);
}

// The count takes the duration less 0.5 s, so 0.5 s or less leaves no time for it; exactly 0.5 s
// already counts as too short.
INSTANTIATE_TEST_SUITE_P(Cases, MoneyNewHidden,
                         ::testing::Values(HiddenCase{"ZeroTarget", 0, 1.0f},
                                           HiddenCase{"NegativeTarget", -300, 1.0f},
                                           HiddenCase{"HalfASecond", 10000, 0.5f},
                                           HiddenCase{"LessThanHalfASecond", 10000, 0.3f},
                                           HiddenCase{"NoTime", 10000, 0.0f}),
                         [](const auto& info) { return info.param.name; });

// Ticks come every 0.05 s, so a count of 0.5 s has ten of them, each adding 10000 / 10 = 1000.
// Before the first tick the label still shows the whole target.
TEST_F(MoneyNewTest, ShowsTheTargetUntilTheFirstTickThenCountsUpToIt) {
    auto money = roll(10000, 1.0f);
    EXPECT_TRUE(money->isVisible());
    EXPECT_EQ(money->getPosition(), (engine::Vec2{640, 140}));
    EXPECT_EQ(money->getLabel()->getString(), "10.000");
    ASSERT_EQ(money->getChildren().size(), 1u);
    EXPECT_EQ(money->getChildren().front(), money->getLabel());

    // Moments after creation and what the label shows then.
    const std::vector<std::pair<double, std::string>> timeline = {
        {0.04, "10.000"}, {0.05, "1.000"},  {0.10, "2.000"}, {0.25, "5.000"},
        {0.45, "9.000"},  {0.50, "10.000"}, {1.50, "10.000"}};
    double now = 0;
    for (const auto& [at, shown] : timeline) {
        // The timeline holds moments since creation, while advance() takes the time to add.
        advance(at - now);
        now = at;
        EXPECT_EQ(money->getLabel()->getString(), shown) << "at " << at << " s";
        EXPECT_EQ(money->isCounting(), at < 0.5) << "at " << at << " s";
    }
    EXPECT_EQ(money->getCurrent(), 10000);
}

struct CountCase {
    std::string name;
    int32_t target;
    float duration;
    friend void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }
};

class MoneyNewCount : public MoneyNewTest, public ::testing::WithParamInterface<CountCase> {};

// The count never goes back, is short of the target until 0.5 s before the duration ends, and
// then rests exactly on it.
TEST_P(MoneyNewCount, ReachesTheTargetHalfASecondBeforeTheEnd) {
    const CountCase& c = GetParam();
    auto money = roll(c.target, c.duration, "atlast1.png");
    const double countTime = c.duration - 0.5;
    int32_t previous = 0;
    double now = 0;
    const double frame = 1.0 / 60.0;
    // Stops one tick before the end, so that the target is not yet due. The last frame may
    // overshoot this bound by up to 1/60 s, which still leaves about 0.03 s for the advance()
    // below.
    while (now < countTime - 0.05) {
        advance(frame);
        now += frame;
        ASSERT_GE(money->getCurrent(), previous) << "at " << now << " s";
        ASSERT_LT(money->getCurrent(), c.target) << "at " << now << " s";
        previous = money->getCurrent();
    }
    advance(countTime - now);
    EXPECT_EQ(money->getCurrent(), c.target);
    EXPECT_EQ(money->getLabel()->getValue(), c.target);
    EXPECT_FALSE(money->isCounting());
    advance(2.0);
    EXPECT_EQ(money->getLabel()->getValue(), c.target);
}

// A duration of 5 s gives 4.5 s of counting, or 90 ticks. A target of 5 then adds about 0.056 a
// tick, which would stay at 0 if each step were cut to a whole number. 2147483647 is the top of
// int32_t; a float rounds it up to 2147483648, one too many.
INSTANTIATE_TEST_SUITE_P(Cases, MoneyNewCount,
                         ::testing::Values(CountCase{"LinesSummary", 7300, 1.0f},
                                           CountCase{"BigPresentation", 123457, 5.0f},
                                           // Each tick adds less than one: the fractions must add up.
                                           CountCase{"FewerUnitsThanTicks", 5, 5.0f},
                                           CountCase{"OneUnit", 1, 1.0f},
                                           CountCase{"Largest", 2147483647, 5.0f}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
