// Bytes to the dev server on a plain loopback socket, for requests no well-behaved client would
// send: the whole request is written while the answer is read, so a server that refuses early and
// closes is still heard.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace rawhttp {

struct Exchange {
    std::string answer;   // every byte received
    bool closed = false;  // the server ended the connection within the time
    int status() const;   // of the answer's status line; 0 without one
};

enum class Ending {
    KeepOpen,   // the client sends nothing more, but keeps its side open
    HalfClose,  // the client says it is done once the request is out (shutdown of its sending side)
};

// Connects, sends `request` and reads until the server closes or `timeout` passes.
Exchange exchange(uint16_t port, std::string_view request,
                  std::chrono::milliseconds timeout = std::chrono::seconds(30),
                  Ending ending = Ending::KeepOpen);

// A connected socket that sends nothing (-1 when the connection failed); the caller closes it.
int openIdle(uint16_t port);

}  // namespace rawhttp
