// A dev server with a player on the mini-game connection: the one connection the client's three
// mini games share, opened under the dice game's hub and calling every game's hub.
#pragma once

#include <memory>
#include <string>

#include "DevServerFixture.h"
#include "HubWireClient.h"
#include "net/ProtocolNames.h"

class MiniGameFixture : public DevServerFixture {
protected:
    // A started mini-game connection of the player with the cookie.
    std::unique_ptr<HubWireClient> miniGames(const std::string& cookie,
                                             const char* hub = minigame::kTaiXiu.hub) {
        auto client = std::make_unique<HubWireClient>();
        EXPECT_TRUE(client->connect(mainPort(), "/minigame", hub, cookie)) << client->error();
        return client;
    }
};
