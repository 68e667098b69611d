#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/MainQueue.h"
#include "engine/base/Random.h"

namespace {

TEST(MainQueue, RunsTasksFromOtherThreadsInPostingOrderOnTheDrainingThread) {
    auto& queue = engine::MainQueue::instance();
    queue.clear();
    std::vector<int> order;
    const auto mainThread = std::this_thread::get_id();
    bool allOnMain = true;
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i)
            queue.post([&, i] {
                order.push_back(i);
                allOnMain = allOnMain && std::this_thread::get_id() == mainThread;
            });
    });
    worker.join();
    EXPECT_EQ(queue.drain(), 100u);
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(order[i], i);
    EXPECT_TRUE(allOnMain);
}

TEST(MainQueue, TaskPostedWhileDrainingWaitsForTheNextDrain) {
    auto& queue = engine::MainQueue::instance();
    queue.clear();
    int runs = 0;
    queue.post([&] {
        ++runs;
        queue.post([&] { ++runs; });
    });
    EXPECT_EQ(queue.drain(), 1u);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(queue.pending(), 1u);
    queue.drain();
    EXPECT_EQ(runs, 2);
}

TEST(Random, MatchesTheClassic48BitGenerator) {
    // The C library's srand48/lrand48 is the reference of the same generator.
    for (long seed : {0L, 1L, 12345L, 0x7fffffffL}) {
        engine::Random::instance().seed(static_cast<uint64_t>(seed));
        srand48(seed);
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ(engine::Random::instance().next31(), lrand48()) << seed;
    }
}

TEST(Random, RangeStaysInsideItsBoundsAndReachesBoth) {
    auto& random = engine::Random::instance();
    random.seed(7);
    struct Case {
        int low, high;
    };
    for (Case c : {Case{0, 10}, Case{1, 11}, Case{-3, 3}, Case{5, 5}}) {
        bool sawLow = false, sawHigh = false;
        for (int i = 0; i < 5000; ++i) {
            int v = random.range(c.low, c.high);
            ASSERT_GE(v, c.low);
            ASSERT_LE(v, c.high);
            sawLow |= v == c.low;
            sawHigh |= v == c.high;
        }
        EXPECT_TRUE(sawLow && sawHigh) << c.low << ".." << c.high;
    }
    EXPECT_EQ(random.range(9, 2), 9);
}

TEST(Log, FormatsPrintfStyleIntoTheSink) {
    std::vector<std::string> lines;
    auto previous = engine::setLogSink([&](const std::string& line) { lines.push_back(line); });
    engine::log("httpGet:%s", "http://x/y?a=1");
    engine::log("WebSocket error code: %d", -3);
    engine::log("%s", std::string(5000, 'z').c_str());
    engine::setLogSink(previous);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "httpGet:http://x/y?a=1");
    EXPECT_EQ(lines[1], "WebSocket error code: -3");
    EXPECT_EQ(lines[2].size(), 5000u);
}

}  // namespace
