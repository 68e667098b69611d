// The home screen headless: the screen fixture with two configuration hosts (the loopback portal is
// the primary, a second loopback server the secondary), the end of the application, the browser
// and the slot screen recorded, and virtual time counted so that a test can tell when the slot
// screen was asked for. HomeTest adds a portal that answers every request of the lobby.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "account/LoginLayer.h"
#include "app/BuildSettings.h"
#include "app/EndApplication.h"
#include "app/Events.h"
#include "app/Session.h"
#include "engine/base/MainQueue.h"
#include "engine/event/EventDispatcher.h"
#include "engine/host/UrlOpener.h"
#include "engine/network/WebSocket.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/EditBox.h"
#include "lobby/HomeLayer.h"
#include "lobby/StartGameLayer.h"
#include "net/Encoding.h"
#include "rules/CredentialToken.h"
#include "support/ScreenTest.h"

namespace hometest {

using testsupport::CannedResponse;
using testsupport::LoopbackHttpServer;
using testsupport::RecordedRequest;

inline constexpr const char* kConfigPath = "/api/GameConfig/getGameInfoNew";
inline constexpr const char* kMessageNoServer = "Không thể kết nối đến máy chủ. Xin vui lòng thử lại!";
inline constexpr const char* kMessageRetry = "Kết nối đến máy chủ không thành công. Bạn muốn thử lại không?";
inline constexpr const char* kMessageHubLost = "Mất kết nối, kiểm tra internet của bạn và quay lại sau.";

// The first child of `node` that is a T; null when there is none.
template <class T>
std::shared_ptr<T> childOf(const engine::Node& node) {
    for (const auto& child : node.getChildren())
        if (auto found = std::dynamic_pointer_cast<T>(child)) return found;
    return nullptr;
}

class HomeScreenTest : public testsupport::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        secondary.start();
        // The channel comes from the shipped "cp.plist", not from the fixture.
        g_cpID.clear();
        m_previousSettings = buildSettings();
        BuildSettings settings;
        settings.configHostPrimary = server.url("");
        settings.configHostSecondary = secondary.url("");
        installBuildSettings(settings);
        m_previousEnd = setEndApplicationHandler([this] { ++ends; });
        m_previousOpener = engine::UrlOpener::setOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        HomeLayer::setSlotSceneFactory([this] {
            slotAskedAt.push_back(clock);
            return engine::Scene::create();
        });
    }

    void TearDown() override {
        HomeLayer::setSlotSceneFactory({});
        g_webSocketGame.reset();
        engine::WebSocket::shutdown();
        ScreenTest::TearDown();
        secondary.stop();
        engine::UrlOpener::setOpener(std::move(m_previousOpener));
        setEndApplicationHandler(std::move(m_previousEnd));
        installBuildSettings(m_previousSettings);
    }

    // A new home screen in the running scene, once every request it sent has had its answer.
    std::shared_ptr<HomeLayer> openHome() {
        auto home = HomeLayer::create();
        scene->addChild(home);
        waitForReplies();
        return home;
    }

    // Frames of `dt` (0: no time passes) until `done`, taking what the network delivered; false when
    // the real time ran out first.
    bool stepUntil(const std::function<bool()>& done, double dt = 0,
                   std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            frames(dt);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // The screen fixture's, with its closing frame counted in `clock`: a hub that opens while the
    // replies are taken starts its one-second delay before that frame.
    void waitForReplies() {
        ScreenTest::waitForReplies([this] { frames(1.0 / 60.0); });
    }

    // Virtual time in frames of 1/60 s (one frame of no time for 0), counted in `clock`.
    void frames(double seconds) {
        constexpr double kFrame = 1.0 / 60.0;
        if (seconds <= 0) {
            engine::Director::instance().step(0);
            return;
        }
        for (double left = seconds; left > 1e-9; left -= kFrame) {
            const double dt = left < kFrame ? left : kFrame;
            clock += dt;
            engine::Director::instance().step(dt);
        }
    }

    // Closes the first-start page of the full lobby by its own button.
    void closeStartPage(const HomeLayer& home) {
        auto page = childOf<StartGameLayer>(home);
        ASSERT_NE(page, nullptr);
        tap(widget(*page, "btnClose"));
        frames(1.0 / 60.0);
        ASSERT_EQ(childOf<StartGameLayer>(home), nullptr);
    }

    // Types into the login form over the screen and taps its login button.
    void typeLogin(const HomeLayer& home, const std::string& name, const std::string& password) {
        auto form = childOf<LoginLayer>(home);
        ASSERT_NE(form, nullptr);
        form->getUserNameBox()->setText(name);
        form->getPasswordBox()->setText(password);
        tap(widget(*form, "btnLogin"));
        waitForReplies();
    }

    bool hasMessage(const HomeLayer& home, const std::string& text) const {
        for (const auto& shown : messageTexts(home))
            if (shown == text) return true;
        return false;
    }

    // The close button of the dialog tagged 9997.
    engine::ui::Widget& dialogClose(const HomeLayer& home) {
        auto dialog = home.getChildByTag(kTagDialog);
        if (!dialog) throw std::runtime_error("no dialog");
        for (const auto& child : dialog->getChildren())
            if (auto root = std::dynamic_pointer_cast<engine::ui::Widget>(child))
                if (auto button = root->getChildByNameRecursive("btnClose")) return *button;
        throw std::runtime_error("no btnClose in the dialog");
    }

    static std::string labelText(const engine::Node& screen, const std::string& name) {
        return dynamic_cast<engine::ui::Text&>(widget(screen, name)).getString();
    }

    std::vector<std::string> bridgeNames() const {
        std::vector<std::string> names;
        for (const auto& message : bridgeMessages->messages())
            names.push_back(message.name);
        return names;
    }

    bool logged(const std::string& needle) const {
        for (const auto& line : logLines())
            if (line.find(needle) != std::string::npos) return true;
        return false;
    }

    LoopbackHttpServer secondary;
    int ends = 0;
    std::vector<std::string> opened;
    double clock = 0;                 // virtual time of frames() so far
    std::vector<double> slotAskedAt;  // `clock` at each request for the slot screen

private:
    BuildSettings m_previousSettings;
    EndApplicationHandler m_previousEnd;
    engine::UrlOpener::Opener m_previousOpener;
};

// The loopback portal as the lobby meets it: a configuration (version `version`, answered by both
// hosts unless `configReply` is set), the jackpots, the notices, the login, the create-name and
// the account-info requests, the Facebook login and its avatar.
class HomeTest : public HomeScreenTest {
protected:
    static constexpr const char* kSalt = "muoi-cua-cong-thong-tin";

    void SetUp() override {
        HomeScreenTest::SetUp();
        auto reply = [this](CannedResponse HomeTest::*which) {
            return [this, which](const RecordedRequest&) {
                std::lock_guard lock(m_mutex);
                return this->*which;
            };
        };
        auto config = [this](const RecordedRequest&) {
            std::lock_guard lock(m_mutex);
            return configReply ? *configReply : CannedResponse::text(200, configDocument(version, hubName));
        };
        server.route(kConfigPath, config);
        secondary.route(kConfigPath, config);
        server.route("/api/Jackpot/GetAll", reply(&HomeTest::jackpotReply));
        server.route("/api/Notice/List", reply(&HomeTest::noticeReply));
        server.route("/api/Account/Login", reply(&HomeTest::loginReply));
        server.route("/api/Account/UpdateFullName", reply(&HomeTest::nameReply));
        server.route("/api/Account/GetAccountInfo", reply(&HomeTest::accountReply));
        server.route("/api/Account/LoginFacebook", reply(&HomeTest::facebookReply));
        server.route("/avatar.png", reply(&HomeTest::avatarReply));
        // A captcha for the registration form: a picture of the shipped art.
        std::ifstream picture(std::string(VANTOR_BUILD_DIR) + "/assets/ui/btn_close.png", std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(picture), std::istreambuf_iterator<char>()};
        const std::string captcha =
            "[\"tok-1\",\"" +
            base64_encode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) + "\"]";
        server.route("/api/Captcha/Get",
                     [captcha](const RecordedRequest&) { return CannedResponse::text(200, captcha); });
    }

    // The configuration document the hosts serve; `ver` 0 leaves "verInfo" out.
    std::string configDocument(int ver, const std::string& hub) const {
        const std::string base = server.url("");
        std::string document = "{\"portal\":\"" + base + "\",\"captcha\":\"/api/Captcha/Get\"";
        if (ver != 0)
            document += ",\"verInfo\":{\"android\":{\"1\":{\"ver\":" + std::to_string(ver) +
                        ",\"fbId\":\"fb-app-7\",\"idGA\":\"UA-7\",\"market\":\"" + market + "\"}}}";
        return document + ",\"jackPot\":\"" + base + "/api/Jackpot/GetAll\"" + ",\"notify\":\"" + base +
               "/api/Notice/List\"" +
               ",\"accInfo\":\"/api/Account/GetAccountInfo\",\"updateFullName\":\"/api/Account/"
               "UpdateFullName\"" +
               ",\"loginFB\":\"/api/Account/LoginFacebook\",\"news\":\"" + base + "/mobile/news\"" +
               ",\"signalr\":{\"url\":\"" + hubAddress + "\",\"hub\":\"" + hub + "\"}" +
               ",\"lm\":\"/api/Account/Login\",\"url\":{\"android\":\"" + credential::scrambleSalt(kSalt) +
               "\"}}";
    }

    // An account summary with the session cookie "VSID=ck-77".
    static CannedResponse account(const std::string& fullName, int id = 77) {
        auto reply = CannedResponse::text(200, "{\"AccountID\":" + std::to_string(id) +
                                                   ",\"UserName\":\"tester\",\"UserFullname\":\"" + fullName +
                                                   "\",\"TotalBit\":150000,\"TotalBac\":20}");
        reply.headers.push_back({"Set-Cookie", "VSID=ck-77; Path=/; HttpOnly"});
        return reply;
    }

    void answerConfig(std::optional<CannedResponse> reply) {
        std::lock_guard lock(m_mutex);
        configReply = std::move(reply);
    }

    // One of the replies below, changed while the server may be reading it.
    void answer(CannedResponse& which, CannedResponse reply) {
        std::lock_guard lock(m_mutex);
        which = std::move(reply);
    }

    // Opens the login form from "btnLogin" and logs in as an account with this display name.
    void logIn(const HomeLayer& home, const std::string& fullName = "Người Thử") {
        answer(loginReply, account(fullName));
        tap(widget(home, "btnLogin"));
        typeLogin(home, "tester", "matkhau1");
    }

    // Read by the server threads through the routes; set them before the screen asks.
    int version = 10;
    std::string market = "vn.test.market";
    std::string hubName = "gameHub";
    std::string hubAddress = "http://127.0.0.1:1/signalr/negotiate";
    std::optional<CannedResponse> configReply;  // none: the document above
    CannedResponse jackpotReply = CannedResponse::text(200, "|1000|25000|1234567");
    CannedResponse noticeReply = CannedResponse::text(200, "[]");
    CannedResponse loginReply = account("Người Thử");
    CannedResponse nameReply = CannedResponse::text(200, "{\"responseStatus\":0,\"Message\":\"Xong.\"}");
    CannedResponse accountReply = CannedResponse::text(200, "{}");
    CannedResponse facebookReply = account("Bạn Facebook");
    CannedResponse avatarReply;

private:
    std::mutex m_mutex;
};

}  // namespace hometest
