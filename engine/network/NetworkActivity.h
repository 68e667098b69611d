// How much network work is under way, summed over every client that registers a counter (HTTP
// requests, hub negotiations, WebSocket handshakes). A driver of virtual time reads it so that
// time never outruns a reply. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace engine {

class NetworkActivity {
public:
    // Exchanges of one client that have started and whose outcome has not been delivered yet.
    using Counter = std::function<size_t()>;

    // Keeps its counter in the sum for as long as it lives.
    class Registration {
    public:
        Registration() = default;
        ~Registration();
        Registration(Registration&& other) noexcept;
        Registration& operator=(Registration&& other) noexcept;
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;

    private:
        friend class NetworkActivity;
        explicit Registration(uint64_t id) : m_id(id) {}
        uint64_t m_id = 0;
    };

    [[nodiscard]] static Registration track(Counter counter);

    // The sum of every registered counter.
    static size_t inFlight();
};

}  // namespace engine
