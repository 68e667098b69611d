/*
 * Plays the slot game through its hub as a client would and checks the money after each step. join
 * opens a connection and enters a room, force queues outcomes for an account over HTTP, and spin
 * makes the call and waits for the report that follows the reply. Tests compare the report with
 * the balance and the history read over HTTP, so that the two ways to the store must agree. m_pool
 * carries the jackpot from the join, and from spin to spin where a test updates it. An outcome has
 * to be forced before the spin that is to use it.
 */
#include <string>
#include <vector>

#include "DevServerFixture.h"
#include "HubWireClient.h"

namespace {

// Expected for frames that get no reply at all; it also picks the shorter wait in the table of bad
// invocations.
constexpr const char* kNoAnswer = "(no answer)";
// Turns a reply into one text to compare: "1" for success, a negative code for a refusal by the
// game, "E:" and a message for an error of the hub.
const auto outcomeOf = hubOutcome;

class GameHubTest : public DevServerFixture {
protected:
    // A started connection of the game hub with the cookie, joined to `room` unless it is 0.
    std::unique_ptr<HubWireClient> join(const std::string& cookie, int room = 1) {
        // Room 0 stops after the connection has started, for tests that need a player who has not
        // joined.
        auto client = std::make_unique<HubWireClient>();
        EXPECT_TRUE(client->connect(mainPort(), "/signalr", "gameHub", cookie)) << client->error();
        if (room == 0) return client;
        EXPECT_EQ(outcomeOf(client->call("PlayGame", "0," + std::to_string(room))), "1");
        const auto joined = client->clientCall("joinGame");
        EXPECT_TRUE(joined);
        // The pool shown on joining is the one before the first spin, which the jackpot case needs
        // to compare with.
        if (joined) m_pool = parseJsonText(*joined)[0]["SpinData"]["Jackpot"].GetInt64();
        return client;
    }

    // Spins and returns the "resultSpin" report (an empty object when none came).
    rapidjson::Document spin(HubWireClient& client, const std::string& lines) {
        // The reply says only that the spin was accepted; the reels and the balance come in a
        // separate call from the server.
        EXPECT_EQ(outcomeOf(client.call("Spin", "\"" + lines + "\"")), "1") << lines;
        const auto result = client.clientCall("resultSpin");
        rapidjson::Document report;
        // parseJsonText gives a temporary document, so the report is copied deep into the one
        // returned, with that one's own allocator; a plain reference into it would dangle.
        if (result) report.CopyFrom(parseJsonText(*result)[0], report.GetAllocator());
        // A default document is null, and HasMember may be asked only of an object; the empty
        // object lets the caller check for "SpinData" and fail in good order.
        if (!result) report.SetObject();
        return report;
    }

    // The outcome may be a list parted by commas, played one a spin; a second call adds to the
    // queue.
    void force(const std::string& outcome, const std::string& account) {
        ASSERT_EQ(get(base() + "/dev/slot/force?outcome=" + outcome + "&account=" + account).status, 200);
    }

    int64_t m_pool = 0;
};

TEST_F(GameHubTest, ForcedOutcomesSettleExactlyWhatTheResultShows) {
    struct Case {
        const char* outcome;
        size_t minimumLineWins;
        bool jackpot;
        bool bonus;
        int freeSpins;
        int64_t minimumPrize;
    };
    // Three lines of 100 make a stake of 300. "freespins" has to stay last: the spin after it
    // costs nothing, while the sum in the loop takes 300 off every time.
    const Case cases[] = {
        {"lose", 0, false, false, 0, 0},         {"lines", 1, false, false, 0, 600},
        {"bonus", 1, false, true, 0, 300},       {"bigwin", 1, false, false, 0, 50 * 100},
        {"superwin", 1, false, false, 0, 15000}, {"jackpot", 1, true, false, 0, 500000},
        {"freespins", 1, false, false, 10, 300},
    };
    const Player demo = player("demo1", "demo123");
    auto client = join(demo.cookie);
    // Read once and then carried from report to report, so an error in any settlement shows at
    // that very case.
    int64_t balance = balanceOf(demo.cookie);
    for (const auto& c : cases) {
        force(c.outcome, "demo1");
        const int64_t poolBefore = m_pool;
        const auto report = spin(*client, "1,2,5");
        ASSERT_TRUE(report.HasMember("SpinData")) << c.outcome;
        const auto& data = report["SpinData"];
        const int64_t prize = data["TotalPrizeValue"].GetInt64();
        // The forced line win, for example, takes 300 and pays at least 600, so the balance rises
        // by 300 or more.
        EXPECT_EQ(data["Balance"].GetInt64(), balance - 300 + prize) << c.outcome;
        EXPECT_EQ(balanceOf(demo.cookie), data["Balance"].GetInt64()) << c.outcome << ": the store agrees";
        EXPECT_GE(data["PrizesData"].Size(), c.minimumLineWins) << c.outcome;
        EXPECT_GE(prize, c.minimumPrize) << c.outcome;
        // The minimum alone would let a losing spin pay something; zero has to be exact.
        if (c.minimumPrize == 0) {
            EXPECT_EQ(prize, 0) << c.outcome;
        }
        EXPECT_EQ(data["IsJackpot"].GetBool(), c.jackpot) << c.outcome;
        EXPECT_EQ(report["BonusGame"]["StartBonus"].GetInt() > 0, c.bonus) << c.outcome;
        EXPECT_EQ(data["TotalFreeSpin"].GetInt(), c.freeSpins) << c.outcome;
        EXPECT_EQ(report["TotalLine"].GetInt(), 3) << c.outcome;
        // Of the 300 staked at least 3 go into the pool before it is paid: a pool of 510000 pays
        // 510003 or more.
        if (c.jackpot) {
            // The pool after the stake's share went to the winner, and the house seeded it again.
            EXPECT_GE(prize, poolBefore + 3) << c.outcome;
            EXPECT_EQ(data["Jackpot"].GetInt64(), 500000) << c.outcome;
        }
        if (c.bonus) {
            const int multiplier = report["BonusGame"]["StartBonus"].GetInt();
            // A start value of 1 makes a prize of 1500, a value of 2 makes 3000.
            EXPECT_EQ(report["BonusGame"]["PrizeValue"].GetInt64(), multiplier * 5 * 100 * 3);
            EXPECT_EQ(outcomeOf(client->call("FinishBonusGame", "")), "1");
            const auto finished = client->clientCall("resultSpinBonus");
            ASSERT_TRUE(finished);
            // The balance is the same as after the spin: the bonus was paid with it, and finishing
            // the bonus game moves no money.
            EXPECT_EQ(parseJsonText(*finished)[0]["SpinData"]["Balance"].GetInt64(),
                      data["Balance"].GetInt64());
            EXPECT_EQ(outcomeOf(client->call("FinishBonusGame", "")), "-10004") << "a bonus ends once";
        }
        if (c.freeSpins > 0) {
            EXPECT_STREQ(data["Lines"].GetString(), "1,2,5");
        }
        // The next case starts from what the server reported, which was compared with the store
        // above.
        balance = data["Balance"].GetInt64();
        m_pool = data["Jackpot"].GetInt64();
    }
    // The series plays its own lines for nothing, whatever the client selects now.
    const auto free = spin(*client, "7");
    EXPECT_EQ(free["TotalLine"].GetInt(), 3);
    EXPECT_EQ(free["SpinData"]["Balance"].GetInt64(),
              balance + free["SpinData"]["TotalPrizeValue"].GetInt64());
    // One of the ten is used up, which leaves 9, or more if this spin won further ones.
    EXPECT_GE(free["SpinData"]["TotalFreeSpin"].GetInt(), 9);
    const auto history = parseJsonText(get(base() + "/api/Slot/History", true).body);
    // Seven forced spins and the free one. The newest comes first: index 0 is the free spin, 1 the
    // spin that won the series and 2 the jackpot.
    EXPECT_EQ(history["Total"].GetInt(), 8);
    EXPECT_STREQ(history["Results"][2]["Description"].GetString(), "Jackpot");
    expectConserved("after the forced spins");
}

TEST_F(GameHubTest, QueuedOutcomesPlayOneASpinInOrderOwnFirstThenAnyones) {
    const std::string forceUrl = base() + "/dev/slot/force?outcome=";
    // A list with an unknown name, or with an empty one after the last comma, is refused as a
    // whole, though its first name is good.
    EXPECT_EQ(get(forceUrl + "lines,nothing&account=demo1").status, 400);
    EXPECT_EQ(get(forceUrl + "lines,&account=demo1").status, 400);
    force("lose,jackpot", "demo1");
    force("lines", "demo1");                                // after the two before
    ASSERT_EQ(get(forceUrl + "bigwin,lines").status, 200);  // anyone's
    auto client = join(player("demo1", "demo123").cookie);
    // The account's own three outcomes go first, then the first of those queued without an
    // account; the second is left for the try spin.
    struct Expected {
        const char* outcome;
        int64_t prize;  // -1: the jackpot's pool
    };
    // None of the refused lists above queued anything: the first spin is the first "lose".
    const Expected expected[] = {{"lose", 0}, {"jackpot", -1}, {"lines", 6 * 100}, {"bigwin", 50 * 100}};
    for (const auto& e : expected) {
        const auto report = spin(*client, "1,2,5");
        ASSERT_TRUE(report.HasMember("SpinData")) << e.outcome;
        // The -1 serves twice: it marks the row that must be a jackpot and leaves out the exact
        // prize, which depends on the pool.
        EXPECT_EQ(report["SpinData"]["IsJackpot"].GetBool(), e.prize < 0) << e.outcome;
        if (e.prize >= 0) {
            EXPECT_EQ(report["SpinData"]["TotalPrizeValue"].GetInt64(), e.prize) << e.outcome;
        }
    }
    // A try spin has no account: the last of anyone's is its, on all 20 lines of 10 000, where the
    // three bells pay on lines 1, 12 and 17.
    const Reply joined = get(base() + "/api/Statistic/JoinTryPlay");
    ASSERT_TRUE(joined.ok);
    const Reply tried = post(base() + "/api/Statistic/TryPlaySpin", joined.body);
    ASSERT_TRUE(tried.ok) << tried.status << " " << tried.body;
    const auto trySpin = parseJsonText(tried.body);
    EXPECT_EQ(trySpin["SpinData"]["TotalPrizeValue"].GetInt64(), 3 * 6 * 10000);
    // Twenty lines cost 200000 and the win pays 180000, so the starting 10000000 come to 9980000.
    EXPECT_EQ(trySpin["SpinData"]["Balance"].GetInt64(), 10000000 - 200000 + 3 * 6 * 10000);
}

TEST_F(GameHubTest, BadInvocationsAreAnsweredAndTheConnectionLivesOn) {
    struct Case {
        const char* what;
        std::string frame;  // sent as it is; "I" is the case's number
        std::string expected;
    };
    // The rows share one connection and depend on their order: a spin is refused with -10004 until
    // "join room 1", and bad lines with -10002 after it. The "I" of each frame must equal the
    // row's index, because the loop looks for the reply under that number; a row put in between
    // means renumbering those after it.
    const std::vector<Case> cases = {
        {"spin before joining", R"({"H":"gameHub","M":"Spin","A":["1,2,5"],"I":"0"})", "-10004"},
        {"room 4", R"({"H":"gameHub","M":"PlayGame","A":[0,4],"I":"1"})", "-10004"},
        {"room as text", R"({"H":"gameHub","M":"PlayGame","A":[0,"1"],"I":"2"})", "-10004"},
        {"join room 1", R"({"H":"gameHub","M":"PlayGame","A":[0,1],"I":"3"})", "1"},
        {"line 0", R"({"H":"gameHub","M":"Spin","A":["0,1"],"I":"4"})", "-10002"},
        {"line 21", R"({"H":"gameHub","M":"Spin","A":["21"],"I":"5"})", "-10002"},
        {"a line twice", R"({"H":"gameHub","M":"Spin","A":["1,1"],"I":"6"})", "-10002"},
        {"no lines", R"({"H":"gameHub","M":"Spin","A":[""],"I":"7"})", "-10002"},
        {"a blank", R"({"H":"gameHub","M":"Spin","A":["1, 2"],"I":"8"})", "-10002"},
        {"lines as a number", R"({"H":"gameHub","M":"Spin","A":[5],"I":"9"})", "-10002"},
        {"two arguments", R"({"H":"gameHub","M":"Spin","A":["1","2"],"I":"10"})", "-10002"},
        {"unknown method", R"({"H":"gameHub","M":"Cheat","A":[],"I":"11"})", "E:Không có phương thức này."},
        {"another hub", R"({"H":"chatHub","M":"PingPong","A":[],"I":"12"})", "E:Không có hub này."},
        {"no arguments", R"({"H":"gameHub","M":"PingPong","I":"13"})", "E:Lời gọi không hợp lệ."},
        {"arguments not a list", R"({"H":"gameHub","M":"PingPong","A":{},"I":"14"})",
         "E:Lời gọi không hợp lệ."},
        {"not JSON", "{\"H\":\"gameHub\",\"I\":\"15\"", kNoAnswer},
        {"a list", R"([{"I":"16"}])", kNoAnswer},
        {"a number", "17", kNoAnswer},
        {"still alive", R"({"H":"gameHub","M":"PingPong","A":[],"I":"18"})", "1"},
    };
    const Player demo = player("demo2", "demo123");
    const int64_t before = balanceOf(demo.cookie);
    // Room 0, because the table does the joining itself.
    auto client = join(demo.cookie, 0);
    for (size_t i = 0; i < cases.size(); ++i) {
        client->sendRaw(cases[i].frame);
        // Silence can be shown only by waiting, so those rows get 200 ms; the others return as
        // soon as the reply is there and may take up to 5 seconds.
        const auto wait =
            cases[i].expected == kNoAnswer ? std::chrono::milliseconds(200) : std::chrono::seconds(5);
        EXPECT_EQ(outcomeOf(client->reply(std::to_string(i), wait)), cases[i].expected) << cases[i].what;
    }
    EXPECT_FALSE(client->closed());
    EXPECT_EQ(balanceOf(demo.cookie), before) << "no refused spin costs anything";
}

TEST_F(GameHubTest, FramesTheWebSocketRefusesEndOnlyThatConnection) {
    struct Case {
        const char* what;
        std::string frame;
    };
    // The bytes FF and FE occur nowhere in UTF-8, so the second frame is no valid text message,
    // however well its JSON is formed.
    const Case cases[] = {
        {"over the size limit",
         "{\"H\":\"gameHub\",\"M\":\"Spin\",\"A\":[\"" + std::string(70 * 1024, '1') + "\"]}"},
        {"text that is not UTF-8", "{\"H\":\"gameHub\",\"M\":\"Spin\",\"A\":[\"\xff\xfe\"],\"I\":\"0\"}"},
    };
    for (const auto& c : cases) {
        auto client = join(player("demo1", "demo123").cookie);
        client->sendRaw(c.frame);
        EXPECT_TRUE(client->waitClosed()) << c.what;
        // The refused frame cost the first connection its life, so a new login and a new
        // connection show that the server itself goes on.
        auto next = join(player("demo1", "demo123").cookie);
        EXPECT_EQ(outcomeOf(next->call("PingPong", "")), "1") << c.what;
    }
}

TEST_F(GameHubTest, ABalanceBelowTheStakeIsRefusedUntilCredited) {
    // The 10 000 room: six lines cost more than the welcome gift of 50 000.
    const Player fresh = registered("nguoimoi");
    auto client = join(fresh.cookie, 3);
    force("lines", "nguoimoi");
    // Six lines cost 60000 against 50000. The forced win is already queued here and must not be
    // used up by a refusal.
    EXPECT_EQ(outcomeOf(client->call("Spin", "\"1,2,3,4,5,6\"")), "-10001");
    ASSERT_EQ(get(base() + "/dev/credit?account=nguoimoi&amount=15000").status, 200);
    EXPECT_EQ(outcomeOf(client->call("Spin", "\"1,2,3,4,5,6,7\"")), "-10001")
        << "70 000 needed, 65 000 there";
    const auto report = spin(*client, "1");
    // The 65000 less one line of 10000 leave 55000, and the forced win of six times the line
    // brings them to 115000.
    EXPECT_EQ(report["SpinData"]["Balance"].GetInt64(), 55000 + 6 * 10000)
        << "the refused spins left the forced line win to the one played";
    expectConserved("after the credit");
}

TEST_F(GameHubTest, ConnectionsStartOnlyAfterStartAndEndWithAbort) {
    const Player demo = player("demo1", "demo123");
    HubWireClient client;
    // The last argument leaves out the start request, so the socket is open while the hub does not
    // serve it yet.
    ASSERT_TRUE(client.connect(mainPort(), "/signalr", "gameHub", demo.cookie, false)) << client.error();
    EXPECT_EQ(outcomeOf(client.call("PingPong", "")), "E:Kết nối chưa bắt đầu.");
    const std::string query = "?transport=webSockets&clientProtocol=1.5&connectionToken=" +
                              percentEncode(client.connectionToken()) +
                              "&connectionData=" + percentEncode("[{\"name\":\"gameHub\"}]");
    // A bad token is refused at the start, while an abort with an unknown one is answered 200 and
    // must leave this connection open.
    EXPECT_EQ(HubWireClient::get(mainPort(), "/signalr/start?connectionToken=bad", demo.cookie).status, 401);
    const auto started = HubWireClient::get(mainPort(), "/signalr/start" + query, demo.cookie);
    EXPECT_EQ(started.status, 200);
    EXPECT_EQ(started.body, "{\"Response\":\"started\"}");
    EXPECT_EQ(outcomeOf(client.call("PingPong", "")), "1");
    EXPECT_EQ(HubWireClient::get(mainPort(), "/signalr/abort?connectionToken=unknown", demo.cookie).status,
              200);
    EXPECT_FALSE(client.closed());
    EXPECT_EQ(HubWireClient::get(mainPort(), "/signalr/abort" + query, demo.cookie).status, 200);
    // The abort is answered over HTTP on its own, so the end of the socket has to be waited for.
    EXPECT_TRUE(client.waitClosed());
}

TEST_F(GameHubTest, ASecondDeviceOfTheAccountEndsTheFirstWithTheMessage) {
    const Player first = player("demo1", "demo123");
    auto older = join(first.cookie);
    auto other = join(player("demo2", "demo123").cookie);
    HubWireClient chat;
    ASSERT_TRUE(chat.connect(mainPort(), "/chat", "chatHub", first.cookie)) << chat.error();
    // A fresh login of the same account, so the two connections hold sessions of their own;
    // joining is what pushes the older one out.
    auto newer = join(player("demo1", "demo123").cookie);
    // The message has to arrive before the close, or the player would be cut off without a reason.
    const auto message = older->clientCall("message");
    ASSERT_TRUE(message);
    EXPECT_EQ(*message, "[\"Tài khoản của bạn đã đăng nhập trên thiết bị khác.\"]");
    EXPECT_TRUE(older->waitClosed());
    EXPECT_EQ(outcomeOf(newer->call("PingPong", "")), "1");
    EXPECT_EQ(outcomeOf(other->call("PingPong", "")), "1") << "another account stays";
    EXPECT_EQ(outcomeOf(chat.call("PingPong", "")), "1") << "the chat hub counts its own connections";
}

TEST_F(GameHubTest, HandshakesWithoutTheRightTokenOrCookieAreRefused) {
    const Player demo1 = player("demo1", "demo123");
    const Player demo2 = player("demo2", "demo123");
    const std::string data = percentEncode("[{\"name\":\"gameHub\"}]");
    struct Negotiation {
        const char* what;
        std::string cookie;
        std::string connectionData;
        int status;
    };
    // A missing or unknown session gives 401, a hub the server does not have gives 400 even with a
    // good cookie.
    const Negotiation negotiations[] = {
        {"no cookie", "", data, 401},
        {"forged cookie", "VSID=0123456789abcdef", data, 401},
        {"empty cookie value", "VSID=", data, 401},
        {"unknown hub", demo1.cookie, percentEncode("[{\"name\":\"adminHub\"}]"), 400},
        {"right", demo1.cookie, data, 200},
    };
    for (const auto& n : negotiations)
        EXPECT_EQ(HubWireClient::get(
                      mainPort(), "/signalr/negotiate?clientProtocol=1.5&connectionData=" + n.connectionData,
                      n.cookie)
                      .status,
                  n.status)
            << n.what;

    const auto negotiated = parseJsonText(
        HubWireClient::get(mainPort(), "/signalr/negotiate?clientProtocol=1.5&connectionData=" + data,
                           demo1.cookie)
            .body);
    // Encoded once here, since the token goes into a query; target puts its parts in as they are.
    const std::string token = percentEncode(negotiated["ConnectionToken"].GetString());
    auto target = [&](const std::string& transport, const std::string& tokenText, const std::string& hubs) {
        return "/signalr/connect?transport=" + transport +
               "&clientProtocol=1.5&connectionToken=" + tokenText + "&connectionData=" + hubs;
    };
    struct Handshake {
        const char* what;
        std::string target;
        std::string cookie;
        int status;
    };
    // A wrong token or cookie gives 401, a wrong transport or hub list 400. The right handshake
    // comes last with the same token, which shows that the refused attempts did not use it up.
    const Handshake handshakes[] = {
        {"made-up token", target("webSockets", "bm90LWEtdG9rZW4=", data), demo1.cookie, 401},
        {"token without its last character", target("webSockets", token.substr(0, token.size() - 1), data),
         demo1.cookie, 401},
        {"no cookie", target("webSockets", token, data), "", 401},
        {"another account's cookie", target("webSockets", token, data), demo2.cookie, 401},
        {"long polling", target("longPolling", token, data), demo1.cookie, 400},
        {"two hubs",
         target("webSockets", token, percentEncode("[{\"name\":\"gameHub\"},{\"name\":\"gameHub\"}]")),
         demo1.cookie, 400},
        {"right", target("webSockets", token, data), demo1.cookie, 101},
    };
    for (const auto& h : handshakes)
        EXPECT_EQ(HubWireClient::upgradeStatus(mainPort(), h.target, h.cookie), h.status) << h.what;
    EXPECT_EQ(HubWireClient::get(mainPort(), target("webSockets", token, data), demo1.cookie).status, 400)
        << "connect without the upgrade";
}

TEST_F(GameHubTest, AClientThatVanishesMidSpinNeitherLosesNorMakesMoney) {
    const Player demo = player("richie", "richie99");
    const int64_t before = balanceOf(demo.cookie);
    const std::string lines = "\"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20\"";
    int whole = 0;
    // Even rounds are cut off and odd ones play, twelve of each. The room goes 1, 2, 3 and round
    // again, and as three is odd both kinds come to every room.
    for (int round = 0; round < 24; ++round) {
        auto client = join(player("richie", "richie99").cookie, 1 + round % 3);
        // Some are cut off inside the spin's frame; the others go while the server settles it.
        if (round % 2 == 0) {
            // Spaces after the JSON are legal and only lengthen the frame, so it would be a proper
            // spin if it came whole.
            client->sendHalfFrame("{\"H\":\"gameHub\",\"M\":\"Spin\",\"A\":[" + lines + "],\"I\":\"9\"}" +
                                  std::string(100, ' '));
        } else {
            client->invoke("Spin", lines);
            ++whole;
            // The pauses differ so that the drop meets the spin at different moments: rounds 1, 3,
            // 5, 7 and 9 wait 200, 600, 0, 400 and 800 microseconds.
            std::this_thread::sleep_for(std::chrono::microseconds(200 * (round % 5)));
        }
        client->drop();
    }
    // Every spin the store recorded moved exactly its stake and prize; no other spin moved anything.
    useCookie(demo.cookie);
    const auto history = parseJsonText(get(base() + "/api/Slot/History", true).body);
    // Not an equality: a whole spin may also be lost when the connection goes before the server
    // has read it.
    EXPECT_LE(history["Total"].GetInt(), whole) << "a spin cut off mid-frame is never played";
    // Twenty lines of 100 with a prize of 600 change the sum by 600 - 2000 = -1400. The sum needs
    // every record in this one answer, at most twelve of them.
    int64_t expected = before;
    for (const auto& record : history["Results"].GetArray())
        expected += record["TotalPrizeValue"].GetInt64() - record["TotalBetValue"].GetInt64();
    EXPECT_EQ(balanceOf(demo.cookie), expected) << history["Total"].GetInt() << " spins recorded";
    expectConserved("after the vanished clients");
    auto last = join(player("richie", "richie99").cookie);
    EXPECT_EQ(spin(*last, "1")["TotalLine"].GetInt(), 1) << "the server serves on";
}

}  // namespace
