// vantor: the desktop client. Reads the command line and hands over to Program, which starts the
// game, runs it in a window or headless, drives it from a script when asked and exits cleanly.
#include <csignal>
#include <cstdio>

#include "desktop/Options.h"
#include "desktop/Program.h"
#include "desktop/StartupTimer.h"

namespace {

void onStopSignal(int) {
    Program::requestStop();
}

}  // namespace

int main(int argc, char** argv) {
    // First of all, so that the start-up time counts everything main does.
    StartupTimer startup;
    Options options;
    std::string error;
    bool helpAsked = false;
    if (!parseOptions(argc, argv, options, error, helpAsked)) {
        std::fprintf(stderr, "vantor: %s\n%s", error.c_str(), kUsage);
        return 2;
    }
    if (helpAsked) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);
    Program program(std::move(options), std::move(startup));
    return program.run();
}
