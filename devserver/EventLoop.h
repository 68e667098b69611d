// The dev server's one thread: every request, hub message, timer and database write runs on it, so
// the services need no locks. Asio stays inside the .cpp.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace devserver {

class EventLoop {
public:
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

    // The asio io_context, for the .cpp files that speak Beast.
    void* nativeContext();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace devserver
