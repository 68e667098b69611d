/*
 * Turns argv into a DevOptions in two passes: the first looks for a help request, the second reads
 * name and value pairs and stops at the first one it cannot accept. Numbers go through one strict
 * reader, which the phase list also uses field by field. Values land in the caller's struct as
 * they are read, so after a false return it may hold part of the line; the caller should then use
 * the error text alone.
 */
#include "devserver/DevOptions.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iterator>
#include <string_view>

namespace devserver {

// The extern declaration in the header is what gives this const pointer external linkage; without
// it the name would be local to this file.
const char* const kDevUsage =
    "usage: vantor-devserver --data DIR [--port N] [--seed N] [--config-version N]\n"
    "                        [--client-settings FILE] [--seed-file FILE] [--taixiu-phases B,C,R]\n"
    "                        [--frozen-clock UNIX] [--help]\n"
    "  --data DIR                 required: folder of its database (devserver.sqlite)\n"
    "  --port N                   first of its three ports (default 18080); 0 takes three free ports\n"
    "  --seed N                   the random source of the games (default: a random seed)\n"
    "  --config-version N         the version the configuration announces (default 11)\n"
    "  --client-settings FILE     also writes a client build settings file pointing at this server\n"
    "  --seed-file FILE           the start data (default devserver/seed.json of the source tree)\n"
    "  --taixiu-phases BET,CLOSED,RESULT\n"
    "                             the dice game's phase lengths in seconds, 1 to 3600 (default 50,5,15)\n"
    "  --frozen-clock UNIX        the clock stands at that Unix time and moves only with /dev/clock\n"
    "  --help                     this text\n";

namespace {

// Each takes a value.
const std::string_view kValueOptions[] = {
    "--data",      "--port",          "--seed",        "--config-version", "--client-settings",
    "--seed-file", "--taixiu-phases", "--frozen-clock"};

// Accepts the text when the whole of it is one number that fits Number: "12x" stops at the x and
// fails, and so do "", " 12" and "+12". With trailing characters `out` has already been
// overwritten when false comes back.
template <class Number>
bool readNumber(const char* text, Number& out) {
    const char* end = text + std::strlen(text);
    auto [pointer, error] = std::from_chars(text, end, out);
    return *text && error == std::errc() && pointer == end;
}

// "BET,CLOSED,RESULT" in whole seconds, each from 1 to an hour.
bool readPhases(const std::string& text, TaiXiuPhases& out) {
    // Same order as the fields in the text. They are filled as the loop goes, so "60,5,x" returns
    // false with betting and closed already changed.
    std::chrono::milliseconds* phases[] = {&out.betting, &out.closed, &out.result};
    size_t start = 0;
    for (size_t i = 0; i < 3; ++i) {
        // The last field runs to the end of the text. "50,5" fails here for want of a second
        // comma, while "50,5,15,1" leaves "15,1" as the third field, which readNumber refuses.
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
    // The one field reset here; the others keep the caller's values unless an option sets them.
    out.helpAsked = false;
    // A separate pass, so help wins even over an error earlier in the line. It also matches in a
    // value's place: "--data --help" asks for help.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            out.helpAsked = true;
            return true;
        }
    }
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        // The name is checked before its value, so a misspelt last option is reported as unknown
        // and not as lacking a value.
        if (std::find(std::begin(kValueOptions), std::end(kValueOptions), option) ==
            std::end(kValueOptions)) {
            error = "unknown option " + option;
            return false;
        }
        if (i + 1 >= argc) {
            error = option + " needs a value";
            return false;
        }
        // Consumes the value whatever it looks like: "--data --port" names a folder "--port". A
        // repeated option overwrites the earlier one.
        const char* value = argv[++i];
        if (option == "--data") {
            out.dataDir = value;
        } else if (option == "--port") {
            // The server also listens on port + 1 and port + 2, so 65533 is the highest start that
            // keeps the third within 65535.
            if (!readNumber(value, out.port) || out.port < 0 || out.port > 65533) {
                error = "--port takes a number from 0 to 65533 (0: free ports)";
                return false;
            }
        } else if (option == "--seed") {
            // Read as unsigned, so "-1" fails to parse instead of wrapping to a huge seed.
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
            // Unsigned parsing refuses a minus sign; the upper bound then keeps the cast to
            // int64_t from changing the value.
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
            // Reached when a name is listed in kValueOptions but has no branch above; a new option
            // needs both.
            error = "unknown option " + option;
            return false;
        }
    }
    // Also catches an empty value given to --data.
    if (out.dataDir.empty()) {
        error = "--data DIR is required (the folder of the dev server's database)";
        return false;
    }
    return true;
}

}  // namespace devserver
