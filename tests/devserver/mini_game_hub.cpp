/*
 * Drives the mini-game hubs through their HTTP configuration, over real connections and, for
 * batching, through a bare connection object with a recording peer. The connection tests log a
 * player in, open a client with the session cookie, then send calls naming a hub, a method and
 * arguments. A call has its own outcome, while lists arrive separately as client calls, so the
 * tests check both. Balances are read around frames that carry bets to show that nothing was
 * staked.
 */
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "MiniGameFixture.h"
#include "devserver/HubConnection.h"

namespace {

using MiniGameHubTest = MiniGameFixture;

TEST_F(MiniGameHubTest, TheConfigurationOffersTheThreeGamesOnOneAddressAndTheListingCanBeChanged) {
    auto config = parseJsonText(get(configUrl()).body);
    std::string address;
    for (const minigame::Game& game : {minigame::kTaiXiu, minigame::kPokerSlot, minigame::kCardSlot}) {
        ASSERT_TRUE(config.HasMember(game.configKey)) << game.configKey;
        const auto& entry = config[game.configKey];
        // The text is wrapped in std::string so that contents are compared, not pointers.
        EXPECT_EQ(std::string(entry["hub"].GetString()), game.hub);
        EXPECT_FALSE(entry["maintain"].GetBool()) << game.configKey;
        EXPECT_FALSE(entry["show"].GetBool()) << game.configKey;
        // The first game sets the address and the later ones must repeat it, so a game with its
        // own address fails under its own key.
        if (address.empty()) address = entry["url"].GetString();
        EXPECT_EQ(entry["url"].GetString(), address) << "one connection serves all three";
    }
    EXPECT_EQ(address, base() + "/minigame");

    EXPECT_EQ(get(base() + "/dev/minigame/listing?game=cardslot&maintain=true").status, 200);
    // The name slot is not among the listed games and is answered with 400; the change made just
    // before must still show in the configuration read next.
    EXPECT_EQ(get(base() + "/dev/minigame/listing?game=slot&maintain=true").status, 400);
    config = parseJsonText(get(configUrl()).body);
    EXPECT_TRUE(config["cardslot"]["maintain"].GetBool());
    EXPECT_FALSE(config["taixiu"]["maintain"].GetBool());
}

// A seed file that lists the dice game under maintenance and Hi-Lo opened at once.
class MiniGameListingFromSeed : public MiniGameFixture {
protected:
    // The seed is written before its path goes into the options. The temporary stream is destroyed
    // at the end of its statement, which flushes and closes the file, so whoever opens it by that
    // path finds the full text.
    void adjustOptions(devserver::DevOptions& options) override {
        m_seed =
            std::filesystem::temp_directory_path() / ("vantor-listing-seed-" + std::to_string(::getpid()));
        std::ofstream(m_seed)
            << R"({"houseFloat":1000000000000,"accounts":[],)"
            << R"("miniGames":{"taixiu":{"maintain":true},"cardslot":{"show":true},"slot":{"show":true}}})";
        options.seedFile = m_seed.string();
    }
    // The base tears down first, so the seed file stays in place until the fixture has finished
    // with it.
    void TearDown() override {
        MiniGameFixture::TearDown();
        std::filesystem::remove(m_seed);
    }
    std::filesystem::path m_seed;
};

// A flag missing from the seed reads as false: taixiu sets only maintain, cardslot only show, and
// pokerslot has no entry.
TEST_F(MiniGameListingFromSeed, TheSeedFileListsAGameUnderMaintenanceOrOpenedAtOnce) {
    const auto config = parseJsonText(get(configUrl()).body);
    EXPECT_TRUE(config["taixiu"]["maintain"].GetBool());
    EXPECT_FALSE(config["taixiu"]["show"].GetBool());
    EXPECT_FALSE(config["cardslot"]["maintain"].GetBool());
    EXPECT_TRUE(config["cardslot"]["show"].GetBool());
    EXPECT_FALSE(config["pokerslot"]["maintain"].GetBool()) << "unlisted: offered and closed";
    EXPECT_FALSE(config["pokerslot"]["show"].GetBool());
}

TEST_F(MiniGameHubTest, ThePlayerIsKnownByTheSessionCookieOrRefused) {
    const Player demo = player("demo1", "demo123");
    EXPECT_EQ(HubWireClient::get(mainPort(), "/minigame/negotiate", "").status, 401);
    EXPECT_EQ(HubWireClient::get(mainPort(), "/minigame/negotiate", "VSID=unknown").status, 401);
    EXPECT_EQ(HubWireClient::get(mainPort(), "/minigame/negotiate", demo.cookie).status, 200);
    // A bad session also fails the full connect, not just the negotiate request tried above.
    HubWireClient refused;
    EXPECT_FALSE(refused.connect(mainPort(), "/minigame", minigame::kTaiXiu.hub, "VSID=unknown"));
}

TEST_F(MiniGameHubTest, OneConnectionCallsEveryGamesHubAndEachListComesBackAsItsOwnMethod) {
    const Player demo = player("demo1", "demo123");
    auto client = miniGames(demo.cookie);
    struct Case {
        minigame::Game game;
        const char* top;
        const char* history;
    };
    const Case cases[] = {
        {minigame::kTaiXiu, "taiXiuTopWinner", "taiXiuAccountHistory"},
        {minigame::kPokerSlot, "pokerSlotTopWinner", "pokerSlotAccountHistory"},
        {minigame::kCardSlot, "cardSlotTopWinner", "cardSlotAccountHistory"},
    };
    for (const Case& c : cases) {
        const std::string id = std::to_string(c.game.id);
        // The arguments are currency, game id and row count, in that order. The call itself yields
        // null; the rows come in the client call awaited next.
        EXPECT_EQ(hubOutcome(client->callOn(c.game.hub, minigame::kGetTopAccounts, "1," + id + ",10")),
                  "null");
        const auto top = client->clientCall(c.top);
        ASSERT_TRUE(top) << c.top;
        const auto rows = parseJsonText(*top);
        // The client call's text is its argument array, so the list sits one level down: one
        // argument, itself an array, as in [[...]].
        EXPECT_TRUE(rows.IsArray() && rows.Size() == 1 && rows[0].IsArray()) << *top;
        EXPECT_EQ(hubOutcome(client->callOn(c.game.hub, minigame::kGetAccountHistory, "2," + id + ",15")),
                  "null");
        EXPECT_TRUE(client->clientCall(c.history)) << c.history;
        EXPECT_EQ(hubOutcome(client->callOn(c.game.hub, c.game.hideMethod, "")), "null") << c.game.hideMethod;
    }
}

TEST_F(MiniGameHubTest, BadCallsGetTheirAnswerAndTheConnectionStays) {
    const Player demo = player("demo1", "demo123");
    auto client = miniGames(demo.cookie);
    struct Case {
        const char* what;
        const char* hub;
        const char* method;
        const char* arguments;
        const char* outcome;
    };
    // Rows mostly spoil one thing in a call that would otherwise work, such as 1,15,10 on
    // taiXiuHub. Arguments of the wrong number, type or range give the code -102, while a hub or
    // method that cannot be found gives an error text, marked E: here.
    const Case cases[] = {
        {"a currency that is none", "taiXiuHub", "GetTopAccounts", "3,15,10", "-102"},
        {"another game's id", "taiXiuHub", "GetTopAccounts", "1,16,10", "-102"},
        {"no rows asked for", "taiXiuHub", "GetAccountHistory", "1,15,0", "-102"},
        {"a text for a number", "miniPokerHub", "GetTopAccounts", "\"1\",16,10", "-102"},
        {"an argument short", "hiLoHub", "GetAccountHistory", "1,25", "-102"},
        {"an argument more", "hiLoHub", "GetAccountHistory", "1,25,10,1", "-102"},
        {"a fraction", "hiLoHub", "GetTopAccounts", "1,25,2.5", "-102"},
        {"another game's hide", "miniPokerHub", "HideLuckyDice", "", "E:Không có phương thức này."},
        {"an unknown method", "taiXiuHub", "Cheat", "1", "E:Không có phương thức này."},
        {"an unknown hub", "slotHub", "GetTopAccounts", "1,15,10", "E:Không có hub này."},
        {"the game hub", "gameHub", "PlayGame", "0,1", "E:Không có hub này."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hubOutcome(client->callOn(c.hub, c.method, c.arguments)), c.outcome) << c.what;
    EXPECT_FALSE(client->closed());
    // A good call on the same client shows that it still works, beyond not being marked closed.
    EXPECT_EQ(hubOutcome(client->callOn("taiXiuHub", "GetTopAccounts", "1,15,10")), "null");
}

TEST_F(MiniGameHubTest, FramesThatAreNoCallAreIgnoredAndAnOversizedOneClosesTheConnectionCleanly) {
    const Player demo = player("demo1", "demo123");
    const int64_t balance = balanceOf(demo.cookie);
    auto client = miniGames(demo.cookie);
    std::string hundred, hundredInArray = "[";
    for (int i = 0; i < 100; ++i) {
        const std::string call =
            R"({"H":"taiXiuHub","M":"SetBetTaiXiu","A":[1,2,1000],"I":")" + std::to_string(100 + i) + "\"}";
        // Joined without separators, the hundred objects are not one JSON document; with commas
        // and brackets they are a valid array. Both forms hold complete bets of 1000, so a reader
        // that picked calls out of either would place them.
        hundred += call;
        hundredInArray += (i ? "," : "") + call;
    }
    for (const std::string& frame : {std::string("{\"H\":\"taiXiuHub\",\"M\":"), std::string("not json"),
                                     hundred, hundredInArray + "]", std::string("[]"), std::string("42")}) {
        client->sendRaw(frame);
        // The good call after each frame also acts as a marker: its outcome arriving shows that
        // the connection got past the bad frame.
        EXPECT_EQ(hubOutcome(client->callOn("taiXiuHub", "GetTopAccounts", "1,15,10")), "null")
            << "after " << frame.substr(0, 40) << ": no answer to the frame, the connection lives on";
        EXPECT_TRUE(client->clientCall("taiXiuTopWinner"));
    }
    // Leading spaces are legal JSON, so this frame of 1,048,578 bytes can be refused only for its
    // size.
    client->sendRaw(std::string(1 << 20, ' ') + "{}");
    EXPECT_TRUE(client->waitClosed()) << "a 1 MiB frame ends the connection";
    // Two of the frames carried a hundred bets each; an unchanged balance shows that none was
    // taken.
    EXPECT_EQ(balanceOf(demo.cookie), balance);
    EXPECT_TRUE(miniGames(demo.cookie)->callOn("taiXiuHub", "GetTopAccounts", "1,15,10"))
        << "a new one opens";
}

// A peer that keeps what is written to it.
class RecordingPeer : public devserver::WebSocketPeer {
public:
    // Each send becomes one entry, so the number of entries is the number of frames.
    void send(std::string text) override { frames.push_back(std::move(text)); }
    void close() override {}
    std::vector<std::string> frames;
};

TEST(HubConnectionBatch, WhatIsSaidDuringABatchLeavesAsOneFrameInOrder) {
    auto peer = std::make_shared<RecordingPeer>();
    // The hub named here is the default for the shorter invokeClient, which is why currentResult
    // and gameHistory leave under taiXiuHub.
    devserver::HubConnection connection("c1", 7, "taiXiuHub", peer);
    {
        devserver::HubConnection::Batch outer(connection);
        connection.invokeClient("taiXiuHub", "currentSession", "1");
        {
            devserver::HubConnection::Batch inner(connection);
            connection.invokeClient("hiLoHub", "jackpotCardSlot", "2");
        }
        EXPECT_TRUE(peer->frames.empty()) << "an inner batch waits for the outer one";
        // The inner batch has ended but the outer one is still open, so this call joins the same
        // frame as the two before it.
        connection.invokeClient("currentResult", "3");
    }
    { devserver::HubConnection::Batch silent(connection); }
    // With no batch open, the call leaves at once in a frame of its own. The empty batch before it
    // used up no number, so this frame is d-2.
    connection.invokeClient("gameHistory", "4");
    ASSERT_EQ(peer->frames.size(), 2u) << "an empty batch sends nothing";
    EXPECT_EQ(
        peer->frames[0],
        R"({"C":"d-1","M":[{"H":"taiXiuHub","M":"currentSession","A":[1]},)"
        R"({"H":"hiLoHub","M":"jackpotCardSlot","A":[2]},{"H":"taiXiuHub","M":"currentResult","A":[3]}]})");
    EXPECT_EQ(peer->frames[1], R"({"C":"d-2","M":[{"H":"taiXiuHub","M":"gameHistory","A":[4]}]})");
}

}  // namespace
