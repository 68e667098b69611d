// Events from the WebSocket worker thread to the main thread, carried in batches.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine::ws {

struct Event {
    enum class Kind : uint8_t { Open, Message, Error, Close };
    Kind kind = Kind::Open;
    bool isBinary = false;
    int code = 0;       // the close code, or the ErrorCode
    size_t offset = 0;  // of the message's bytes in the batch
    size_t length = 0;
};

// Events and their bytes back to back: a message costs no allocation of its own, and the batches'
// blocks are used again and again.
struct Batch {
    std::string bytes;
    std::vector<Event> events;

    std::string_view bytesOf(const Event& event) const {
        return std::string_view(bytes).substr(event.offset, event.length);
    }
};

// The worker collects messages on its side and hands them over at each flush (the connection
// flushes before every read from the socket) or with the next open, error or close: one lock for
// all the messages of a socket read. One MainQueue task at a time carries every event that is
// waiting, so a burst of small messages costs one task, not one each. The main thread hands each
// delivered batch back to be filled again.
class Mailbox : public std::enable_shared_from_this<Mailbox> {
public:
    using Deliver = std::function<void(const Batch& batch)>;

    // `deliver` runs on the main thread; the main side binds it to a weak pointer of itself.
    explicit Mailbox(Deliver deliver) : m_deliver(std::move(deliver)) {}

    // Worker thread: an open, an error or a close, after every message added before it.
    void post(Event::Kind kind, int code = 0);

    // Worker thread: a message, kept on the worker's side until the next flush or post, so that a
    // buffer full of messages costs one lock and one main-thread task, not one each.
    void addMessage(std::string_view bytes, bool isBinary);
    // Worker thread: hands the messages added so far to the main thread.
    void flush();

private:
    struct Ticket;

    const Deliver m_deliver;
    Batch m_added;  // worker thread only: messages not yet flushed
    std::mutex m_mutex;
    Batch m_filling;  // the worker appends here
    Batch m_spare;    // empty, with the capacity of an earlier batch
    bool m_taskQueued = false;
};

}  // namespace engine::ws
