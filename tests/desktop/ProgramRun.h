// A built program run through the shell, as a player or a script starts it: its exit status, what
// it printed and how long it took.
#pragma once

#include <sys/wait.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <string>

namespace testsupport {

struct ProgramRun {
    int status = -1;
    std::string output;  // what the pipe read: the streams the command line sends to it
    double seconds = 0;  // real time the run took
};

// Runs `command` through the shell (redirections included) and reads its standard output.
inline ProgramRun runCommand(const std::string& command) {
    ProgramRun run;
    const auto start = std::chrono::steady_clock::now();
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        run.output.append(buffer.data(), n);
    const int status = pclose(pipe);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace testsupport
