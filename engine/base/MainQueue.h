// The main-thread task queue: any thread posts closures, the frame step runs them on the main thread.
#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class MainQueue {
public:
    using Task = std::function<void()>;

    // The process-wide queue drained by the frame step.
    static MainQueue& instance();

    // Thread-safe. The task runs on the main thread at the next drain, in posting order.
    void post(Task task);

    // Runs every task posted before the call; tasks posted while draining wait for the next drain.
    // Returns the number of tasks run.
    size_t drain();

    size_t pending() const;

    // Drops queued tasks without running them (tests, shutdown).
    void clear();

private:
    mutable std::mutex m_mutex;
    std::vector<Task> m_tasks;
};

}  // namespace engine
