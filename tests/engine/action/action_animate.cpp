/*
 * Steps a frame animation by hand and compares the whole list of frame names it sent to a
 * recording node. The clock moves only through Director, so the list depends on the step count and
 * not on real time. The cases vary that count and whether the starting frame comes back.
 */
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/action/Animate.h"
#include "engine/action/FrameTarget.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "support/SceneTest.h"

namespace engine {
namespace {

// Stands in for the renderer's sprite.
class FrameNode : public Node, public FrameTarget {
public:
    void setDisplayFrameName(const std::string& frameName) override {
        m_frame = frameName;
        shown.push_back(frameName);
    }
    std::string getDisplayFrameName() const override { return m_frame; }

    std::vector<std::string> shown;

private:
    std::string m_frame = "idle";
};

struct AnimateCase {
    std::string name;
    bool restoreOriginalFrame;
    // 14 steps make 0.7 s, past the 0.6 s end; 3 steps make 0.15 s, halfway through "b".
    int steps;  // of 0.05 s
    std::vector<std::string> shown;
    friend void PrintTo(const AnimateCase& c, std::ostream* os) { *os << c.name; }
};

class Animating : public testsupport::SceneTest, public ::testing::WithParamInterface<AnimateCase> {};

TEST_P(Animating, ShowsEachFrameInTurnAndRestoresWhenAsked) {
    const AnimateCase& c = GetParam();
    auto sprite = std::make_shared<FrameNode>();
    scene->addChild(sprite);
    auto animate = sprite->runAction(Animate::create({{"a", "b", "c"}, 0.1, 2, c.restoreOriginalFrame}));
    // Three frames of 0.1 s, played twice.
    EXPECT_DOUBLE_EQ(animate->getDuration(), 0.6);

    for (int i = 0; i < c.steps; ++i)
        Director::instance().step(0.05);
    // After 14 steps the action has already ended, so this must not add a second "idle".
    sprite->stopAction(animate);
    EXPECT_EQ(sprite->shown, c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Animating,
    ::testing::Values(AnimateCase{"Restores", true, 14, {"a", "b", "c", "a", "b", "c", "idle"}},
                      AnimateCase{"KeepsTheLastFrame", false, 14, {"a", "b", "c", "a", "b", "c"}},
                      AnimateCase{"RestoresWhenStoppedEarly", true, 3, {"a", "b", "idle"}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace engine
