/*
 * Gathers closures from different threads under a mutex and runs them in batches on the main
 * thread.
 */
#include "engine/base/MainQueue.h"

#include "engine/base/MainThread.h"

namespace engine {

MainQueue& MainQueue::instance() {
    static MainQueue queue;
    return queue;
}

void MainQueue::post(Task task) {
    std::lock_guard lock(m_mutex);
    m_tasks.push_back(std::move(task));
}

size_t MainQueue::drain() {
    VANTOR_ASSERT_MAIN_THREAD();
    std::vector<Task> batch;
    {
        std::lock_guard lock(m_mutex);
        // Taking the whole list at once lets the tasks run without the lock, so a task can call
        // post() without deadlock; its new task lands in the emptied list.
        batch.swap(m_tasks);
    }
    for (auto& task : batch)
        task();
    return batch.size();
}

size_t MainQueue::pending() const {
    std::lock_guard lock(m_mutex);
    return m_tasks.size();
}

void MainQueue::clear() {
    std::vector<Task> dropped;
    {
        std::lock_guard lock(m_mutex);
        dropped.swap(m_tasks);
    }
    // Destroyed outside the lock: a task's captures may post again from their destructors.
}

}  // namespace engine
