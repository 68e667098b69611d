// The chat hub: "RegisterChat" joins a group and answers its last messages, "SendMessage"
// broadcasts to the group, "UnregisterChat" leaves. Texts are length-limited and senders rate-limited.
#pragma once

#include <string>

#include "devserver/Hub.h"
#include "devserver/HubServer.h"
#include "devserver/Store.h"

namespace devserver {

class ChatHub : public Hub {
public:
    static constexpr size_t kMaxTextBytes = 300;
    static constexpr int kHistory = 20;
    // A sender may send a burst of this many, then one every kRefillMs.
    static constexpr double kBurst = 5;
    static constexpr int64_t kRefillMs = 1000;

    ChatHub(Store& store, HubServer& server, std::string name);

    const std::string& name() const override { return m_name; }
    Result invoke(HubConnection& connection, const std::string& method,
                  const rapidjson::Value& arguments) override;

private:
    std::string messageJson(const ChatRecord& record) const;

    Store& m_store;
    HubServer& m_server;
    std::string m_name;
};

}  // namespace devserver
