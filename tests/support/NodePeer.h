// A Node.js script of tests/peers run as a child process: a peer we did not write the protocol
// code of (it uses the published `ws` package). The script prints "listening PORT" first; every
// later line of its standard output is kept for the test to read. Its standard error goes to ours.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

class NodePeer {
public:
    NodePeer();
    ~NodePeer();  // stops
    NodePeer(const NodePeer&) = delete;
    NodePeer& operator=(const NodePeer&) = delete;

    // Runs `node SCRIPT ARGS...` and waits for its port. False, with the reason in error(), when
    // node or the script's packages are missing (scripts/setup installs them) or the script ends
    // or stays silent first. A running script is stopped first.
    bool start(const std::string& scriptPath, const std::vector<std::string>& args = {},
               std::chrono::milliseconds timeout = std::chrono::seconds(15));

    // Ends the script (SIGTERM) and waits for it. Safe to repeat.
    void stop();

    uint16_t port() const;
    const std::string& error() const;

    // Every line printed after the port line so far, in order.
    std::vector<std::string> lines() const;

    // The first line, counted from `from`, that contains `needle`; none when the time ran out.
    std::optional<std::string> waitForLine(const std::string& needle, std::chrono::milliseconds timeout,
                                           size_t from = 0) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// tests/peers of the source tree (VANTOR_SOURCE_DIR of the calling target) joined with `name`.
std::string peerScript(const std::string& sourceDir, const std::string& name);

}  // namespace testsupport
