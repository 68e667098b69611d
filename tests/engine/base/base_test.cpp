/*
 * Exercises the base services: callbacks that hold their object weakly, the main-thread task
 * queue, the pseudo-random source and the log. The queue, the random source and the log sink are
 * shared by the whole process, so the tests clear, reseed or restore them instead of relying on
 * what ran before. Objects for the weak calls are built locally, and the owner count is steered by
 * hand. Random draws are compared with the C library or with an earlier run from the same seed, so
 * no number table is needed.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/MainQueue.h"
#include "engine/base/Random.h"
#include "engine/base/WeakSelf.h"

namespace {

// Shared ownership comes from the base, as with every node: weakSelf must still give the derived type.
struct Owned : std::enable_shared_from_this<Owned> {
    virtual ~Owned() = default;
};
struct Target : Owned {
    std::vector<std::string> calls;
    std::shared_ptr<Target>* lastOwner = nullptr;
    bool* aliveAfterRelease = nullptr;
    void take(int number, const std::string& text) { calls.push_back(std::to_string(number) + text); }
    void releaseOwner() {
        // The temporary shared pointers die at the end of this statement, so the method itself
        // adds no owner. If the object outlives the next line, it is because the caller holds a
        // reference; without one, reading aliveAfterRelease afterwards would touch a freed object.
        std::weak_ptr<Target> watch = std::static_pointer_cast<Target>(shared_from_this());
        lastOwner->reset();
        *aliveAfterRelease = !watch.expired();
    }
};

TEST(WeakCall, CallsOnlyWhileTheObjectLivesAndKeepsItAliveDuringTheCall) {
    auto target = std::make_shared<Target>();
    std::weak_ptr<Target> watch = target;
    const std::function<void(int, const std::string&)> take = engine::weakCall(*target, &Target::take);
    const std::function<void()> release = engine::weakCall(*target, &Target::releaseOwner);
    EXPECT_EQ(watch.use_count(), 1);  // the callbacks do not own it

    take(1, "a");
    take(2, "b");
    EXPECT_EQ(target->calls, (std::vector<std::string>{"1a", "2b"}));

    bool aliveAfterRelease = false;
    target->lastOwner = &target;
    target->aliveAfterRelease = &aliveAfterRelease;
    release();  // drops the last owner from inside the call
    EXPECT_TRUE(aliveAfterRelease);
    EXPECT_TRUE(watch.expired());
    take(3, "c");  // gone: nothing happens, nothing crashes under the sanitizer
    release();

    auto other = std::make_shared<Target>();
    const std::weak_ptr<Target> self = engine::weakSelf(*other);
    EXPECT_EQ(self.lock(), other);
}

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
    // Joining before the drain fixes the count at 100 and lets the plain vector and flag go
    // without a lock, since the tasks run on the draining thread.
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
    // The outer task counts, the one it posts does not: drain returns 1 and leaves 1 pending. A
    // drain that looped until the queue was empty could spin forever on a task that reposts
    // itself.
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

// Screens reseed from the clock; a pinned source (the program's --seed) starts again from its seed.
TEST(Random, APinnedSourceReseedsFromItsSeedInsteadOfTheClock) {
    auto& random = engine::Random::instance();
    const auto draws = [&random] {
        std::vector<int32_t> out;
        for (int i = 0; i < 5; ++i)
            out.push_back(random.next31());
        return out;
    };
    random.seed(424242);
    const auto fromSeed = draws();
    random.pin(424242);
    EXPECT_EQ(draws(), fromSeed);
    // Moves the source off the start of its sequence, so the reseed has to do real work to give
    // the same five draws again.
    random.next31();
    random.seedFromClock();
    EXPECT_EQ(draws(), fromSeed);
    // An explicit seed does not lift the pin: the next clock reseed goes back to 424242, not to 1.
    random.seed(1);
    random.seedFromClock();
    EXPECT_EQ(draws(), fromSeed);
}

TEST(Random, RangeStaysInsideItsBoundsAndReachesBoth) {
    auto& random = engine::Random::instance();
    random.seed(7);
    struct Case {
        int low, high;
    };
    // The widest case has 11 values, so 5000 draws make missing an end practically impossible. For
    // 5..5 one draw sets both flags.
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
    // With the bounds reversed, the result is the first argument.
    EXPECT_EQ(random.range(9, 2), 9);
}

TEST(Log, FormatsPrintfStyleIntoTheSink) {
    std::vector<std::string> lines;
    auto previous = engine::setLogSink([&](const std::string& line) { lines.push_back(line); });
    engine::log("httpGet:%s", "http://x/y?a=1");
    engine::log("WebSocket error code: %d", -3);
    // Much longer than a usual fixed format buffer; the size check below would expose a cut line.
    engine::log("%s", std::string(5000, 'z').c_str());
    // The sink captures the local vector by reference, so it must be replaced before the test
    // returns.
    engine::setLogSink(previous);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "httpGet:http://x/y?a=1");
    EXPECT_EQ(lines[1], "WebSocket error code: -3");
    EXPECT_EQ(lines[2].size(), 5000u);
}

}  // namespace
