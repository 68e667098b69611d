/*
 * Measures start-up on the kernel's boot clock. The constructor notes the present moment and the
 * process's start, mark appends the end of each stage, and summary turns the differences into
 * text. The times are kept as seconds since boot, so any two can be subtracted; only the output is
 * in milliseconds.
 */
#include "desktop/StartupTimer.h"

#include <time.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

double toMilliseconds(double seconds) {
    return seconds * 1000.0;
}

std::string formatMilliseconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", toMilliseconds(seconds));
    return text;
}

// An unreadable file leaves the text empty; startFromStat then finds no ')' and returns nothing.
std::optional<double> processStart() {
    std::ifstream file("/proc/self/stat");
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return StartupTimer::startFromStat(text, ::sysconf(_SC_CLK_TCK));
}

}  // namespace

// m_main is declared before m_exec, so the clock is read before the file is opened and that
// reading counts as time after main.
StartupTimer::StartupTimer() : m_main(sinceBoot()), m_exec(processStart()) {}

double StartupTimer::sinceBoot() {
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

std::optional<double> StartupTimer::startFromStat(std::string_view stat, long ticksPerSecond) {
    if (ticksPerSecond <= 0) return std::nullopt;
    // "PID (NAME) STATE ..." where NAME may hold spaces and parentheses: the fields are counted from
    // the last ')'. The start time is field 22, the 20th after the name.
    const size_t close = stat.rfind(')');
    if (close == std::string_view::npos) return std::nullopt;
    std::string_view rest = stat.substr(close + 1);
    for (int field = 3; field <= 22; ++field) {
        const size_t begin = rest.find_first_not_of(' ');
        if (begin == std::string_view::npos) return std::nullopt;
        rest.remove_prefix(begin);
        // The last field may have no space after it; npos is then cut to the text's end.
        const size_t end = std::min(rest.find(' '), rest.size());
        if (field == 22) {
            unsigned long long ticks = 0;
            const auto [stop, error] = std::from_chars(rest.data(), rest.data() + end, ticks);
            if (error != std::errc() || stop != rest.data() + end) return std::nullopt;
            // 12345 ticks at 100 per second give 123.45 s.
            return double(ticks) / double(ticksPerSecond);
        }
        rest.remove_prefix(end);
    }
    return std::nullopt;
}

void StartupTimer::mark(std::string_view stage) {
    m_stages.push_back({std::string(stage), sinceBoot()});
}

std::string StartupTimer::summary() const {
    // Time after the last mark is not counted, so the line may be built later.
    const double end = m_stages.empty() ? sinceBoot() : m_stages.back().end;
    std::string line = "first frame ";
    if (m_exec) line += formatMilliseconds(end - *m_exec) + " ms after exec, ";
    line += formatMilliseconds(end - m_main) + " ms after main (";
    double previous = m_main;
    for (size_t i = 0; i < m_stages.size(); ++i) {
        if (i > 0) line += ", ";
        // With main at 5.000 and marks at 5.004 and 5.036, the stages read 4.0 and 32.0.
        line += m_stages[i].name + " " + formatMilliseconds(m_stages[i].end - previous);
        previous = m_stages[i].end;
    }
    return line + ")";
}
