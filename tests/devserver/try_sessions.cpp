#include <gtest/gtest.h>

#include <string>

#include "devserver/TrySessions.h"

namespace {

using devserver::TrySessions;
constexpr int64_t kIdle = TrySessions::kIdleSeconds;

// Built by appending: GCC 12 warns falsely (-Wrestrict) on a literal put in front of a number's text.
std::string sessionId(const char* prefix, int64_t n) {
    std::string id = prefix;
    id += std::to_string(n);
    return id;
}

TEST(TrySessions, ASessionAcceptsOnlyItsLatestStateUntilItHasBeenIdleTooLong) {
    TrySessions sessions;
    sessions.issue("a", 0, 1000);
    sessions.issue("b", 0, 1000);
    struct Case {
        const char* what;
        const char* id;
        int64_t seq;
        int64_t now;
        bool accepted;
    };
    // "a" is played every 20 minutes, "b" never again.
    const Case cases[] = {
        {"the latest, at once", "a", 0, 1000, true},
        {"a state it was never given", "a", 1, 1000, false},
        {"another session's", "c", 0, 1000, false},
        {"idle a second short of the limit", "b", 0, 1000 + kIdle - 1, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sessions.accepts(c.id, c.seq, c.now), c.accepted) << c.what;
    for (int64_t seq = 1, now = 1000 + 1200; seq <= 6; ++seq, now += 1200)
        sessions.issue("a", seq, now);  // the last at 1000 + 7200
    EXPECT_FALSE(sessions.accepts("b", 0, 1000 + kIdle)) << "idle for the limit: forgotten";
    EXPECT_FALSE(sessions.accepts("a", 5, 1000 + 7200)) << "an older state of a session in use";
    EXPECT_TRUE(sessions.accepts("a", 6, 1000 + 7200 + kIdle - 1)) << "a session in use stays";
    EXPECT_EQ(sessions.size(), 1u);
}

TEST(TrySessions, JoinsThatAreNeverPlayedKeepItBounded) {
    TrySessions sessions;
    // One join a second for over two days: only the last half hour's are kept.
    for (int64_t now = 0; now < 200000; ++now)
        sessions.issue(sessionId("s", now), 0, now);
    EXPECT_EQ(sessions.size(), static_cast<size_t>(kIdle));
    EXPECT_TRUE(sessions.accepts("s199999", 0, 199999));
    EXPECT_FALSE(sessions.accepts("s198000", 0, 199999));

    // A burst beyond the bound within one second: the longest idle go first.
    TrySessions burst;
    for (size_t i = 0; i < TrySessions::kMaxSessions + 500; ++i)
        burst.issue(sessionId("t", static_cast<int64_t>(i)), 0, 5);
    EXPECT_EQ(burst.size(), TrySessions::kMaxSessions);
    EXPECT_FALSE(burst.accepts("t499", 0, 5));
    EXPECT_TRUE(burst.accepts("t500", 0, 5));
    EXPECT_TRUE(burst.accepts(sessionId("t", TrySessions::kMaxSessions + 499), 0, 5));
}

}  // namespace
