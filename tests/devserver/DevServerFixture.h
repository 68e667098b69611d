// A vantor-devserver on free ports of loopback, in this process, with a fresh data folder, and
// requests to it through the system's own Http helper (header lines as the client sends them).
#pragma once

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "app/Session.h"
#include "devserver/DevServer.h"
#include "engine/base/MainQueue.h"
#include "engine/network/HttpClient.h"
#include "engine/network/HttpResponse.h"
#include "net/Encoding.h"
#include "net/Http.h"
#include "rules/CredentialToken.h"

inline rapidjson::Document parseJsonText(const std::string& text) {
    rapidjson::Document document;
    document.Parse(text.c_str(), text.size());
    return document;
}

class DevServerFixture : public ::testing::Test {
protected:
    struct Reply {
        bool ok = false;
        long status = 0;
        std::string body;
        std::string header;
    };

    void SetUp() override {
        resetSessionState();
        m_data = std::filesystem::temp_directory_path() /
                 ("vantor-devserver-test-" + std::to_string(::getpid()) + "-" + std::to_string(++s_count));
        std::filesystem::remove_all(m_data);
        devserver::DevOptions options;
        options.dataDir = m_data.string();
        options.port = 0;
        options.seed = 7;
        options.seedFile = std::string(VANTOR_SOURCE_DIR) + "/devserver/seed.json";
        adjustOptions(options);
        m_options = options;
        startServer();
    }

    // Stops the server and starts a new one on the same data folder (on new ports).
    void restartServer() {
        server->stop();
        m_thread.join();
        startServer();
    }

    void TearDown() override {
        engine::HttpClient::instance().shutdown();
        engine::MainQueue::instance().clear();
        server->stop();
        m_thread.join();
        server.reset();
        std::filesystem::remove_all(m_data);
        resetSessionState();
    }

    // A fixture's own settings of the server (shorter dice rounds, ...) before it starts.
    virtual void adjustOptions(devserver::DevOptions&) {}

    std::string base() const { return server->addresses().base(); }
    std::string configUrl(bool primary = true) const {
        const auto& a = server->addresses();
        return "http://127.0.0.1:" + std::to_string(primary ? a.configPrimary : a.configSecondary) +
               "/api/GameConfig/getGameInfoNew?type=0&game=028708";
    }

    Reply get(const std::string& url, bool withCookie = false) { return send(url, withCookie, nullptr); }
    Reply post(const std::string& url, const std::string& body, bool withCookie = false) {
        return send(url, withCookie, &body);
    }

    uint16_t mainPort() const { return server->addresses().main; }

    std::string salt() {
        const auto config = parseJsonText(get(configUrl()).body);
        return credential::unscrambleSalt(config["url"]["android"].GetString());
    }

    // The login body exactly as the client writes it, "pr" with its leading zero.
    std::string loginBody(const std::string& name, const std::string& password, int offset = 42) {
        return "{\"au\":\"" + credential::buildToken(salt(), name, password, offset) +
               "\",\"mc\":1,\"pl\":1,\"pr\":028708}";
    }

    // Logs in through the Http helper; a good reply leaves its cookie in the session state.
    Reply login(const std::string& name, const std::string& password) {
        Reply reply = post(base() + "/api/Account/Login", loginBody(name, password));
        if (reply.ok) captureCookie(reply.header);
        return reply;
    }

    // "VSID=..." of a fresh login, for the hub clients; empty when the login failed.
    std::string loginCookie(const std::string& name, const std::string& password) {
        const Reply reply = login(name, password);
        EXPECT_TRUE(reply.ok) << name << ": " << reply.status << " " << reply.body;
        return reply.ok ? g_strCookie.substr(1) : std::string();
    }

    struct Player {
        std::string cookie;  // "VSID=..."
        int64_t id = 0;
    };
    Player player(const std::string& name, const std::string& password) {
        const Reply reply = login(name, password);
        EXPECT_TRUE(reply.ok) << name << ": " << reply.status << " " << reply.body;
        if (!reply.ok) return {};
        return {g_strCookie.substr(1), parseJsonText(reply.body)["AccountID"].GetInt64()};
    }

    // A new account (holding the seed's welcome gift), registered with the captcha code the dev
    // server shows.
    Player registered(const std::string& name) {
        const std::string verify = newCaptcha();
        const Reply reply =
            post(base() + "/api/Account/QuickRegister",
                 "{\"username\":\"" + name + "\",\"password\":\"matkhau9\",\"verify\":\"" + verify +
                     "\",\"captcha\":\"" + captchaCode(verify) +
                     "\",\"Email\":\"\",\"PlatformID\":\"1\",\"MerchantID\":\"1\",\"ServiceID\":028708}");
        EXPECT_TRUE(reply.ok) << reply.body;
        if (!reply.ok) return {};
        captureCookie(reply.header);
        return {g_strCookie.substr(1), parseJsonText(reply.body)["AccountID"].GetInt64()};
    }

    // The session state's cookie made that of `cookie` ("VSID=..."), for the Http helper.
    void useCookie(const std::string& cookie) { g_strCookie = " " + cookie; }

    int64_t balanceOf(const std::string& cookie) {
        useCookie(cookie);
        const auto info = parseJsonText(get(base() + "/api/Account/GetAccountInfo", true).body);
        EXPECT_TRUE(info.IsObject() && info.HasMember("TotalBit"));
        return info.IsObject() && info.HasMember("TotalBit") ? info["TotalBit"].GetInt64() : -1;
    }

    std::string newCaptcha() {
        return parseJsonText(get(base() + "/api/Captcha/Get?length=3&height=38&width=90&verify=").body)[0]
            .GetString();
    }

    std::string captchaCode(const std::string& verify) {
        return parseJsonText(get(base() + "/dev/captcha?verify=" + verify).body)["code"].GetString();
    }

    // Money neither made nor lost: every wallet together holds what came in, none below zero.
    void expectConserved(const std::string& when) {
        const auto totals = parseJsonText(get(base() + "/dev/totals").body);
        ASSERT_TRUE(totals.IsObject()) << when;
        EXPECT_EQ(totals["holdings"].GetInt64(), totals["broughtIn"].GetInt64()) << when;
        EXPECT_EQ(totals["negativeWallets"].GetInt64(), 0) << when;
    }

    std::unique_ptr<devserver::DevServer> server;

private:
    void startServer() {
        server = std::make_unique<devserver::DevServer>(m_options);
        server->start();
        m_thread = std::thread([this] { server->run(false); });
    }

    Reply send(const std::string& url, bool withCookie, const std::string* body) {
        Reply reply;
        bool done = false;
        const auto cookie = withCookie ? Http::Cookie::Sent : Http::Cookie::None;
        auto completion = [&](engine::HttpClient*, std::shared_ptr<engine::HttpResponse> response) {
            done = true;
            if (!response) return;
            reply.ok = response->succeeded();
            reply.status = response->responseCode();
            reply.body = response->body();
            reply.header = response->rawHeader();
        };
        if (body)
            Http::httpPost(completion, url, "test", cookie, *body, Http::Secrets::Carried);
        else
            Http::httpGet(completion, url, "test", cookie, Http::Secrets::Carried);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done && std::chrono::steady_clock::now() < deadline) {
            engine::MainQueue::instance().drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(done) << url;
        return reply;
    }

    static inline int s_count = 0;
    std::filesystem::path m_data;
    devserver::DevOptions m_options;
    std::thread m_thread;
};
