// Screens headless: a running scene, a loopback portal that answers as each test routes it, the
// settings in a fresh data folder, and the log, the bridge and the sounds recorded. Helpers find
// widgets by name, tap them, wait for the HTTP replies and read the message dialogs of a screen.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/ScreenHelpers.h"
#include "app/Session.h"
#include "engine/audio/Audio.h"
#include "engine/base/Assets.h"
#include "engine/base/Log.h"
#include "engine/base/MainQueue.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/TouchDispatcher.h"
#include "engine/host/Bridge.h"
#include "engine/host/RecordingBridgeBackend.h"
#include "engine/network/HttpClient.h"
#include "engine/render/Label.h"
#include "engine/storage/StoredSettings.h"
#include "engine/ui/Panel.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
#include "support/LoopbackHttpServer.h"
#include "support/SceneTest.h"

namespace testsupport {

class ScreenTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        resetSessionState();
        engine::MainQueue::instance().clear();
        m_previousSink = engine::setLogSink([this](const std::string& line) {
            std::lock_guard lock(m_logMutex);
            m_logLines.push_back(line);
        });
        engine::Assets::setRoot(std::string(VANTOR_BUILD_DIR) + "/assets");
        static int count = 0;
        m_data = std::filesystem::temp_directory_path() /
                 ("vantor-screen-test-" + std::to_string(::getpid()) + "-" + std::to_string(++count));
        std::filesystem::remove_all(m_data);
        ASSERT_TRUE(engine::StoredSettings::instance().open(m_data.string()));
        auto bridge = std::make_unique<engine::RecordingBridgeBackend>();
        bridgeMessages = bridge.get();
        m_previousBridge = engine::Bridge::instance().setBackend(std::move(bridge));
        auto audio = std::make_unique<engine::RecordingAudioBackend>();
        sounds = audio.get();
        m_previousAudio = engine::Audio::setBackend(std::move(audio));
        server.start();
        g_szPortal = server.url("");
        g_cpID = "1";
    }

    void TearDown() override {
        engine::HttpClient::instance().shutdown();
        engine::MainQueue::instance().clear();
        server.stop();
        SceneTest::TearDown();
        engine::EventDispatcher::instance().removeAllListeners();
        engine::StoredSettings::instance().close();
        std::filesystem::remove_all(m_data);
        engine::Bridge::instance().setBackend(std::move(m_previousBridge));
        engine::Audio::setBackend(std::move(m_previousAudio));
        engine::Assets::setRoot("");
        engine::setLogSink(std::move(m_previousSink));
        resetSessionState();
    }

    // The widget named `name` anywhere below `screen`; throws when there is none.
    static engine::ui::Widget& widget(const engine::Node& screen, const std::string& name) {
        for (const auto& child : screen.getChildren()) {
            if (auto root = std::dynamic_pointer_cast<engine::ui::Widget>(child)) {
                if (root->getName() == name) return *root;
                if (auto found = root->getChildByNameRecursive(name)) return *found;
            }
        }
        throw std::runtime_error("no widget " + name);
    }

    // A touch that begins and ends at the middle of the widget.
    static void tap(engine::ui::Widget& target) {
        const auto size = target.getContentSize();
        const engine::Vec2 at = target.convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
        engine::TouchDispatcher::instance().touchBegan(at);
        engine::TouchDispatcher::instance().touchEnded(at);
    }

    // Runs completions until every request sent has had its answer, then ends the frame.
    static void waitForReplies() {
        waitForReplies([] { advance(1.0 / 60.0); });
    }
    // The same, the closing frame stepped by `frame` (a fixture that counts its virtual time).
    static void waitForReplies(const std::function<void()>& frame) {
        using namespace std::chrono_literals;
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (engine::HttpClient::instance().inFlightCount() > 0 &&
               std::chrono::steady_clock::now() < deadline) {
            engine::MainQueue::instance().drain();
            std::this_thread::sleep_for(1ms);
        }
        engine::MainQueue::instance().drain();
        frame();
        ASSERT_EQ(engine::HttpClient::instance().inFlightCount(), 0u);
    }

    static void collectTexts(const engine::Node& node, std::vector<std::string>& into) {
        if (auto* text = dynamic_cast<const engine::ui::Text*>(&node)) into.push_back(text->getString());
        if (auto* label = dynamic_cast<const engine::Label*>(&node)) into.push_back(label->getString());
        for (const auto& child : node.getChildren())
            collectTexts(*child, into);
    }

    // Every text of the message and confirm dialogs over the screen (tag 9997).
    static std::vector<std::string> messageTexts(const engine::Node& screen) {
        std::vector<std::string> texts;
        for (const auto& child : screen.getChildren()) {
            if (child->getTag() == kTagDialog) collectTexts(*child, texts);
        }
        return texts;
    }

    // The message ("lblNotify") of the dialog over `screen` (a screen or a popup); empty when none.
    static std::string dialogMessage(const engine::Node& screen) {
        auto dialog = screen.getChildByTag(kTagDialog);
        if (!dialog) return "";
        for (const auto& child : dialog->getChildren())
            if (auto root = std::dynamic_pointer_cast<engine::ui::Widget>(child))
                if (auto text = std::dynamic_pointer_cast<engine::ui::Text>(
                        root->getChildByNameRecursive("lblNotify")))
                    return text->getString();
        return "";
    }

    static int messageCount(const engine::Node& screen) {
        int count = 0;
        for (const auto& child : screen.getChildren())
            count += child->getTag() == kTagDialog;
        return count;
    }

    static bool isLoading(const engine::Node& screen) { return screen.getChildByTag(kTagLoading) != nullptr; }

    // Visible full-screen panels with a see-through background colour: the dimming behind each
    // dialog and form. Two stacked darken the screen to near black.
    static int dimLayers(const engine::Node& node) {
        if (!node.isVisible()) return 0;
        int count = 0;
        if (const auto* panel = dynamic_cast<const engine::ui::Panel*>(&node)) {
            const auto color = panel->getBackgroundColor();
            const auto size = panel->getContentSize();
            if (color && color->a > 0 && color->a < 255 && size.width >= 1280 && size.height >= 720) ++count;
        }
        for (const auto& child : node.getChildren())
            count += dimLayers(*child);
        return count;
    }

    // The requests the portal received for this path (the query left out of the comparison).
    std::vector<RecordedRequest> requestsTo(const std::string& path) const {
        std::vector<RecordedRequest> found;
        for (auto& request : server.requests()) {
            if (request.target.substr(0, request.target.find('?')) == path) found.push_back(request);
        }
        return found;
    }

    std::vector<std::string> logLines() const {
        std::lock_guard lock(m_logMutex);
        return m_logLines;
    }

    LoopbackHttpServer server;
    engine::RecordingBridgeBackend* bridgeMessages = nullptr;
    engine::RecordingAudioBackend* sounds = nullptr;

private:
    mutable std::mutex m_logMutex;
    std::vector<std::string> m_logLines;
    engine::LogSink m_previousSink;
    std::filesystem::path m_data;
    std::unique_ptr<engine::BridgeBackend> m_previousBridge;
    std::unique_ptr<engine::AudioBackend> m_previousAudio;
};

}  // namespace testsupport
