// A read buffer under the WebSocket stream. Beast reads its frames through a buffer of 1661 bytes,
// one socket read each time it runs dry: a flood of 200-byte messages cost a system call every
// seven messages. This layer reads up to 64 KiB at once, whatever the socket holds, and serves
// Beast's reads from it; writes pass straight through.
//
// Before each read that goes to the socket (so before the worker may wait), the layer calls the
// hook its owner sets: the connection hands the messages read so far to the main thread there.
#pragma once

#include <boost/asio/associated_allocator.hpp>
#include <boost/asio/associated_executor.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core/bind_handler.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <boost/beast/websocket/teardown.hpp>
#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace engine::ws {

template <class Next>
class ReadAhead {
public:
    using next_layer_type = Next;
    using executor_type = typename Next::executor_type;

    static constexpr size_t kCapacity = 64 * 1024;

    template <class... Args>
    explicit ReadAhead(Args&&... args)
        : m_next(std::forward<Args>(args)...), m_buffer(std::make_unique_for_overwrite<char[]>(kCapacity)) {}

    Next& next_layer() { return m_next; }
    const Next& next_layer() const { return m_next; }
    executor_type get_executor() noexcept { return m_next.get_executor(); }

    // Runs before every read from the socket.
    void setBeforeSocketRead(std::function<void()> hook) { m_beforeSocketRead = std::move(hook); }

    // What is buffered completes through the handler's executor, as a post would (the connection's
    // reads run such completions at once, see InlineCompletions); otherwise one socket read fills
    // the buffer and the handler runs from its completion.
    template <class Buffers, class Handler>
    void async_read_some(const Buffers& buffers, Handler&& handler) {
        if (m_begin != m_end) {
            const size_t taken = take(buffers);
            boost::asio::post(boost::beast::bind_front_handler(std::forward<Handler>(handler),
                                                               boost::system::error_code{}, taken));
            return;
        }
        if (m_beforeSocketRead) m_beforeSocketRead();
        m_next.async_read_some(
            boost::asio::buffer(m_buffer.get(), kCapacity),
            Refill<Buffers, std::decay_t<Handler>>{this, buffers, std::forward<Handler>(handler)});
    }

    template <class Buffers, class Handler>
    void async_write_some(const Buffers& buffers, Handler&& handler) {
        m_next.async_write_some(buffers, std::forward<Handler>(handler));
    }

private:
    template <class Buffers>
    size_t take(const Buffers& buffers) {
        const size_t taken = boost::asio::buffer_copy(
            buffers, boost::asio::const_buffer(m_buffer.get() + m_begin, m_end - m_begin));
        m_begin += taken;
        if (m_begin == m_end) m_begin = m_end = 0;
        return taken;
    }

    // The socket read's completion: keeps the executor and the allocator of the handler it serves.
    template <class Buffers, class Handler>
    struct Refill {
        using executor_type = boost::asio::associated_executor_t<Handler, typename Next::executor_type>;
        using allocator_type = boost::asio::associated_allocator_t<Handler>;

        ReadAhead* self;
        Buffers buffers;
        Handler handler;

        executor_type get_executor() const noexcept {
            return boost::asio::get_associated_executor(handler, self->m_next.get_executor());
        }
        allocator_type get_allocator() const noexcept {
            return boost::asio::get_associated_allocator(handler);
        }

        void operator()(const boost::system::error_code& ec, size_t bytes) {
            if (ec) return handler(ec, size_t{0});
            self->m_begin = 0;
            self->m_end = bytes;
            const size_t taken = self->take(buffers);
            handler(ec, taken);
        }
    };

    Next m_next;
    std::unique_ptr<char[]> m_buffer;
    size_t m_begin = 0;
    size_t m_end = 0;
    std::function<void()> m_beforeSocketRead;
};

// The closing handshake's end is the next layer's.
template <class Next>
void teardown(boost::beast::role_type role, ReadAhead<Next>& stream, boost::system::error_code& ec) {
    using boost::beast::teardown;
    using boost::beast::websocket::teardown;
    teardown(role, stream.next_layer(), ec);
}

template <class Next, class Handler>
void async_teardown(boost::beast::role_type role, ReadAhead<Next>& stream, Handler&& handler) {
    using boost::beast::async_teardown;
    using boost::beast::websocket::async_teardown;
    async_teardown(role, stream.next_layer(), std::forward<Handler>(handler));
}

}  // namespace engine::ws
