// The try room's sessions: for each, the sequence number of the one state it may post next (an
// older state posted again is a replay). A session nobody has used for kIdleSeconds is forgotten,
// and at most kMaxSessions are kept (the longest idle go first), so joins cannot grow it for ever.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>

namespace devserver {

class TrySessions {
public:
    static constexpr int64_t kIdleSeconds = 30 * 60;
    static constexpr size_t kMaxSessions = 100000;

    // Session `id` may post state `seq` next; `now` in seconds.
    void issue(const std::string& id, int64_t seq, int64_t now);
    // Whether `seq` is the state `id` may post next; a forgotten session accepts nothing.
    bool accepts(const std::string& id, int64_t seq, int64_t now);
    size_t size() const { return m_sessions.size(); }

private:
    void forgetIdle(int64_t now);

    struct Session {
        int64_t seq = 0;
        int64_t lastIssued = 0;
        std::list<std::string>::iterator place;  // in m_byLastIssue
    };
    std::unordered_map<std::string, Session> m_sessions;
    std::list<std::string> m_byLastIssue;  // the longest idle first
};

}  // namespace devserver
