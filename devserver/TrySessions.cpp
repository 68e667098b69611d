/*
 * Sessions live in a map by id and in a list ordered by last issue, which must change together.
 * Each map entry keeps its list position, so a reissue needs no search of the list.
 */
#include "devserver/TrySessions.h"

namespace devserver {

void TrySessions::issue(const std::string& id, int64_t seq, int64_t now) {
    auto found = m_sessions.find(id);
    if (found == m_sessions.end()) {
        m_byLastIssue.push_back(id);
        found = m_sessions.emplace(id, Session{seq, now, std::prev(m_byLastIssue.end())}).first;
    } else {
        // Splicing relinks the node without copying it, so the stored iterator stays valid.
        m_byLastIssue.splice(m_byLastIssue.end(), m_byLastIssue, found->second.place);
        found->second.seq = seq;
        found->second.lastIssued = now;
    }
    forgetIdle(now);
}

// Accepting uses nothing up: the same seq passes until issue() replaces it.
bool TrySessions::accepts(const std::string& id, int64_t seq, int64_t now) {
    forgetIdle(now);
    const auto found = m_sessions.find(id);
    return found != m_sessions.end() && found->second.seq == seq;
}

void TrySessions::forgetIdle(int64_t now) {
    while (!m_byLastIssue.empty()) {
        const auto oldest = m_sessions.find(m_byLastIssue.front());
        // The list is in issue order, so the first session worth keeping ends the sweep.
        if (oldest->second.lastIssued > now - kIdleSeconds && m_sessions.size() <= kMaxSessions) return;
        m_sessions.erase(oldest);
        m_byLastIssue.pop_front();
    }
}

}  // namespace devserver
