/*
 * Exercises the development server's portal over HTTP the way a game client would: configuration,
 * login and sessions, registration, gift codes and avatars. Most tests send a request through the
 * fixture and check status, headers and JSON. The session lives in the global g_strCookie, which
 * requests made with a session send along, so a login must come before the routes that need one.
 * Two tests bring in outside programs, Node hub clients and curl, to check the server against
 * clients other than the project's own.
 */
#include <rapidjson/document.h>

#include <cstdio>
#include <string>

#include "DevServerFixture.h"
#include "engine/render/TextureCache.h"
#include "net/Encoding.h"
#include "rules/CredentialToken.h"
#include "support/NodePeer.h"

namespace {

rapidjson::Document parse(const std::string& text) {
    return parseJsonText(text);
}

using DevServerPortal = DevServerFixture;

// Both hosts must give the same answers, and the addresses inside them must point back to this
// server.
TEST_F(DevServerPortal, BothConfigurationHostsServeEveryKeyTheClientReads) {
    for (bool primary : {true, false}) {
        const Reply reply = get(configUrl(primary));
        ASSERT_TRUE(reply.ok) << reply.status;
        const auto config = parse(reply.body);
        ASSERT_TRUE(config.IsObject());
        for (const char* key :
             {"portal", "captcha", "jackPot", "accInfo", "updateFullName", "loginFB", "news", "fp", "fbEvent",
              "notify", "lm", "register", "changePass", "history", "jackpotHis", "top", "giftCode", "topup"})
            EXPECT_TRUE(config.HasMember(key) && config[key].IsString()) << key;
        EXPECT_EQ(config["verInfo"]["android"]["1"]["ver"].GetInt(), 11);
        EXPECT_EQ(std::string(config["portal"].GetString()), base());
        EXPECT_EQ(std::string(config["signalr"]["url"].GetString()), base() + "/signalr/negotiate");
    }
    EXPECT_EQ(get(base() + "/api/GameConfig/getGameInfoNew?type=0&game=028708").status, 404);
}

// Each case posts a body directly and reads the raw reply, so the cookie is checked in the header
// text itself.
TEST_F(DevServerPortal, LoginAcceptsOnlyTheRightTokenAndSetsTheSessionCookie) {
    struct Case {
        const char* name;
        std::string body;
        long status;
    };
    // Padding of 100 KiB makes the request too large, which must be reported as 413 and not as a
    // bad login.
    const std::string huge(100 * 1024, ' ');
    const Case cases[] = {
        {"right, capitals in the name", loginBody("DEMO1", "demo123"), 200},
        {"lowest offset", loginBody("demo1", "demo123", 1), 200},
        {"wrong password", loginBody("demo1", "demo124"), 401},
        {"unknown account", loginBody("nobody", "demo123"), 401},
        {"au not a string", "{\"au\":5,\"mc\":1,\"pl\":1,\"pr\":028708}", 400},
        {"malformed JSON", "{\"au\":", 400},
        {"huge body", "{\"au\":\"" + huge + "\"}", 413},
    };
    for (const auto& c : cases) {
        const Reply reply = post(base() + "/api/Account/Login", c.body);
        EXPECT_EQ(reply.status, c.status) << c.name << ": " << reply.body;
        if (c.status == 200) {
            EXPECT_NE(reply.header.find("Set-Cookie: VSID="), std::string::npos) << c.name;
            const auto summary = parse(reply.body);
            // The reply gives the stored spelling, also when the name was typed as DEMO1.
            EXPECT_EQ(std::string(summary["UserName"].GetString()), "demo1");
            EXPECT_EQ(summary["TotalBit"].GetInt(), 5000000);
        } else if (c.status == 401) {
            // An unknown account and a wrong password get the same text, so the reply does not
            // reveal which names exist.
            EXPECT_EQ(reply.body, "Tên tài khoản hoặc mật khẩu không đúng.") << c.name;
        }
    }
}

// Goes from no cookie through a forged one to a real login, in that order, because each step
// changes the shared cookie.
TEST_F(DevServerPortal, SessionRoutesNeedAValidCookie) {
    EXPECT_EQ(get(base() + "/api/Account/GetAccountInfo", true).status, 401) << "no cookie yet";
    // The stored cookie begins with a space, so the forged one keeps that form.
    g_strCookie = " VSID=forged";
    EXPECT_EQ(get(base() + "/api/Account/GetAccountInfo", true).status, 401);
    EXPECT_EQ(get(base() + "/api/Jackpot/GetAll", true).status, 401) << "a carried cookie is always checked";
    ASSERT_TRUE(login("demo2", "demo123").ok);
    const Reply info = get(base() + "/api/Account/GetAccountInfo", true);
    ASSERT_TRUE(info.ok);
    EXPECT_EQ(std::string(parse(info.body)["UserFullname"].GetString()), "Người Chơi Hai");
}

// Registers one account, then tries a second with the same captcha.
TEST_F(DevServerPortal, RegistrationNeedsTheCaptchaOnceAndLogsIn) {
    const std::string verify = newCaptcha();
    const std::string code = captchaCode(verify);
    // Captures verify by reference, so both bodies name the same captcha. ServiceID has a leading
    // zero, which strict JSON forbids, yet the server has to accept it.
    auto body = [&](const std::string& name, const std::string& captcha) {
        return "{\"username\":\"" + name + "\",\"password\":\"matkhau9\",\"verify\":\"" + verify +
               "\",\"captcha\":\"" + captcha +
               "\",\"Email\":\"\",\"PlatformID\":\"1\",\"MerchantID\":\"1\",\"ServiceID\":028708}";
    };
    const Reply good = post(base() + "/api/Account/QuickRegister", body("NewPlayer", code));
    ASSERT_TRUE(good.ok) << good.body;
    EXPECT_NE(good.header.find("Set-Cookie: VSID="), std::string::npos);
    // Uses a new name, so the refusal cannot come from the name being taken.
    const Reply again = post(base() + "/api/Account/QuickRegister", body("Another1", code));
    EXPECT_EQ(again.status, 400) << "a captcha is single use";
    // Logs in with a lower-case spelling of the registered NewPlayer.
    EXPECT_TRUE(login("newplayer", "matkhau9").ok) << "the registered password logs in";
}

TEST_F(DevServerPortal, GiftCodeCreditsOncePerAccount) {
    ASSERT_TRUE(login("demo1", "demo123").ok);
    // Fetches a new captcha for each attempt. With a reused one the second attempt could fail for
    // the captcha and would say nothing about the code.
    auto redeem = [&] {
        const std::string verify = newCaptcha();
        return parse(get(base() + "/api/Account/GiftCode?giftcode=CHAOMUNG&captcha=" + captchaCode(verify) +
                             "&verifycaptcha=" + verify,
                         true)
                         .body)["ResponseStatus"]
            .GetInt();
    };
    // A success returns the amount credited, a repeat returns -1. The balance must show a single
    // credit: 5'000'000 + 10'000.
    EXPECT_EQ(redeem(), 10000);
    EXPECT_EQ(redeem(), -1);
    EXPECT_EQ(parse(get(base() + "/api/Account/GetAccountInfo", true).body)["TotalBit"].GetInt(), 5010000);
}

// Runs two different hub client libraries through joining and spinning, and compares the server's
// money totals around both runs.
TEST_F(DevServerPortal, PublishedHubClientsJoinAndSpinAndMoneyIsConserved) {
    const auto before = parse(get(base() + "/dev/totals").body);
    for (const char* client : {"node-signalr", "signalr-client"}) {
        // Drops the previous client's session, so each one starts from its own login.
        resetSessionState();
        ASSERT_TRUE(login("demo1", "demo123").ok);
        testsupport::NodePeer peer;
        // substr(1) removes the leading space of the stored cookie before it is passed as an
        // argument.
        ASSERT_TRUE(peer.start(testsupport::peerScript(VANTOR_SOURCE_DIR, "hub_clients.js"),
                               {client, base() + "/signalr", g_strCookie.substr(1)}))
            << peer.error();
        const auto end = peer.waitForLine("done", std::chrono::seconds(15));
        std::string lines;
        for (const auto& line : peer.lines())
            lines += line + "\n";
        ASSERT_TRUE(end) << client << ":\n" << lines;
        EXPECT_NE(lines.find("joinGame {\"SpinData\""), std::string::npos) << lines;
        EXPECT_NE(lines.find("resultSpin {\"SpinData\""), std::string::npos) << lines;
        EXPECT_EQ(lines.find("fail"), std::string::npos) << lines;
    }
    const auto after = parse(get(base() + "/dev/totals").body);
    // Spins may move money between players and pools but must not create or destroy it, so the sum
    // is the same whoever won.
    EXPECT_EQ(after["holdings"].GetInt64(), before["holdings"].GetInt64());
    EXPECT_EQ(after["holdings"].GetInt64(), after["broughtIn"].GetInt64());
    EXPECT_EQ(after["negativeWallets"].GetInt64(), 0);
}

TEST_F(DevServerPortal, CurlSeesTheConfigurationAndTheCookie) {
    // The command is fixed text and our own port number: nothing from outside reaches the shell.
    const std::string command =
        "curl -s -i -X POST --data-binary @- http://127.0.0.1:" + std::to_string(server->addresses().main) +
        "/api/Account/Login";
    // A pipe from popen goes one way. It is used here to feed the request body to curl's standard
    // input, so the reply goes to a file, named by process id to keep parallel runs apart.
    FILE* pipe =
        ::popen((command + " > /tmp/vantor-curl-" + std::to_string(::getpid()) + ".txt").c_str(), "w");
    ASSERT_NE(pipe, nullptr);
    const std::string body = loginBody("richie", "richie99");
    std::fwrite(body.data(), 1, body.size(), pipe);
    // Closing the pipe ends the body and waits for curl to exit, so the file is complete only
    // after this.
    ASSERT_EQ(::pclose(pipe), 0);
    FILE* result = std::fopen(("/tmp/vantor-curl-" + std::to_string(::getpid()) + ".txt").c_str(), "r");
    ASSERT_NE(result, nullptr);
    std::string text(4096, '\0');
    // Trims the buffer to the bytes actually read, at most 4096. The checks need only the start of
    // the reply, where -i puts the headers.
    text.resize(std::fread(text.data(), 1, text.size(), result));
    std::fclose(result);
    std::remove(("/tmp/vantor-curl-" + std::to_string(::getpid()) + ".txt").c_str());
    // Searching backwards from position 0 can match only at the start, so the reply must begin
    // with this status.
    EXPECT_EQ(text.rfind("HTTP/1.1 200", 0), 0u) << text;
    EXPECT_NE(text.find("Set-Cookie: VSID="), std::string::npos);
}

}  // namespace

namespace {

using DevServerAvatar = DevServerFixture;

// Decodes the picture through the engine's own texture cache, so a file with the right content
// type that the client could not show would fail.
TEST_F(DevServerAvatar, EachFacebookIdGetsAProfilePictureTheClientCanShow) {
    const Reply first = get(base() + "/facebook/avatar?id=100000000000001");
    ASSERT_EQ(first.status, 200);
    EXPECT_NE(first.header.find("image/png"), std::string::npos);
    auto texture = engine::TextureCache::instance().addImageBytes("test/avatar", first.body);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->getPixelsWide(), 100);
    EXPECT_EQ(texture->getPixelsHigh(), 100);
    // The cache is shared by the whole process, so the test removes its entry again.
    engine::TextureCache::instance().removeTexture("test/avatar");

    // Another id must give different image bytes, and a request without an id is refused.
    EXPECT_NE(get(base() + "/facebook/avatar?id=100000000000002").body, first.body);
    EXPECT_EQ(get(base() + "/facebook/avatar").status, 400);
}

}  // namespace
