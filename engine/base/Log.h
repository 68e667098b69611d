// The debug log: printf-style lines to stderr, no levels. Tests may install a sink to read them.
#pragma once

#include <functional>
#include <string>

namespace engine {

// Formats one line and hands it to the sink (stderr by default). A trailing newline is added.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Replaces the sink; an empty function restores stderr. Returns the previous sink.
using LogSink = std::function<void(const std::string& line)>;
LogSink setLogSink(LogSink sink);

}  // namespace engine
