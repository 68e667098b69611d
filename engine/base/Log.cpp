/*
 * Formats a printf-style message into one string, then hands it to the installed sink or to
 * stderr.
 */
#include "engine/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace engine {
namespace {

std::mutex g_logMutex;
LogSink g_logSink;

}  // namespace

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Measuring the length uses up an argument list, so that pass gets the copy and args stays
    // fresh for the second.
    va_list copy;
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string line(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0) std::vsnprintf(line.data(), line.size() + 1, format, args);
    va_end(args);

    // Worker threads log too (connection failures), so the sink is called under the lock.
    std::lock_guard lock(g_logMutex);
    if (g_logSink) {
        // The mutex is held here and is not recursive, so a sink must not call log() or
        // setLogSink().
        g_logSink(line);
    } else {
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), stderr);
    }
}

LogSink setLogSink(LogSink sink) {
    std::lock_guard lock(g_logMutex);
    LogSink previous = std::move(g_logSink);
    g_logSink = std::move(sink);
    return previous;
}

}  // namespace engine
