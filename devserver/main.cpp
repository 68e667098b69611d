// vantor-devserver: the operator's services on loopback for the Vantor client.
#include <cstdio>
#include <exception>

#include "devserver/DevServer.h"

// Parses the options, then builds, starts and runs the server, and turns the outcome into an exit
// code: 2 for bad options, 1 for an exception, 0 for help or a normal stop.
int main(int argc, char** argv) {
    devserver::DevOptions options;
    std::string error;
    if (!devserver::parseDevOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "vantor-devserver: %s\n%s", error.c_str(), devserver::kDevUsage);
        return 2;
    }
    if (options.helpAsked) {
        std::fputs(devserver::kDevUsage, stdout);
        return 0;
    }
    try {
        devserver::DevServer server(options);
        server.start();
        for (const auto& line : server.serviceLines())
            std::printf("%s\n", line.c_str());
        std::printf("vantor-devserver: ready\n");
        // Output to a pipe is usually buffered in blocks; unflushed, the ready line could stay
        // unseen while run() is working.
        std::fflush(stdout);
        server.run(true);
        std::printf("vantor-devserver: stopped\n");
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "vantor-devserver: %s\n", failure.what());
        return 1;
    }
    return 0;
}
