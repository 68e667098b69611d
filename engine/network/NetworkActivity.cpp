#include "engine/network/NetworkActivity.h"

#include <map>
#include <utility>

namespace engine {
namespace {

// Never destroyed: a registration may end in a static destructor (a connection held by a global)
// after this file's statics are gone.
std::map<uint64_t, NetworkActivity::Counter>& counters() {
    static auto* registered = new std::map<uint64_t, NetworkActivity::Counter>;
    return *registered;
}

uint64_t g_lastId = 0;

}  // namespace

NetworkActivity::Registration::~Registration() {
    if (m_id) counters().erase(m_id);
}

NetworkActivity::Registration::Registration(Registration&& other) noexcept
    : m_id(std::exchange(other.m_id, 0)) {}

NetworkActivity::Registration& NetworkActivity::Registration::operator=(Registration&& other) noexcept {
    if (this != &other) {
        if (m_id) counters().erase(m_id);
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

NetworkActivity::Registration NetworkActivity::track(Counter counter) {
    const uint64_t id = ++g_lastId;
    counters().emplace(id, std::move(counter));
    return Registration(id);
}

size_t NetworkActivity::inFlight() {
    size_t sum = 0;
    for (const auto& [id, counter] : counters())
        if (counter) sum += counter();
    return sum;
}

}  // namespace engine
