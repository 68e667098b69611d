// The command line of the vantor program.
#pragma once

#include <cstdint>
#include <string>

struct Options {
    std::string dataDir;
    std::string settingsFile;
    std::string assetsDir;
    bool headless = false;
    double seconds = -1;  // < 0: not given
    std::string screenshotFile;
    std::string scriptFile;
    bool fast = false;
    std::string layoutName;  // --show-layout
    std::string renderer;    // --renderer: "auto", "accelerated" or "software"; empty: the build setting's
    // The game's random source pinned to this seed (pictures alike on every run); < 0: not given.
    int64_t seed = -1;
    std::string recordFile;  // --record: what the player does, written as a script
};

extern const char* const kUsage;

// Fills the defaults that depend on the machine (assets next to the program, the user's data
// folder). Returns false with a message on a bad command line; sets `helpAsked` for --help.
bool parseOptions(int argc, const char* const* argv, Options& options, std::string& error, bool& helpAsked);
