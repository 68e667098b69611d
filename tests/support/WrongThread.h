// Runs a call on the main thread or on a thread of its own (as a network worker or a host's thread
// would) and returns the main-thread-only entry points that reported the call, in the order
// reached. The calling thread is the main thread meanwhile. Release builds compile the checks out,
// so there nothing ever reports.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace testsupport {

#ifdef NDEBUG
inline constexpr bool kMainThreadChecked = false;
#else
inline constexpr bool kMainThreadChecked = true;
#endif

enum class CallerThread { Main, Another };

std::vector<std::string> mainThreadViolations(CallerThread caller, const std::function<void()>& call);

// A main-thread-only call, and the name its check reports.
struct MainThreadCall {
    const char* entry;  // as in the log: "Director::step"
    std::function<void()> call;
};

// Every call reports its own entry first from another thread, and nothing from the main thread.
inline void expectEachCheckedOnTheMainThreadOnly(const std::vector<MainThreadCall>& calls) {
    for (const MainThreadCall& c : calls) {
        SCOPED_TRACE(c.entry);
        EXPECT_THAT(mainThreadViolations(CallerThread::Main, c.call), ::testing::IsEmpty());
        const std::vector<std::string> reported = mainThreadViolations(CallerThread::Another, c.call);
        if (kMainThreadChecked) {
            ASSERT_FALSE(reported.empty());
            EXPECT_THAT(reported.front(), ::testing::HasSubstr(c.entry));
        } else {
            EXPECT_THAT(reported, ::testing::IsEmpty());
        }
    }
}

}  // namespace testsupport
