/*
 * Keeps the id of the main thread in an atomic and compares callers with it; a default-constructed
 * id, which no running thread has, means that none is named yet.
 */
#include "engine/base/MainThread.h"

#include <atomic>
#include <cstdlib>
#include <thread>

#include "engine/base/Log.h"

namespace engine {
namespace {

std::atomic<std::thread::id> g_mainThread{};
std::atomic<MainThread::ViolationHandler> g_handler{nullptr};

}  // namespace

void MainThread::bindToCurrentThread() {
    g_mainThread.store(std::this_thread::get_id());
}

void MainThread::unbind() {
    g_mainThread.store(std::thread::id());
}

bool MainThread::isCurrent() {
    const std::thread::id main = g_mainThread.load();
    return main == std::thread::id() || main == std::this_thread::get_id();
}

MainThread::ViolationHandler MainThread::setViolationHandler(ViolationHandler handler) {
    return g_handler.exchange(handler);
}

void MainThread::check(const char* where) {
    const std::thread::id self = std::this_thread::get_id();
    std::thread::id main = g_mainThread.load();
    // When several threads race to be first, one wins the exchange. For a loser the exchange
    // writes the winner's id into main, so the next line compares with that.
    if (main == std::thread::id() && g_mainThread.compare_exchange_strong(main, self)) return;
    if (main == self) return;
    // A handler that returns lets the caller carry on, unlike the default path below.
    if (const ViolationHandler handler = g_handler.load()) return handler(where);
    log("%s called off the main thread; main-thread-only code must be reached through MainQueue::post",
        where);
    std::abort();
}

}  // namespace engine
