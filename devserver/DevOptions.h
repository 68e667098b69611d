// The command line of vantor-devserver.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace devserver {

struct DevOptions {
    std::string dataDir;
    int port = 18080;  // primary configuration; +1 secondary; +2 everything else. 0: three free ports
    std::optional<uint64_t> seed;
    int configVersion = 11;
    std::string clientSettingsFile;
    std::string seedFile;  // default: devserver/seed.json of the source tree
};

// Parses argv; false with a message telling what to fix.
bool parseDevOptions(int argc, char** argv, DevOptions& out, std::string& error);

}  // namespace devserver
