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
#include "tests/devserver/DevServerFixture.h"

namespace {

using engine::BridgeValues;

class DesktopHostDevServerTest : public DevServerFixture {
protected:
    void SetUp() override {
        DevServerFixture::SetUp();
        m_previousSink = engine::setLogSink([this](const std::string& line) { logged.push_back(line); });
    }
    void TearDown() override {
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
        DesktopHost host(settings);
        std::optional<BridgeValues> answer;
        engine::Bridge::instance().addCallback("IAPSelector", "onIAPPayment",
                                               [&](const BridgeValues& values) { answer = values; });
        host.send("paymenIAP", {{"accountId", "1"}, {"userName", userName}});
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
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
    EXPECT_EQ(get(settings.facebookTestAvatarUrl).status, 200);

    DesktopHost host(settings);
    BridgeValues answer;
    engine::Bridge::instance().addCallback("CShowBalanceSelectors", "onLoginFacebook",
                                           [&](const BridgeValues& values) { answer = values; });
    host.send("loginFacebook", {{"call", "onLoginFacebook"}});
    engine::MainQueue::instance().drain();
    // The home screen's own request with the answer's values.
    const Reply reply = get(base() + "/api/Account/LoginFacebook?_accesstoken=" +
                            percentEncode(engine::valueOf(answer, "accessToken").text()) +
                            "&_fbId=" + percentEncode(engine::valueOf(answer, "accountId").text()) +
                            "&fbName=&serviceId=1&platformId=1&productID=028708");
    EXPECT_TRUE(reply.ok) << reply.status << " " << reply.body;
    for (const auto& line : logged)
        EXPECT_EQ(line.find(settings.facebookTestAccessToken), std::string::npos) << line;
}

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
        ASSERT_TRUE(answer) << c.what << ": onIAPPayment is always called";
        EXPECT_EQ(engine::valueOf(*answer, "success").boolean(), c.success) << c.what;
        const auto after = parseJsonText(get(base() + "/dev/totals").body)["broughtIn"].GetInt64();
        EXPECT_EQ(after - before, c.success ? DesktopHost::kStorePurchaseAmount : 0) << c.what;
    }
    expectConserved("after the purchases");
}

}  // namespace
