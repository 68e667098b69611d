#include "devserver/EventLoop.h"

// Boost 1.74's coroutine header uses std::exchange without including <utility> (fails with GCC 12).
#include <utility>

#include <boost/asio.hpp>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace devserver {

namespace asio = boost::asio;

struct EventLoop::Impl {
    asio::io_context io{1};
    asio::executor_work_guard<asio::io_context::executor_type> work{io.get_executor()};
    asio::signal_set signals{io};
    std::function<Commit()> commit;
    std::vector<std::function<void(bool)>> held;

    // The turns whose held tasks wait for a sync, oldest first (loop only).
    struct Waiting {
        uint64_t needs;  // the sync that covers them: the count of written turns at their end
        bool committed;
        std::vector<std::function<void(bool)>> tasks;
    };
    std::deque<Waiting> waiting;
    uint64_t written = 0;  // turns committed with changes so far (loop only)
    uint64_t durable = 0;  // of those, the ones known durable (loop only)

    // The syncing thread and what it shares with the loop.
    std::function<bool()> sync;
    std::thread syncer;
    std::mutex mutex;
    std::condition_variable wake;
    uint64_t requested = 0, synced = 0;
    bool syncedOk = true;  // no sync has failed
    bool quit = false;

    ~Impl() {
        if (!syncer.joinable()) return;
        {
            std::lock_guard lock(mutex);
            quit = true;
        }
        wake.notify_one();
        syncer.join();
    }

    void syncing() {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return quit || requested > synced; });
            if (requested == synced) return;  // quitting with nothing asked
            const uint64_t target = requested;
            lock.unlock();
            const bool ok = sync();
            lock.lock();
            synced = target;
            syncedOk = syncedOk && ok;
            wake.notify_all();
            asio::post(io, [this, target, ok] { onSynced(target, ok); });
        }
    }

    void onSynced(uint64_t target, bool ok) {
        if (target <= durable) return;
        durable = target;
        while (!waiting.empty() && waiting.front().needs <= target) {
            Waiting turn = std::move(waiting.front());
            waiting.pop_front();
            for (auto& release : turn.tasks)
                release(turn.committed && ok);
        }
    }

    void endTurn() {
        const Commit result = commit ? commit() : Commit::Nothing;
        if (result == Commit::Written) {
            ++written;
            if (!sync) durable = written;
        }
        if (written > durable) {
            {
                std::lock_guard lock(mutex);
                requested = written;
            }
            wake.notify_one();
        }
        // A released task may hold again (a write that follows); that waits for the next turn.
        Waiting turn{written, result != Commit::Failed, std::move(held)};
        held.clear();
        if (turn.tasks.empty()) return;
        if (waiting.empty() && turn.needs <= durable) {
            for (auto& release : turn.tasks)
                release(turn.committed);
            return;
        }
        waiting.push_back(std::move(turn));
    }

    // The end of run(): what still waits for a sync is released once the syncing thread has run.
    void drain() {
        if (waiting.empty()) return;
        bool ok = true;
        {
            std::unique_lock lock(mutex);
            wake.wait(lock, [this] { return synced >= written; });
            ok = syncedOk;
        }
        onSynced(written, ok);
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
    m_impl->drain();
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

void EventLoop::setTurnCommit(std::function<Commit()> commit) {
    m_impl->commit = std::move(commit);
}

void EventLoop::setTurnSync(std::function<bool()> sync) {
    m_impl->sync = std::move(sync);
    if (!m_impl->syncer.joinable()) m_impl->syncer = std::thread([impl = m_impl.get()] { impl->syncing(); });
}

void EventLoop::holdUntilCommit(std::function<void(bool committed)> release) {
    m_impl->held.push_back(std::move(release));
}

void* EventLoop::nativeContext() {
    return &m_impl->io;
}

}  // namespace devserver
