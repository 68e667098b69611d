// vantor-devserver as one object: the store, the slot, the services and their listeners on one
// event loop. main() runs it until a signal; tests run it on a thread of their own.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "devserver/DevOptions.h"
#include "devserver/Portal.h"

namespace devserver {

class DevServer {
public:
    explicit DevServer(const DevOptions& options);
    ~DevServer();

    // Opens the data folder, seeds it, listens. Throws with a message on failure.
    void start();
    // One line per service with its address, as printed at start.
    const std::vector<std::string>& serviceLines() const { return m_lines; }
    const Addresses& addresses() const { return m_addresses; }
    // The client's build settings file pointing every setting at this server.
    std::string clientSettings() const;

    // Serves until stop() or, with `stopOnSignals`, SIGINT/SIGTERM.
    void run(bool stopOnSignals);
    // From any thread: ends run() once every connection is closed and the database checkpointed.
    void stop();

private:
    struct Parts;
    DevOptions m_options;
    Addresses m_addresses;
    std::vector<std::string> m_lines;
    // The seed's Facebook identity, written into the client's settings for its desktop host.
    std::string m_facebookId, m_facebookAccessToken, m_facebookName;
    std::unique_ptr<Parts> m_parts;
};

}  // namespace devserver
