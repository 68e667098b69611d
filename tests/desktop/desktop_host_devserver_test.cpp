// The desktop host's answers checked against an in-process vantor-devserver: what it hands the game
// must be what the server accepts.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/BuildSettings.h"
#include "desktop/DesktopHost.h"
#include "engine/base/Log.h"
#include "engine/base/MainQueue.h"
#include "engine/host/Bridge.h"
#include "engine/network/HttpClient.h"
#include "tests/devserver/DevServerFixture.h"

namespace {

using engine::BridgeValues;

// Runs a DesktopHost against the settings the in-process server writes for its clients. The
// bridge, the log sink and the main queue are shared by the whole process, so what a test
// registers there has to be taken back before the next one starts.
class DesktopHostDevServerTest : public DevServerFixture {
protected:
    void SetUp() override {
        DevServerFixture::SetUp();
        // Put in after the base set-up, so lines logged while that runs are not collected.
        m_previousSink = engine::setLogSink([this](const std::string& line) { logged.push_back(line); });
    }
    void TearDown() override {
        // The callbacks refer to locals of the test that has just ended, and the sink to this
        // fixture, so both go before the base class shuts down.
        engine::Bridge::instance().removeAllCallbacks();
        engine::setLogSink(std::move(m_previousSink));
        DevServerFixture::TearDown();
    }

    BuildSettings clientSettings() {
        BuildSettings settings;
        std::string error;
        EXPECT_TRUE(parseBuildSettings(server->clientSettings(), settings, error)) << error;
        return settings;
    }

    // The values "onIAPPayment" was called with, once the purchase ends; none after 20 s.
    std::optional<BridgeValues> purchase(const BuildSettings& settings, const std::string& userName) {
        // This host lives through the whole wait, unlike the one in the SMS test.
        DesktopHost host(settings);
        std::optional<BridgeValues> answer;
        engine::Bridge::instance().addCallback("IAPSelector", "onIAPPayment",
                                               [&](const BridgeValues& values) { answer = values; });
        // Message, key and callback names are plain strings, so they keep their odd spelling: a
        // corrected "paymenIAP" would be a different message.
        host.send("paymenIAP", {{"accountId", "1"}, {"userName", userName}});
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // A test has no frame loop, so the wait drains the main queue itself. The steady clock
        // keeps the deadline right when the system time is changed.
        while (!answer && std::chrono::steady_clock::now() < deadline) {
            engine::MainQueue::instance().drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return answer;
    }

    std::vector<std::string> logged;

private:
    engine::LogSink m_previousSink;
};

TEST_F(DesktopHostDevServerTest, TheWrittenClientSettingsCarryAFacebookIdentityTheServerLogsIn) {
    const BuildSettings settings = clientSettings();
    EXPECT_EQ(settings.devServerHost, base());
    ASSERT_EQ(settings.facebookTestId, "100000000000001");
    EXPECT_EQ(settings.facebookTestName, "Bạn Facebook");
    EXPECT_EQ(settings.facebookTestAvatarUrl, base() + "/facebook/avatar?id=100000000000001");
    // Fetching the picture shows that the server answers at this address, beyond the address
    // having the right form.
    EXPECT_EQ(get(settings.facebookTestAvatarUrl).status, 200);

    DesktopHost host(settings);
    BridgeValues answer;
    engine::Bridge::instance().addCallback("CShowBalanceSelectors", "onLoginFacebook",
                                           [&](const BridgeValues& values) { answer = values; });
    host.send("loginFacebook", {{"call", "onLoginFacebook"}});
    // One drain is enough: the answer to a login is queued by the message itself and waits for no
    // network reply.
    engine::MainQueue::instance().drain();
    // The home screen's own request with the answer's values.
    const Reply reply = get(base() + "/api/Account/LoginFacebook?_accesstoken=" +
                            percentEncode(engine::valueOf(answer, "accessToken").text()) +
                            "&_fbId=" + percentEncode(engine::valueOf(answer, "accountId").text()) +
                            "&fbName=&serviceId=1&platformId=1&productID=028708");
    EXPECT_TRUE(reply.ok) << reply.status << " " << reply.body;
    // An empty token would be found at position 0 of any line, so with something logged this also
    // demands that the settings carry one.
    for (const auto& line : logged)
        EXPECT_EQ(line.find(settings.facebookTestAccessToken), std::string::npos) << line;
}

// Each case reads the server's total before and after its purchase, so earlier cases do not count:
// a booked purchase moves it by exactly kStorePurchaseAmount, a failed one by 0. The cases hold
// references, so the three settings objects must outlive the table.
TEST_F(DesktopHostDevServerTest, APurchaseIsBookedByTheServerAndEveryFailureIsAnsweredToo) {
    const BuildSettings good = clientSettings();
    BuildSettings noServer = good;
    noServer.devServerHost.clear();
    BuildSettings closedPort = good;
    closedPort.devServerHost = "http://127.0.0.1:1";
    struct Case {
        const char* what;
        const BuildSettings& settings;
        const char* userName;
        bool success;
    } cases[] = {
        {"booked", good, "demo1", true},
        {"unknown account", good, "nobody-here", false},
        {"no player", good, "", false},
        {"no dev server", noServer, "demo1", false},
        {"nothing listening", closedPort, "demo1", false},
    };
    for (const auto& c : cases) {
        const auto before = parseJsonText(get(base() + "/dev/totals").body)["broughtIn"].GetInt64();
        const auto answer = purchase(c.settings, c.userName);
        // Stops the test here, since the next line reads the optional.
        ASSERT_TRUE(answer) << c.what << ": onIAPPayment is always called";
        EXPECT_EQ(engine::valueOf(*answer, "success").boolean(), c.success) << c.what;
        const auto after = parseJsonText(get(base() + "/dev/totals").body)["broughtIn"].GetInt64();
        EXPECT_EQ(after - before, c.success ? DesktopHost::kStorePurchaseAmount : 0) << c.what;
    }
    expectConserved("after the purchases");
}

// Follows an SMS from the host to the server and back: the credit shows in the account's balance,
// the server's verdict in the host's last log line. The first text names 10000 and credits 4000,
// which is 40 percent; the 20000 for NAP50 is the same share of 50000.
TEST_F(DesktopHostDevServerTest, AnSmsGoesToTheServersNumberWhichCreditsTheAccountItsTextNames) {
    const BuildSettings good = clientSettings();
    EXPECT_EQ(good.smsGateway, base() + "/dev/sms");
    BuildSettings noGateway = good;
    noGateway.smsGateway.clear();
    const Player demo = player("demo2", "demo123");
    const std::string id = std::to_string(demo.id);
    struct Case {
        const char* what;
        const BuildSettings& settings;
        std::string text;
        int64_t credited;
        const char* outcome;  // the host's last line; none: the message's own line only
    } cases[] = {
        {"first syntax", good, "MW 10000 TAVO NAP " + id, 4000, "host: the SMS to 9029 was delivered"},
        {"second syntax", good, "MW TAVO NAP50 " + id, 20000, "host: the SMS to 9029 was delivered"},
        {"unknown price", good, "MW TAVO NAP15 " + id, 0, "host: the SMS to 9029 was refused (400)"},
        {"unknown account", good, "MW 10000 TAVO NAP 999999", 0, "host: the SMS to 9029 was refused (404)"},
        {"no gateway", noGateway, "MW 10000 TAVO NAP " + id, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int64_t before = balanceOf(demo.cookie);
        // Cleared after the balance request, so that the first line collected is the one for
        // sendSMS.
        logged.clear();
        {
            // The block destroys the host right after sending, so handling the reply must not need
            // the host any more.
            DesktopHost host(c.settings);
            host.send("sendSMS", {{"phoneNumer", "9029"}, {"msg", c.text}});
        }
        // The reply outlives the host that sent it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Without a gateway no request is in flight and the loop ends at once.
        while (engine::HttpClient::instance().inFlightCount() > 0 &&
               std::chrono::steady_clock::now() < deadline) {
            engine::MainQueue::instance().drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Runs what was queued after the loop's last drain, when the count had already fallen to
        // zero.
        engine::MainQueue::instance().drain();
        // Copied before the balance is asked again, as that request could add lines behind the
        // host's last one.
        const std::vector<std::string> lines = logged;
        EXPECT_EQ(balanceOf(demo.cookie) - before, c.credited);
        ASSERT_FALSE(lines.empty());
        // The values are listed by key, so msg comes before phoneNumer although it was sent
        // second.
        EXPECT_EQ(lines.front(), "host: sendSMS {msg: \"" + c.text + "\", phoneNumer: \"9029\"}");
        if (c.outcome) {
            EXPECT_EQ(lines.back(), c.outcome);
        } else {
            EXPECT_EQ(lines.size(), 1u);
        }
    }
    expectConserved("after the messages");
}

}  // namespace
