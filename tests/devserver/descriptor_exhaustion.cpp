// The built vantor-devserver in a child process whose descriptor limit is low, so that held
// connections use up every descriptor it may open.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "RawHttp.h"

namespace {

class LimitedDevServer {
public:
    explicit LimitedDevServer(rlim_t descriptors) {
        m_data =
            std::filesystem::temp_directory_path() / ("vantor-devserver-fd-" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_data);
        const std::string program = VANTOR_DEVSERVER;
        const std::string data = m_data.string();
        const std::string seedFile = std::string(VANTOR_SOURCE_DIR) + "/devserver/seed.json";
        std::vector<const char*> argv = {program.c_str(), "--data", data.c_str(),  "--port",         "0",
                                         "--seed",        "7",      "--seed-file", seedFile.c_str(), nullptr};
        int output[2];
        if (::pipe(output) != 0) return;
        m_pid = ::fork();
        if (m_pid == 0) {
            // Only async-signal-safe calls between fork and exec.
            ::dup2(output[1], STDOUT_FILENO);
            ::dup2(output[1], STDERR_FILENO);
            for (int fd = 3; fd < 4096; ++fd)
                ::close(fd);
            const rlimit limit{descriptors, descriptors};
            ::setrlimit(RLIMIT_NOFILE, &limit);
            ::execv(argv[0], const_cast<char* const*>(argv.data()));
            ::_exit(127);
        }
        ::close(output[1]);
        m_output = output[0];
    }

    ~LimitedDevServer() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
        }
        if (m_output >= 0) ::close(m_output);
        std::filesystem::remove_all(m_data);
    }

    // Reads the server's output until a line holds `text`; that line, or empty when the time ran out.
    std::string waitForLine(const std::string& text,
                            std::chrono::seconds timeout = std::chrono::seconds(30)) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            for (size_t end; (end = m_pending.find('\n')) != std::string::npos;) {
                std::string line = m_pending.substr(0, end);
                m_pending.erase(0, end + 1);
                m_log += line + "\n";
                if (line.find(text) != std::string::npos) return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd watch{m_output, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&watch, 1, static_cast<int>(left.count())) <= 0) return {};
            char buffer[4096];
            const ssize_t n = ::read(m_output, buffer, sizeof buffer);
            if (n <= 0) return {};
            m_pending.append(buffer, static_cast<size_t>(n));
        }
    }

    // The port of the portal and hubs, once the server says it is ready; 0 when it did not start.
    uint16_t start() {
        const std::string portal = waitForLine("vantor-devserver: portal ");
        if (portal.empty() || waitForLine("vantor-devserver: ready").empty()) return 0;
        return static_cast<uint16_t>(std::atoi(portal.c_str() + portal.rfind(':') + 1));
    }

    const std::string& log() const { return m_log; }

private:
    std::filesystem::path m_data;
    pid_t m_pid = -1;
    int m_output = -1;
    std::string m_pending, m_log;
};

TEST(DescriptorExhaustion, TheServerAnswersAgainOnceTheHeldConnectionsAreReleased) {
    constexpr rlim_t kLimit = 128;
    LimitedDevServer server(kLimit);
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
