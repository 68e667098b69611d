/*
 * Pins down which thread counts as the main one and what happens when a checked call comes from
 * another. The tests move the process-wide binding by unbinding, letting a first check claim it,
 * or binding explicitly, and collect violations through a replaceable handler. With no handler
 * installed a violation ends the process, which takes a death test to observe.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/base/MainQueue.h"
#include "engine/base/MainThread.h"
#include "support/WrongThread.h"

namespace {

using engine::MainThread;
using testsupport::CallerThread;
using testsupport::mainThreadViolations;

// Global because the handler is a plain function, which has no captures to carry a log of its own.
std::vector<std::string> g_reported;

void record(const char* where) {
    g_reported.emplace_back(where);
}

// The threads below run one after the other, never at once, so the record needs no lock.
TEST(MainThread, IsNamedByTheFirstCheckedCallWhenTheHostNamedNone) {
    g_reported.clear();
    const auto previous = MainThread::setViolationHandler(&record);
    MainThread::unbind();
    EXPECT_TRUE(MainThread::isCurrent());
    // This check claims the role for the short-lived thread, so it is not reported and the next
    // one, on the test's thread, is. The isCurrent call above returned true without claiming
    // anything.
    std::thread([] { MainThread::check("first"); }).join();
    MainThread::check("the test's own thread");
    EXPECT_FALSE(MainThread::isCurrent());

    MainThread::bindToCurrentThread();
    EXPECT_TRUE(MainThread::isCurrent());
    MainThread::check("named by the host");
    std::thread([] { EXPECT_FALSE(MainThread::isCurrent()); }).join();
    MainThread::setViolationHandler(previous);
    EXPECT_THAT(g_reported, ::testing::ElementsAre("the test's own thread"));
}

// Without a handler a wrong-thread call ends the process, so that it cannot pass unnoticed.
TEST(MainThreadDeathTest, ACallFromAnotherThreadAbortsByDefault) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    MainThread::bindToCurrentThread();
    MainThread::check("on the main thread");
    EXPECT_DEATH(std::thread([] { MainThread::check("Checked::entry"); }).join(),
                 "Checked::entry called off the main thread");
}

TEST(MainThread, TheQueueTakesTasksFromAnyThreadButDrainsOnTheMainOne) {
    auto& queue = engine::MainQueue::instance();
    queue.clear();
    EXPECT_THAT(mainThreadViolations(CallerThread::Another, [&] { queue.post([] {}); }),
                ::testing::IsEmpty());
    testsupport::expectEachCheckedOnTheMainThreadOnly({{"MainQueue::drain", [&] { queue.drain(); }}});
    // Leaves the shared queue empty for whichever test runs next.
    queue.clear();
}

}  // namespace
