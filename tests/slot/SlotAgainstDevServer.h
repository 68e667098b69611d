// The slot screen headless against a vantor-devserver in this process (DevServerFixture): a running
// scene, the built assets, the settings in a fresh data folder, the sounds recorded, the dev
// server's configuration loaded and its statistics host set, so that the screen's requests and hubs
// reach the real server. Each fixture built on it pumps its frames as its tests need.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/BuildSettings.h"
#include "app/GameConfig.h"
#include "app/Session.h"
#include "engine/audio/Audio.h"
#include "engine/base/Assets.h"
#include "engine/event/EventDispatcher.h"
#include "engine/network/WebSocket.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/storage/StoredSettings.h"
#include "support/ScreenTest.h"
#include "tests/devserver/DevServerFixture.h"

namespace slottest {

// The screen fixture's readers of widgets and dialogs, for a fixture built on the dev server's.
struct Screen : testsupport::ScreenTest {
    using ScreenTest::isLoading;
    using ScreenTest::messageCount;
    using ScreenTest::messageTexts;
    using ScreenTest::tap;
    using ScreenTest::waitForReplies;
    using ScreenTest::widget;
};

class SlotAgainstDevServer : public DevServerFixture {
protected:
    void SetUp() override {
        DevServerFixture::SetUp();
        engine::Director::instance().reset();
        engine::Director::instance().runWithScene(engine::Scene::create());
        engine::Assets::setRoot(std::string(VANTOR_BUILD_DIR) + "/assets");
        m_data = std::filesystem::temp_directory_path() / ("vantor-slot-e2e-" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_data);
        ASSERT_TRUE(engine::StoredSettings::instance().open(m_data.string()));
        m_previousAudio = engine::Audio::setBackend(std::make_unique<engine::RecordingAudioBackend>());
        const std::string config = get(configUrl()).body;
        ASSERT_TRUE(config::load(config)) << config;
        g_szPortal = config::text({"portal"});
        g_cpID = "1";
        BuildSettings settings;
        settings.statisticsHost = base();
        installBuildSettings(settings);
    }

    // After a fixture's own hub clients are gone.
    void TearDown() override {
        engine::WebSocket::shutdown();
        engine::EventDispatcher::instance().removeAllListeners();
        engine::Director::instance().reset();
        engine::StoredSettings::instance().close();
        std::filesystem::remove_all(m_data);
        engine::Audio::setBackend(std::move(m_previousAudio));
        engine::Assets::setRoot("");
        installBuildSettings(BuildSettings{});
        DevServerFixture::TearDown();
    }

private:
    std::filesystem::path m_data;
    std::unique_ptr<engine::AudioBackend> m_previousAudio;
};

}  // namespace slottest
