// The home screen headless against a vantor-devserver in this process (fresh data folder, free ports),
// the build's configuration hosts pointing at it; development requests and the hub's "opened"
// recorded for the tests.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "devserver/DevServer.h"
#include "engine/network/HttpResponse.h"
#include "net/Http.h"
#include "tests/lobby/HomeTest.h"

class HomeAgainstDevServer : public hometest::HomeScreenTest {
protected:
    void SetUp() override {
        HomeScreenTest::SetUp();
        m_serverData =
            std::filesystem::temp_directory_path() /
            ("vantor-home-devserver-" + std::to_string(::getpid()) + "-" + std::to_string(++s_count));
        std::filesystem::remove_all(m_serverData);
        devserver::DevOptions options;
        options.dataDir = m_serverData.string();
        options.port = 0;
        options.seed = 7;
        options.seedFile = std::string(VANTOR_SOURCE_DIR) + "/devserver/seed.json";
        adjustOptions(options);
        devServer = std::make_unique<devserver::DevServer>(options);
        devServer->start();
        m_thread = std::thread([this] { devServer->run(false); });
        const auto& addresses = devServer->addresses();
        BuildSettings settings;
        settings.configHostPrimary = "http://127.0.0.1:" + std::to_string(addresses.configPrimary);
        settings.configHostSecondary = "http://127.0.0.1:" + std::to_string(addresses.configSecondary);
        installBuildSettings(settings);
        g_szPortal.clear();
    }

    void TearDown() override {
        HomeScreenTest::TearDown();
        stopDevServer();
        std::filesystem::remove_all(m_serverData);
    }

    // A fixture's own settings of the server (the dice rounds' lengths, ...) before it starts.
    virtual void adjustOptions(devserver::DevOptions&) {}

    void stopDevServer() {
        if (!m_thread.joinable()) return;
        devServer->stop();
        m_thread.join();
    }

    std::string base() const { return devServer->addresses().base(); }

    // A development request (faults) to the dev server, answered before it returns.
    void devGet(const std::string& pathAndQuery) {
        bool done = false, ok = false;
        Http::httpGet(
            [&](engine::HttpClient*, std::shared_ptr<engine::HttpResponse> response) {
                done = true;
                ok = response && response->succeeded();
            },
            base() + pathAndQuery, "dev", Http::Cookie::None);
        ASSERT_TRUE(stepUntil([&] { return done; }));
        ASSERT_TRUE(ok) << pathAndQuery;
    }

    void recordOpened() {
        engine::EventDispatcher::instance().addCustomEventListener(
            events::kGameNotify, [this](const engine::CustomEvent& event) {
                if (event.data().find("\"opened\"") != std::string_view::npos) openedAt.push_back(clock);
            });
    }

    // The slot screen is asked for exactly one second after the hub opened.
    void expectSlotOneSecondAfterOpened() {
        ASSERT_TRUE(stepUntil([&] { return !openedAt.empty(); }));
        ASSERT_TRUE(stepUntil([&] { return !slotAskedAt.empty(); }, 1.0 / 60.0));
        EXPECT_NEAR(slotAskedAt.back() - openedAt.back(), 1.0, 1e-9);
        frames(1.0 / 60.0);
        EXPECT_EQ(engine::Director::instance().sceneCount(), 2u);
    }

    std::unique_ptr<devserver::DevServer> devServer;
    std::vector<double> openedAt;

private:
    static inline int s_count = 0;
    std::filesystem::path m_serverData;
    std::thread m_thread;
};
