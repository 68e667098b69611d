#include <gtest/gtest.h>

#include "engine/network/HttpClient.h"
#include "engine/network/WebSocket.h"
#include "support/WrongThread.h"

namespace {

// Calls that return at once (no request, no valid address, a socket never opened), so that
// nothing reaches the network.
TEST(NetworkMainThread, TheClientsAreCheckedForTheMainThread) {
    engine::WebSocket idle;
    testsupport::expectEachCheckedOnTheMainThreadOnly({
        {"HttpClient::send", [] { engine::HttpClient::instance().send(nullptr); }},
        {"WebSocket::init", [] { engine::WebSocket().init({}, "not an address"); }},
        {"WebSocket::send", [&] { idle.send("text"); }},
        {"WebSocket::close", [&] { idle.close(); }},
    });
}

}  // namespace
