/*
 * Checks that NetworkActivity::inFlight() adds up what the registered counters report at the
 * moment of the call, and that an HttpClient takes part in that sum. The first test registers
 * plain local counters. The second holds a reply back on a loopback server and steps one request
 * through send, queued reply and drained completion. The count is shared by the process, so each
 * expectation is relative to a value taken beforehand.
 */
#include "engine/network/NetworkActivity.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <utility>

#include "engine/base/MainQueue.h"
#include "engine/network/HttpClient.h"
#include "support/LoopbackHttpServer.h"

namespace engine {
namespace {

using namespace std::chrono_literals;

TEST(NetworkActivity, SumsTheCountersOfLiveRegistrationsOnly) {
    const size_t before = NetworkActivity::inFlight();
    size_t http = 2, socket = 1;
    auto first = NetworkActivity::track([&] { return http; });
    {
        auto second = NetworkActivity::track([&] { return socket; });
        EXPECT_EQ(NetworkActivity::inFlight(), before + 3);
        // The counters are read again on each call, so the sum falls from 2 + 1 to 0 + 1 with no
        // new registration.
        http = 0;
        EXPECT_EQ(NetworkActivity::inFlight(), before + 1);
        NetworkActivity::Registration moved = std::move(second);
        EXPECT_EQ(NetworkActivity::inFlight(), before + 1) << "a move counted twice or not at all";
    }
    EXPECT_EQ(NetworkActivity::inFlight(), before);
    http = 5;
    // Assigning an empty registration drops the old one; http is 5 by now and would show if its
    // lambda were still asked.
    first = NetworkActivity::Registration();
    EXPECT_EQ(NetworkActivity::inFlight(), before);
}

// Virtual time waits on this count: it must cover a request from send() until its completion has
// run, not merely until the reply arrived on the worker.
TEST(NetworkActivity, AnHttpRequestCountsUntilItsCompletionHasRun) {
    MainQueue::instance().clear();
    testsupport::LoopbackHttpServer server;
    server.start();
    std::atomic<bool> answer{false};
    server.route("/slow", [&](const testsupport::RecordedRequest&) {
        // Holds the reply on the server's side until the test sets `answer`, so the checks before
        // that see a request that cannot have finished.
        while (!answer)
            std::this_thread::sleep_for(1ms);
        return testsupport::CannedResponse::text(200, "ok");
    });
    auto client = std::make_unique<HttpClient>();
    const size_t before = NetworkActivity::inFlight();

    bool completed = false;
    auto request = std::make_shared<HttpRequest>();
    request->setUrl(server.url("/slow"));
    request->setCompletion([&](HttpClient*, std::shared_ptr<HttpResponse>) { completed = true; });
    client->send(request);
    EXPECT_EQ(NetworkActivity::inFlight(), before + 1);
    ASSERT_TRUE(server.waitForRequests(1, 5s));
    EXPECT_EQ(NetworkActivity::inFlight(), before + 1);

    answer = true;
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    // Waits without draining: a pending entry means the reply has reached the queue while its
    // completion has not run.
    while (MainQueue::instance().pending() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(NetworkActivity::inFlight(), before + 1) << "the reply is queued, its completion not run";
    MainQueue::instance().drain();
    EXPECT_TRUE(completed);
    EXPECT_EQ(NetworkActivity::inFlight(), before);

    server.route("/never",
                 [](const testsupport::RecordedRequest&) { return testsupport::CannedResponse::silence(); });
    auto unanswered = std::make_shared<HttpRequest>();
    unanswered->setUrl(server.url("/never"));
    client->send(unanswered);
    EXPECT_EQ(NetworkActivity::inFlight(), before + 1);
    client.reset();
    EXPECT_EQ(NetworkActivity::inFlight(), before) << "a destroyed client still counts";
    server.stop();
}

}  // namespace
}  // namespace engine
