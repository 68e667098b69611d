// The built vantor-devserver in a child process whose descriptor limit is low, so that held
// connections use up every descriptor it may open.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "DevServerProcess.h"
#include "RawHttp.h"

namespace {

TEST(DescriptorExhaustion, TheServerAnswersAgainOnceTheHeldConnectionsAreReleased) {
    constexpr rlim_t kLimit = 128;
    const ScratchFolder data("vantor-devserver-fd");
    DevServerProcess server(data.path(), std::string(VANTOR_SOURCE_DIR) + "/devserver/seed.json", kLimit);
    const uint16_t port = server.start();
    ASSERT_NE(port, 0) << server.log();

    // One connection served to its end first: a server built with the sanitizers checks a type the
    // first time it meets it through a pipe of its own, which it cannot open while out of descriptors.
    const auto served = rawhttp::exchange(port, "GET /api/Jackpot/GetAll HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n",
                                          std::chrono::seconds(30), rawhttp::Ending::HalfClose);
    ASSERT_EQ(served.status(), 200) << served.answer;
    ASSERT_TRUE(served.closed);

    // More connections than the server has descriptors: the kernel queues those it cannot take.
    std::vector<int> held;
    for (rlim_t i = 0; i < kLimit + 32; ++i) {
        const int fd = rawhttp::openIdle(port);
        ASSERT_GE(fd, 0) << i;
        held.push_back(fd);
    }
    EXPECT_NE(server.waitForLine("cannot accept a connection"), "")
        << "running out of descriptors is logged\n"
        << server.log();
    for (const int fd : held)
        ::close(fd);

    const auto answered = rawhttp::exchange(
        port, "GET /api/Jackpot/GetAll HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(answered.status(), 200) << answered.answer;
    EXPECT_NE(server.waitForLine("accepts again"), "") << server.log();
}

}  // namespace
