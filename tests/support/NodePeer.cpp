/*
 * Starts a child process with its standard output on a pipe and lets a test wait for what it
 * prints. A reader thread splits the output into lines: the first "listening" line gives the port,
 * the others are stored. start() blocks until the port is known, the output ends or time runs out.
 * The reader and the callers share the lines, the port and two flags under one mutex, and one
 * condition variable is signalled after each line and at the end of output.
 */
#include "support/NodePeer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

extern char** environ;

namespace testsupport {

struct NodePeer::Impl {
    pid_t pid = -1;
    int readFd = -1;
    std::thread reader;
    uint16_t port = 0;
    std::string error;

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::vector<std::string> lines;
    bool portSeen = false;
    bool ended = false;

    void readLines() {
        std::string pending;
        char chunk[4096];
        for (;;) {
            const ssize_t got = ::read(readFd, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            pending.append(chunk, static_cast<size_t>(got));
            size_t end;
            // A chunk may end in mid-line; the rest stays in pending until its newline arrives.
            while ((end = pending.find('\n')) != std::string::npos) {
                std::string line = pending.substr(0, end);
                pending.erase(0, end + 1);
                std::lock_guard lock(mutex);
                // Only the first such line is the port: "listening 8123" gives 8123 from offset
                // 10. A later one is stored like any other.
                if (!portSeen && line.rfind("listening ", 0) == 0) {
                    port = static_cast<uint16_t>(std::stoi(line.substr(10)));
                    portSeen = true;
                } else {
                    lines.push_back(std::move(line));
                }
                changed.notify_all();
            }
        }
        std::lock_guard lock(mutex);
        ended = true;
        changed.notify_all();
    }
};

NodePeer::NodePeer() : m_impl(std::make_unique<Impl>()) {}

NodePeer::~NodePeer() {
    stop();
}

bool NodePeer::start(const std::string& scriptPath, const std::vector<std::string>& args,
                     std::chrono::milliseconds timeout) {
    stop();
    // A new Impl drops the lines, flags and error of the last run.
    m_impl = std::make_unique<Impl>();
    Impl& impl = *m_impl;
    const std::filesystem::path script(scriptPath);
    if (!std::filesystem::exists(script.parent_path() / "node_modules" / "ws")) {
        impl.error =
            "the peers' packages are missing in " + script.parent_path().string() + ": run scripts/setup";
        return false;
    }
    int fds[2];
    // Close-on-exec keeps the pipe's own descriptors out of the child; the copy made by dup2 lacks
    // that flag and survives as its standard output. The parent closes its write end after the
    // spawn, or the reader would never see the end.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        impl.error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    std::vector<std::string> argv = {"node", scriptPath};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> rawArgv;
    for (std::string& arg : argv)
        rawArgv.push_back(arg.data());
    rawArgv.push_back(nullptr);
    const int spawned = posix_spawnp(&impl.pid, "node", &actions, nullptr, rawArgv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    // posix_spawnp returns the error number instead of setting errno.
    if (spawned != 0) {
        ::close(fds[0]);
        impl.pid = -1;
        impl.error =
            std::string("cannot run node (install Node.js: scripts/setup): ") + std::strerror(spawned);
        return false;
    }
    impl.readFd = fds[0];
    impl.reader = std::thread([&impl] { impl.readLines(); });

    std::unique_lock lock(impl.mutex);
    if (!impl.changed.wait_for(lock, timeout, [&] { return impl.portSeen || impl.ended; }) ||
        !impl.portSeen) {
        impl.error =
            impl.ended ? "the peer ended before it listened" : "the peer did not say its port in time";
        // stop() joins the reader, which needs this mutex to finish, so holding it here would
        // deadlock.
        lock.unlock();
        stop();
        return false;
    }
    return true;
}

void NodePeer::stop() {
    Impl& impl = *m_impl;
    // The order matters: the child's exit closes its end of the pipe, which ends the reader, and
    // only then is the descriptor closed, so read() is not left on a closed one.
    if (impl.pid > 0) {
        ::kill(impl.pid, SIGTERM);
        int status = 0;
        while (::waitpid(impl.pid, &status, 0) < 0 && errno == EINTR) {
        }
        impl.pid = -1;
    }
    if (impl.reader.joinable()) impl.reader.join();
    if (impl.readFd >= 0) {
        ::close(impl.readFd);
        impl.readFd = -1;
    }
}

uint16_t NodePeer::port() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->port;
}

const std::string& NodePeer::error() const {
    // The reference lasts until the next start(), which replaces the Impl.
    return m_impl->error;
}

std::vector<std::string> NodePeer::lines() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->lines;
}

std::optional<std::string> NodePeer::waitForLine(const std::string& needle, std::chrono::milliseconds timeout,
                                                 size_t from) const {
    Impl& impl = *m_impl;
    std::unique_lock lock(impl.mutex);
    std::optional<std::string> found;
    impl.changed.wait_for(lock, timeout, [&] {
        for (size_t i = from; i < impl.lines.size(); ++i) {
            if (impl.lines[i].find(needle) != std::string::npos) {
                found = impl.lines[i];
                return true;
            }
        }
        // Checked after the search, so output of an ended peer can still match; without a match
        // the wait ends now, not at the timeout.
        return impl.ended;
    });
    return found;
}

std::string peerScript(const std::string& sourceDir, const std::string& name) {
    return sourceDir + "/tests/peers/" + name;
}

}  // namespace testsupport
