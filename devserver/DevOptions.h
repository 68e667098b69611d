// The command line of vantor-devserver.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace devserver {

// The three phases of a dice round: betting open, betting closed, results shown. The command line
// takes whole seconds; tests shorten them further.
struct TaiXiuPhases {
    std::chrono::milliseconds betting{50'000};
    std::chrono::milliseconds closed{5'000};
    std::chrono::milliseconds result{15'000};
};

struct DevOptions {
    std::string dataDir;
    int port = 18080;  // primary configuration; +1 secondary; +2 everything else. 0: three free ports
    std::optional<uint64_t> seed;
    int configVersion = 11;
    std::string clientSettingsFile;
    std::string seedFile;  // default: devserver/seed.json of the source tree
    TaiXiuPhases taiXiuPhases;
    bool helpAsked = false;              // --help: print kDevUsage and exit 0
    std::optional<int64_t> frozenClock;  // --frozen-clock: the clock stands at this Unix time
};

// Every option, one line each; printed by --help and with every command-line error.
extern const char* const kDevUsage;

// Parses argv; false with a message telling what to fix. --help (or -h) anywhere sets helpAsked
// and returns true, whatever else the line holds.
bool parseDevOptions(int argc, char** argv, DevOptions& out, std::string& error);

}  // namespace devserver
