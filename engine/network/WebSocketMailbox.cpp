/*
 * Moves events from the worker to the main thread through three batches. The worker fills m_added
 * without a lock, flush() merges it into m_filling under m_mutex, and a queued Ticket swaps that
 * out and delivers it. The emptied batch returns as m_spare.
 */
#include "engine/network/WebSocketMailbox.h"

#include "engine/base/MainQueue.h"

namespace engine::ws {
namespace {

// A batch that once held a huge message is not kept for the next ones.
constexpr size_t kKeptCapacity = 4 << 20;

}  // namespace

// When MainQueue::clear() drops the task unrun, the events it would have carried are dropped with
// it, and the next event queues a task again.
struct Mailbox::Ticket {
    explicit Ticket(std::shared_ptr<Mailbox> box) : mailbox(std::move(box)) {}
    ~Ticket() {
        // Reached with ran false when the task was dropped; clearing m_taskQueued lets a later
        // flush() queue another.
        if (ran) return;
        std::lock_guard lock(mailbox->m_mutex);
        mailbox->m_filling.bytes.clear();
        mailbox->m_filling.events.clear();
        mailbox->m_taskQueued = false;
    }
    void run() {
        ran = true;
        Batch batch;
        {
            std::lock_guard lock(mailbox->m_mutex);
            std::swap(batch, mailbox->m_filling);
            std::swap(mailbox->m_filling, mailbox->m_spare);
            mailbox->m_taskQueued = false;
        }
        // Called without the lock, so the worker can go on flushing, and can queue the next task,
        // while callbacks run.
        mailbox->m_deliver(batch);
        batch.bytes.clear();
        batch.events.clear();
        if (batch.bytes.capacity() > kKeptCapacity) batch.bytes.shrink_to_fit();
        std::lock_guard lock(mailbox->m_mutex);
        std::swap(mailbox->m_spare, batch);
    }
    std::shared_ptr<Mailbox> mailbox;
    bool ran = false;
};

void Mailbox::post(Event::Kind kind, int code) {
    m_added.events.push_back(Event{kind, false, code, m_added.bytes.size(), 0});
    flush();
}

void Mailbox::addMessage(std::string_view bytes, bool isBinary) {
    m_added.events.push_back(Event{Event::Kind::Message, isBinary, 0, m_added.bytes.size(), bytes.size()});
    m_added.bytes.append(bytes);
}

void Mailbox::flush() {
    if (m_added.events.empty()) return;
    {
        std::lock_guard lock(m_mutex);
        if (m_filling.events.empty()) {
            std::swap(m_filling, m_added);
        } else {
            const size_t base = m_filling.bytes.size();
            for (Event event : m_added.events) {
                // Offsets count from the start of the batch: with 10 bytes already waiting, offset
                // 4 becomes 14.
                event.offset += base;
                m_filling.events.push_back(event);
            }
            m_filling.bytes.append(m_added.bytes);
        }
        m_added.bytes.clear();
        m_added.events.clear();
        if (m_taskQueued) return;
        m_taskQueued = true;
    }
    // The shared_ptr gives copies of the task one Ticket, so its destructor runs once, after the
    // last copy is gone.
    MainQueue::instance().post([ticket = std::make_shared<Ticket>(shared_from_this())] { ticket->run(); });
}

}  // namespace engine::ws
