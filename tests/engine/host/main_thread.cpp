/*
 * Checks which bridge calls may come from another thread: post() must raise no violation there,
 * while send, addCallback and call must each be reported.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/base/MainQueue.h"
#include "engine/host/Bridge.h"
#include "support/WrongThread.h"

namespace {

using engine::Bridge;

// The host answers from its own threads through post(); everything else is the main thread's.
TEST(BridgeMainThread, OnlyPostMayComeFromAnotherThread) {
    auto& bridge = Bridge::instance();
    auto& queue = engine::MainQueue::instance();
    queue.clear();
    EXPECT_THAT(testsupport::mainThreadViolations(testsupport::CallerThread::Another,
                                                  [&] { bridge.post("onAnswer", {}); }),
                ::testing::IsEmpty());
    // Drops what the post may have left in the shared queue.
    queue.clear();
    testsupport::expectEachCheckedOnTheMainThreadOnly({
        {"Bridge::send", [&] { bridge.send("checked"); }},
        {"Bridge::addCallback",
         [&] { bridge.addCallback("Checked", "onChecked", [](const engine::BridgeValues&) {}); }},
        {"Bridge::call", [&] { bridge.call("onChecked", {}); }},
    });
    // The bridge is a single shared instance, so callbacks left here would stay for later tests.
    bridge.removeAllCallbacks();
}

}  // namespace
