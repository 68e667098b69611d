// Tests of the scene tree: a fresh director with a running scene, and virtual time.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>

#include "engine/base/Types.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

// Readable failure messages for the engine's value types (found by argument-dependent lookup).
namespace engine {
inline void PrintTo(const Vec2& v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ")";
}
inline void PrintTo(const Rect& r, std::ostream* os) {
    *os << "(" << r.origin.x << ", " << r.origin.y << " " << r.size.width << "x" << r.size.height << ")";
}
inline void PrintTo(const Color3B& c, std::ostream* os) {
    *os << "rgb(" << int{c.r} << ", " << int{c.g} << ", " << int{c.b} << ")";
}
}  // namespace engine

namespace testsupport {

// Steps the director through `seconds` of virtual time in frames of `frameDt` (the last one
// shorter if they do not divide). Returns the number of steps.
inline int advance(double seconds, double frameDt = 1.0 / 60.0) {
    int steps = 0;
    double left = seconds;
    // The tolerance keeps 3.5 s in 1/60 s frames at 210 steps, not 210 and a sliver.
    while (left > 1e-9) {
        const double dt = std::min(frameDt, left);
        engine::Director::instance().step(dt);
        left -= dt;
        ++steps;
    }
    return steps;
}

// A fresh director running `scene`; reset again afterwards, so nothing leaks into the next test.
class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::instance().reset();
        scene = engine::Scene::create();
        engine::Director::instance().runWithScene(scene);
    }
    void TearDown() override { engine::Director::instance().reset(); }

    std::shared_ptr<engine::Scene> scene;
};

}  // namespace testsupport
