#include "devserver/DevOptions.h"

#include <charconv>
#include <cstring>

namespace devserver {

namespace {

template <class Number>
bool readNumber(const char* text, Number& out) {
    const char* end = text + std::strlen(text);
    auto [pointer, error] = std::from_chars(text, end, out);
    return *text && error == std::errc() && pointer == end;
}

// "BET,CLOSED,RESULT" in whole seconds, each from 1 to an hour.
bool readPhases(const std::string& text, TaiXiuPhases& out) {
    std::chrono::milliseconds* phases[] = {&out.betting, &out.closed, &out.result};
    size_t start = 0;
    for (size_t i = 0; i < 3; ++i) {
        const size_t end = i < 2 ? text.find(',', start) : text.size();
        if (end == std::string::npos) return false;
        int seconds = 0;
        if (!readNumber(text.substr(start, end - start).c_str(), seconds) || seconds < 1 || seconds > 3600)
            return false;
        *phases[i] = std::chrono::seconds(seconds);
        start = end + 1;
    }
    return true;
}

}  // namespace

bool parseDevOptions(int argc, char** argv, DevOptions& out, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (i + 1 >= argc) {
            error = option + " needs a value";
            return false;
        }
        const char* value = argv[++i];
        if (option == "--data") {
            out.dataDir = value;
        } else if (option == "--port") {
            if (!readNumber(value, out.port) || out.port < 0 || out.port > 65533) {
                error = "--port takes a number from 0 to 65533 (0: free ports)";
                return false;
            }
        } else if (option == "--seed") {
            uint64_t seed = 0;
            if (!readNumber(value, seed)) {
                error = "--seed takes a non-negative number";
                return false;
            }
            out.seed = seed;
        } else if (option == "--config-version") {
            if (!readNumber(value, out.configVersion)) {
                error = "--config-version takes a number (11: the full lobby)";
                return false;
            }
        } else if (option == "--client-settings") {
            out.clientSettingsFile = value;
        } else if (option == "--seed-file") {
            out.seedFile = value;
        } else if (option == "--frozen-clock") {
            uint64_t at = 0;
            if (!readNumber(value, at) || at > uint64_t(INT64_MAX)) {
                error = "--frozen-clock takes a Unix time in seconds";
                return false;
            }
            out.frozenClock = int64_t(at);
        } else if (option == "--taixiu-phases") {
            if (!readPhases(value, out.taiXiuPhases)) {
                error =
                    "--taixiu-phases takes BET,CLOSED,RESULT in seconds, each from 1 to 3600 (default "
                    "50,5,15)";
                return false;
            }
        } else {
            error = "unknown option " + option +
                    "; use --data DIR [--port N] [--seed N] [--config-version N] [--client-settings FILE] "
                    "[--seed-file FILE] [--taixiu-phases BET,CLOSED,RESULT] [--frozen-clock UNIX]";
            return false;
        }
    }
    if (out.dataDir.empty()) {
        error = "--data DIR is required (the folder of the dev server's database)";
        return false;
    }
    return true;
}

}  // namespace devserver
