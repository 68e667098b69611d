#include "devserver/EventLoop.h"

// Boost 1.74's coroutine header uses std::exchange without including <utility> (fails with GCC 12).
#include <utility>

#include <boost/asio.hpp>
#include <csignal>

namespace devserver {

namespace asio = boost::asio;

struct EventLoop::Impl {
    asio::io_context io{1};
    asio::executor_work_guard<asio::io_context::executor_type> work{io.get_executor()};
    asio::signal_set signals{io};
};

EventLoop::EventLoop() : m_impl(std::make_unique<Impl>()) {}

EventLoop::~EventLoop() = default;

void EventLoop::run() {
    m_impl->io.run();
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

void* EventLoop::nativeContext() {
    return &m_impl->io;
}

}  // namespace devserver
