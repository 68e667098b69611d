// The built vantor-devserver in a child process, on a data folder the caller names (so that a second
// process can start on what the first left), with its output read line by line. Optionally with a
// low descriptor limit.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// A fresh folder under the system's temporary one, removed with everything in it at the end.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& name)
        : m_path(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~ScratchFolder() { std::filesystem::remove_all(m_path); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

class DevServerProcess {
public:
    // `descriptors` 0: the limit this process has.
    DevServerProcess(const std::filesystem::path& data, const std::string& seedFile, rlim_t descriptors = 0) {
        const std::string program = VANTOR_DEVSERVER;
        const std::string folder = data.string();
        std::vector<const char*> argv = {
            program.c_str(), "--data", folder.c_str(), "--port",         "0",
            "--seed",        "7",      "--seed-file",  seedFile.c_str(), nullptr};
        int output[2];
        if (::pipe(output) != 0) return;
        m_pid = ::fork();
        if (m_pid == 0) {
            // Only async-signal-safe calls between fork and exec.
            ::dup2(output[1], STDOUT_FILENO);
            ::dup2(output[1], STDERR_FILENO);
            for (int fd = 3; fd < 4096; ++fd)
                ::close(fd);
            if (descriptors > 0) {
                const rlimit limit{descriptors, descriptors};
                ::setrlimit(RLIMIT_NOFILE, &limit);
            }
            ::execv(argv[0], const_cast<char* const*>(argv.data()));
            ::_exit(127);
        }
        ::close(output[1]);
        m_output = output[0];
    }

    ~DevServerProcess() {
        if (m_pid > 0) kill(SIGTERM);
        if (m_output >= 0) ::close(m_output);
    }

    DevServerProcess(const DevServerProcess&) = delete;
    DevServerProcess& operator=(const DevServerProcess&) = delete;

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
        // In the order the server prints them.
        const std::string config = waitForLine("vantor-devserver: config-primary ");
        const std::string portal = waitForLine("vantor-devserver: portal ");
        if (portal.empty() || config.empty() || waitForLine("vantor-devserver: ready").empty()) return 0;
        m_configPort = portOf(config);
        return portOf(portal);
    }

    // The port of the primary game configuration service, after start().
    uint16_t configPort() const { return m_configPort; }

    // Sends `signal`; from any thread.
    void signal(int signal) const {
        if (m_pid > 0) ::kill(m_pid, signal);
    }

    // Sends `signal` and waits for the process to end.
    void kill(int signal) {
        if (m_pid <= 0) return;
        ::kill(m_pid, signal);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
    }

    const std::string& log() const { return m_log; }

private:
    // The port in an address line: "vantor-devserver: portal http://127.0.0.1:PORT[/path]".
    static uint16_t portOf(const std::string& line) {
        const size_t host = line.find("127.0.0.1:");
        return host == std::string::npos ? 0 : static_cast<uint16_t>(std::atoi(line.c_str() + host + 10));
    }

    pid_t m_pid = -1;
    int m_output = -1;
    uint16_t m_configPort = 0;
    std::string m_pending, m_log;
};
