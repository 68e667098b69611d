#include "devserver/EventLoop.h"

// Boost 1.74's coroutine header uses std::exchange without including <utility> (fails with GCC 12).
#include <utility>

#include <boost/asio.hpp>
#include <csignal>
#include <vector>

namespace devserver {

namespace asio = boost::asio;

struct EventLoop::Impl {
    asio::io_context io{1};
    asio::executor_work_guard<asio::io_context::executor_type> work{io.get_executor()};
    asio::signal_set signals{io};
    std::function<bool()> commit;
    std::vector<std::function<void(bool)>> held;

    void endTurn() {
        const bool committed = commit ? commit() : true;
        // A released task may hold again (a write that follows); that waits for the next turn.
        auto releasing = std::move(held);
        held.clear();
        for (auto& release : releasing)
            release(committed);
    }
};

EventLoop::EventLoop() : m_impl(std::make_unique<Impl>()) {}

EventLoop::~EventLoop() = default;

void EventLoop::run() {
    auto& io = m_impl->io;
    m_impl->endTurn();  // what was held before the loop ran
    while (!io.stopped()) {
        if (io.run_one() == 0) break;  // stopped, or nothing left to wait for
        const auto end = std::chrono::steady_clock::now() + kTurnTime;
        for (int ran = 1; ran < kTurnHandlers && std::chrono::steady_clock::now() < end; ++ran)
            if (io.poll_one() == 0) break;
        m_impl->endTurn();
    }
    m_impl->endTurn();
}

void EventLoop::stop() {
    m_impl->io.stop();
}

void EventLoop::post(std::function<void()> task) {
    asio::post(m_impl->io, std::move(task));
}

void EventLoop::after(std::chrono::milliseconds delay, std::function<void()> task) {
    auto timer = std::make_shared<asio::steady_timer>(m_impl->io, delay);
    timer->async_wait([timer, task = std::move(task)](const boost::system::error_code& error) {
        if (!error) task();
    });
}

void EventLoop::every(std::chrono::milliseconds period, std::function<void()> task) {
    auto timer = std::make_shared<asio::steady_timer>(m_impl->io, period);
    auto tick = std::make_shared<std::function<void(const boost::system::error_code&)>>();
    // Each pending wait holds `tick` strongly and `tick` holds itself weakly, so the chain ends
    // when the loop drops its last wait (stop or destruction) instead of leaking a cycle.
    *tick = [timer, period, task = std::move(task),
             weak = std::weak_ptr(tick)](const boost::system::error_code& error) {
        if (error) return;
        task();
        timer->expires_after(period);
        if (auto self = weak.lock())
            timer->async_wait([self](const boost::system::error_code& next) { (*self)(next); });
    };
    timer->async_wait([tick](const boost::system::error_code& error) { (*tick)(error); });
}

void EventLoop::onStopSignals(std::function<void()> handler) {
    m_impl->signals.add(SIGINT);
    m_impl->signals.add(SIGTERM);
    m_impl->signals.async_wait([handler = std::move(handler)](const boost::system::error_code& error, int) {
        if (!error) handler();
    });
}

void EventLoop::setTurnCommit(std::function<bool()> commit) {
    m_impl->commit = std::move(commit);
}

void EventLoop::holdUntilCommit(std::function<void(bool committed)> release) {
    m_impl->held.push_back(std::move(release));
}

void* EventLoop::nativeContext() {
    return &m_impl->io;
}

}  // namespace devserver
