/*
 * Runs the entry points of the event and touch dispatchers through the shared thread-check helper,
 * pairing each call with the label its check should report. The calls share one event name and one
 * node in the scene.
 */
#include <gtest/gtest.h>

#include "engine/event/EventDispatcher.h"
#include "engine/event/TouchDispatcher.h"
#include "engine/scene/Node.h"
#include "support/SceneTest.h"
#include "support/WrongThread.h"

namespace {

using engine::EventDispatcher;
using engine::TouchDispatcher;

class EventMainThread : public testsupport::SceneTest {};

TEST_F(EventMainThread, EventsAndTouchesAreCheckedForTheMainThread) {
    auto& events = EventDispatcher::instance();
    auto& touches = TouchDispatcher::instance();
    auto node = engine::Node::create();
    scene->addChild(node);
    // The order follows a natural life cycle, adding first, then delivering, then removing, so the
    // entries that deliver come after a registration and the removals come last.
    testsupport::expectEachCheckedOnTheMainThreadOnly({
        {"EventDispatcher::addCustomEventListener",
         [&] { events.addCustomEventListener("checked", [](const engine::CustomEvent&) {}); }},
        {"EventDispatcher::dispatchCustomEvent", [&] { events.dispatchCustomEvent("checked", "{}"); }},
        {"EventDispatcher::removeCustomEventListeners",
         [&] { events.removeCustomEventListeners("checked"); }},
        {"TouchDispatcher::addListener", [&] { touches.addListener(*node, {}); }},
        {"TouchDispatcher::touchBegan",
         [&] {
             touches.touchBegan({1, 1});
         }},
        {"TouchDispatcher::touchEnded",
         [&] {
             touches.touchEnded({1, 1});
         }},
        {"TouchDispatcher::removeListeners", [&] { touches.removeListeners(*node); }},
    });
}

}  // namespace
