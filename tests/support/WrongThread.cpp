/*
 * Swaps in a handler that collects violation reports in a mutex-guarded list while one call runs,
 * then puts the earlier handler back.
 */
#include "support/WrongThread.h"

#include <mutex>
#include <thread>
#include <utility>

#include "engine/base/MainThread.h"

namespace testsupport {
namespace {

std::mutex g_mutex;
std::vector<std::string> g_reported;

void record(const char* where) {
    std::lock_guard lock(g_mutex);
    g_reported.emplace_back(where);
}

}  // namespace

std::vector<std::string> mainThreadViolations(CallerThread caller, const std::function<void()>& call) {
    engine::MainThread::bindToCurrentThread();
    {
        // Released before the call, because record() locks the same non-recursive mutex.
        std::lock_guard lock(g_mutex);
        g_reported.clear();
    }
    const engine::MainThread::ViolationHandler previous = engine::MainThread::setViolationHandler(&record);
    if (caller == CallerThread::Main) {
        call();
    } else {
        // Joined before the handler is restored, so that thread's reports reach the list.
        std::thread(call).join();
    }
    engine::MainThread::setViolationHandler(previous);
    std::lock_guard lock(g_mutex);
    return std::exchange(g_reported, {});
}

}  // namespace testsupport
