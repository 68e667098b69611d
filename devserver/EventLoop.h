// The dev server's one thread: every request, hub message, timer and database write runs on it, so
// the services need no locks. Asio stays inside the .cpp.
//
// The loop works in turns: it waits for the first ready handler, runs it and then those that are
// ready after it, up to kTurnHandlers of them or kTurnTime, and ends the turn. At the end of a turn
// the commit set with setTurnCommit runs; what was held for the turn (the replies and frames written
// during it) is released once that commit is durable. Making it durable (the log's fsync) runs on
// a thread of its own while the loop goes on with the next turns, and one sync covers every turn
// committed before it; a turn releases only after every earlier turn has.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace devserver {

class EventLoop {
public:
    // The bounds of one turn: the handlers run in it, and the time after which no more start.
    static constexpr int kTurnHandlers = 512;
    static constexpr std::chrono::microseconds kTurnTime{4000};

    EventLoop();
    ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    // Runs until stop(); returns at once after a stop.
    void run();
    // From any thread.
    void stop();
    void post(std::function<void()> task);
    // Runs `task` after the delay, on the loop.
    void after(std::chrono::milliseconds delay, std::function<void()> task);
    // Runs `task` every period until the loop stops.
    void every(std::chrono::milliseconds period, std::function<void()> task);
    // SIGINT and SIGTERM call `handler` on the loop.
    void onStopSignals(std::function<void()> handler);

    enum class Commit {
        Nothing,  // the turn wrote nothing
        Written,  // committed; durable once the next sync has run
        Failed,   // the turn's changes are lost
    };
    // Runs at the end of every turn, on the loop.
    void setTurnCommit(std::function<Commit()> commit);
    // Makes every commit before it durable; false when it could not. Runs on the loop's syncing
    // thread, never on the loop. Without one a commit counts as durable at once. Set once, before
    // run().
    void setTurnSync(std::function<bool()> sync);
    // Holds `release` until the current turn's commit, and every earlier one, is durable;
    // `committed` is false when the commit or its sync failed (what was held then must not go out
    // as if it had happened). Held tasks run in the order they were held.
    void holdUntilCommit(std::function<void(bool committed)> release);

    // The asio io_context, for the .cpp files that speak Beast.
    void* nativeContext();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace devserver
