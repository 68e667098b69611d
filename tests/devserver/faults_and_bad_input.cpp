/*
 * Breaks the server on purpose and feeds it bad requests, then checks that the damage stays where
 * it was put. setFault switches one service's behaviour through /dev/fault, and the first two
 * tests look both at that service and at its neighbours. The other tests send malformed bodies, an
 * oversized header and wrong cookies, and compare the status of each answer. Good requests stand
 * among or after the bad ones, because a server that refused everything would otherwise pass as
 * well.
 */
#include <chrono>
#include <string>

#include "DevServerFixture.h"
#include "HubWireClient.h"

namespace {

class FaultsAndBadInput : public DevServerFixture {
protected:
    // A fault holds until another mode is set for the same service, so a test can change it step
    // by step; "none" ends it. The assertion leaves only this helper when it fails, not the test
    // that called it.
    void setFault(const std::string& service, const std::string& mode, int ms = 0) {
        ASSERT_EQ(
            get(base() + "/dev/fault?service=" + service + "&mode=" + mode + "&ms=" + std::to_string(ms))
                .status,
            200);
    }
};

// Every row sets its mode over the one before, and "none" comes last to show that the portal
// recovers without a restart.
TEST_F(FaultsAndBadInput, EachFaultModeReachesTheHttpHelperAsAsked) {
    struct Case {
        const char* mode;
        bool ok;  // the helper's success: an answer with a 2xx status
        long status;
        const char* bodyStart;
        int minimumMs;
    };
    // The body is compared by its start only, so the empty text of "down" matches whatever body
    // the helper gives. "garbage" still counts as a success, since the helper goes by the status
    // and not by what the body holds.
    const Case cases[] = {
        {"down", false, 0, "", 0},
        {"slow", true, 200, "|", 400},
        {"garbage", true, 200, "\x01<html>", 0},
        {"500", false, 500, "Lỗi máy chủ.", 0},
        {"none", true, 200, "|", 0},
    };
    for (const auto& c : cases) {
        // The 400 ms go along with every mode, but only "slow" is held to them, and only as a
        // lower bound: a loaded machine may take longer.
        setFault("portal", c.mode, 400);
        const auto started = std::chrono::steady_clock::now();
        const Reply reply = get(base() + "/api/Jackpot/GetAll");
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started)
                .count();
        EXPECT_EQ(reply.ok, c.ok) << c.mode;
        EXPECT_EQ(reply.status, c.status) << c.mode;
        // rfind from position 0 can match only at the very start, which makes it a test for a
        // prefix.
        EXPECT_EQ(reply.body.rfind(c.bodyStart, 0), 0u) << c.mode << ": " << reply.body;
        EXPECT_GE(ms, c.minimumMs) << c.mode;
        // The other services and the development endpoints answer whatever the portal does.
        EXPECT_EQ(get(configUrl()).status, 200) << c.mode;
        EXPECT_EQ(get(base() + "/api/Statistic/JoinTryPlay").status, 200) << c.mode;
        EXPECT_EQ(get(base() + "/dev/totals").status, 200) << c.mode;
    }
}

TEST_F(FaultsAndBadInput, ServicesFailApartFromEachOther) {
    const Player demo = player("demo1", "demo123");
    setFault("config-primary", "down");
    EXPECT_FALSE(get(configUrl(true)).ok);
    EXPECT_TRUE(get(configUrl(false)).ok) << "the secondary host stands in";
    setFault("statistics", "500");
    EXPECT_EQ(get(base() + "/api/Statistic/JoinTryPlay").status, 500);
    EXPECT_EQ(get(base() + "/api/Jackpot/GetAll").status, 200);
    setFault("hub", "500");
    // The negotiate request is sent by hand because connect tells only success or failure, while
    // here the status itself matters.
    const std::string negotiate =
        "/signalr/negotiate?clientProtocol=1.5&connectionData=" + percentEncode("[{\"name\":\"gameHub\"}]");
    EXPECT_EQ(HubWireClient::get(mainPort(), negotiate, demo.cookie).status, 500);
    HubWireClient chat;
    // The same cookie opens the chat hub while the game hub answers 500: the "hub" fault does not
    // reach "/chat".
    EXPECT_TRUE(chat.connect(mainPort(), "/chat", "chatHub", demo.cookie)) << chat.error();
    setFault("hub", "none");
    HubWireClient game;
    // Clearing the fault must let the same session in again, before "down" shows that a connection
    // can also fail outright.
    EXPECT_TRUE(game.connect(mainPort(), "/signalr", "gameHub", demo.cookie)) << game.error();
    setFault("hub", "down");
    HubWireClient refused;
    EXPECT_FALSE(refused.connect(mainPort(), "/signalr", "gameHub", demo.cookie));
    // Both an unknown service and an unknown mode are refused, so a misspelt fault cannot pass for
    // one that was set.
    EXPECT_EQ(get(base() + "/dev/fault?service=everything&mode=down").status, 400);
    EXPECT_EQ(get(base() + "/dev/fault?service=portal&mode=sometimes").status, 400);
}

TEST_F(FaultsAndBadInput, MalformedOversizedAndMistypedBodiesAreRefusedWithoutHarm) {
    // Some of the registrations below carry this solved captcha, so that a wrong code is not what
    // gets them refused.
    const std::string verify = newCaptcha();
    const std::string code = captchaCode(verify);
    struct Case {
        const char* what;
        const char* path;
        std::string body;
        long status;
    };
    // 60000 bytes stay under the size that draws 413, as 65 * 1024 + 1 does in the table, so the
    // 400 has to come from reading the nesting.
    const std::string nested(60000, '[');
    const Case cases[] = {
        {"register: not JSON", "/api/Account/QuickRegister", "{\"username\":", 400},
        {"register: a list", "/api/Account/QuickRegister", "[1,2]", 400},
        {"register: name as a number", "/api/Account/QuickRegister",
         "{\"username\":5,\"password\":\"matkhau9\",\"verify\":\"" + verify + "\",\"captcha\":\"" + code +
             "\",\"Email\":\"\",\"PlatformID\":\"1\",\"MerchantID\":\"1\",\"ServiceID\":028708}",
         400},
        {"register: SQL in the name", "/api/Account/QuickRegister",
         "{\"username\":\"x'; DROP TABLE accounts; --\",\"password\":\"matkhau9\",\"verify\":\"" + verify +
             "\",\"captcha\":\"" + code +
             "\",\"Email\":\"\",\"PlatformID\":\"1\",\"MerchantID\":\"1\",\"ServiceID\":1}",
         400},
        {"register: huge", "/api/Account/QuickRegister",
         "{\"username\":\"" + std::string(80 * 1024, 'a') + "\"}", 413},
        {"login: nested without end", "/api/Account/Login", nested, 400},
        {"login: NUL inside", "/api/Account/Login", std::string("{\"au\":\"a\0b\",\"mc\":1}", 18), 400},
        {"reset: type as text", "/portal/api/Account/ResetPassword",
         "{\"AccountName\":\"demo1\",\"Email\":\"demo1@example.vn\",\"Token\":\"t\",\"Captcha\":\"1\","
         "\"Type\":\"2\"}",
         400},
        {"reset: null", "/portal/api/Account/ResetPassword", "null", 400},
        {"try play: huge", "/api/Statistic/TryPlaySpin", std::string(65 * 1024 + 1, ' '), 413},
        {"try play: nested", "/api/Statistic/TryPlaySpin", nested, 400},
    };
    for (const auto& c : cases)
        EXPECT_EQ(post(base() + c.path, c.body).status, c.status) << c.what;
    // After all of it the server registers, logs in and keeps its books.
    const Player fresh = registered("sauCung");
    // A new registration with a captcha of its own shows that the refused ones left the account
    // store working.
    EXPECT_GT(fresh.id, 0);
    EXPECT_TRUE(login("demo1", "demo123").ok) << "the accounts table is whole";
    // The cookie alone is over 20 KB; 431 is HTTP's status for request header fields that are too
    // large.
    EXPECT_EQ(
        HubWireClient::get(mainPort(), "/api/Jackpot/GetAll", "VSID=" + std::string(20 * 1024, 'x')).status,
        431)
        << "a header over the limit is refused";
    EXPECT_EQ(get(base() + "/api/Jackpot/GetAll").status, 200) << "and only that connection";
    expectConserved("after the bad requests");
}

TEST_F(FaultsAndBadInput, CookiesThatNameNoSessionAreRefusedEverywhere) {
    const Player demo = player("demo1", "demo123");
    struct Case {
        const char* what;
        std::string cookie;
        int status;
    };
    // A player's cookie is a whole name=value pair, so it can be set among others as it is, and
    // cutting two characters off leaves the name with a shortened session. The two good rows at
    // the end show that the endpoint does let a right cookie in.
    const Case cases[] = {
        {"forged", "VSID=forged", 401},
        {"empty value", "VSID=", 401},
        {"another cookie only", "other=1", 401},
        {"the session cut short", demo.cookie.substr(0, demo.cookie.size() - 2), 401},
        {"the session among others", "a=1; " + demo.cookie + "; b=2", 200},
        {"the session", demo.cookie, 200},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HubWireClient::get(mainPort(), "/api/Account/GetAccountInfo", c.cookie).status, c.status)
            << c.what;
}

}  // namespace
