// One socket on the worker thread, plain or TLS. The two kinds are built in files of their own,
// since instantiating the Beast stream over each is the slow part of the build.
#pragma once

#include <boost/asio/io_context.hpp>
#include <chrono>
#include <memory>
#include <string>

#include "engine/network/WebSocket.h"
#include "engine/network/WebSocketAddress.h"
#include "engine/network/WebSocketMailbox.h"

namespace engine::ws {

struct ConnectionSettings {
    Address address;
    std::string cookie;
    std::chrono::milliseconds handshakeTimeout{WebSocket::kDefaultHandshakeTimeout};
    std::shared_ptr<const std::string> trustedPem;
};

// Lives on the worker: every member function runs there. The main side holds it weakly and posts.
class Connection : public std::enable_shared_from_this<Connection> {
public:
    virtual ~Connection() = default;
    virtual void start() = 0;
    virtual void send(std::string text) = 0;
    // The closing handshake once the queued messages are out; before open, abandons the attempt.
    virtual void close() = 0;
};

std::shared_ptr<Connection> makePlainConnection(boost::asio::io_context& context, ConnectionSettings settings,
                                                std::shared_ptr<Mailbox> mailbox);
std::shared_ptr<Connection> makeTlsConnection(boost::asio::io_context& context, ConnectionSettings settings,
                                              std::shared_ptr<Mailbox> mailbox);

// The number of certificates in the PEM text.
int countCertificates(const std::string& pem);

}  // namespace engine::ws
