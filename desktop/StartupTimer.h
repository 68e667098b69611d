// How long the program takes to show its first frame: from the start of the process (the kernel's
// start time in /proc/self/stat, which counts in clock ticks of 10 ms on most kernels) and from the
// first line of main (exact), with the time of each stage in between. One log line, written once the
// first frame is presented.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class StartupTimer {
public:
    // Reads the clock: the moment main started.
    StartupTimer();

    // Ends the stage that ran since the previous mark (or since main) and names it.
    void mark(std::string_view stage);

    // "first frame 52.3 ms after exec, 47.1 ms after main (settings 0.4, data 3.2, ...)"; without a
    // readable start time of the process, the part after exec is left out.
    std::string summary() const;

    // Seconds since boot (the clock of the kernel's start times) at which the process started, read
    // from the text of /proc/PID/stat; nothing when the text is not one.
    static std::optional<double> startFromStat(std::string_view stat, long ticksPerSecond);
    // Now, on the same clock.
    static double sinceBoot();

private:
    struct Stage {
        std::string name;
        double end;
    };
    double m_main;
    std::optional<double> m_exec;
    std::vector<Stage> m_stages;
};
