/*
 * Checks that the calls that change the scene stack, the tree and the timers, and the step itself,
 * are tied to the main thread. Each table entry pairs a label with a closure that makes one such
 * call, and the shared helper takes the whole table.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "support/SceneTest.h"
#include "support/WrongThread.h"

namespace {

using engine::Director;
using engine::Node;

class SceneMainThread : public testsupport::SceneTest {};

TEST_F(SceneMainThread, TheStepTheStackTheTreeAndTheTimersAreCheckedForTheMainThread) {
    auto& director = Director::instance();
    // Stands in for a timer's owner: schedule takes the shared pointer, while unschedule finds the
    // timer by the raw address and the same "tick" key.
    auto owner = std::make_shared<int>(0);
    auto parent = Node::create();
    scene->addChild(parent);
    testsupport::expectEachCheckedOnTheMainThreadOnly({
        {"Director::step", [&] { director.step(0); }},
        {"Director::pushScene", [&] { director.pushScene(engine::Scene::create()); }},
        {"Director::popScene", [&] { director.popScene(); }},
        {"Director::runWithScene", [&] { director.runWithScene(scene); }},
        {"Node::addChild", [&] { parent->addChild(Node::create()); }},
        {"Node::removeAllChildren", [&] { parent->removeAllChildren(); }},
        {"Node::removeFromParent", [&] { Node::create()->removeFromParent(); }},
        {"Scheduler::schedule",
         [&] {
             director.scheduler().schedule(
                 owner, [](double) {}, 1, "tick", false);
         }},
        {"Scheduler::unschedule", [&] { director.scheduler().unschedule(owner.get(), "tick"); }},
    });
}

}  // namespace
