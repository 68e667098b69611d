// Tests of dialogs on a screen: the shipped "Dialog.csb" with this build's art, a screen node in a
// running scene, and the sounds, host messages and application ends recorded.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/BuildSettings.h"
#include "app/EndApplication.h"
#include "app/Session.h"
#include "engine/audio/Audio.h"
#include "engine/base/Assets.h"
#include "engine/event/TouchDispatcher.h"
#include "engine/host/Bridge.h"
#include "engine/host/RecordingBridgeBackend.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widget.h"
#include "tests/support/SceneTest.h"

namespace dialogtest {

inline constexpr const char* kClick = "sound/button_click.mp3";

class DialogTest : public testsupport::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        engine::Assets::setRoot(std::string(VANTOR_BUILD_DIR) + "/assets");
        resetSessionState();
        auto audio = std::make_unique<engine::RecordingAudioBackend>();
        this->audio = audio.get();
        m_previousAudio = engine::Audio::setBackend(std::move(audio));
        auto host = std::make_unique<engine::RecordingBridgeBackend>();
        this->host = host.get();
        m_previousHost = engine::Bridge::instance().setBackend(std::move(host));
        m_previousEnd = setEndApplicationHandler([this] {
            ++ends;
            effectsAtEnd = this->audio->effects().size();
        });
        screen = engine::Node::create();
        scene->addChild(screen);
    }

    void TearDown() override {
        screen.reset();
        SceneTest::TearDown();
        setEndApplicationHandler(std::move(m_previousEnd));
        engine::Bridge::instance().setBackend(std::move(m_previousHost));
        engine::Audio::setBackend(std::move(m_previousAudio));
        installBuildSettings(BuildSettings{});
        resetSessionState();
        engine::Assets::setRoot("");
    }

    // A touch that begins and ends on the centre of the widget.
    static void tap(const engine::Node& widget) {
        const engine::Size size = widget.getContentSize();
        const engine::Vec2 centre = widget.convertToWorldSpace({size.width / 2, size.height / 2});
        engine::TouchDispatcher::instance().touchBegan(centre);
        engine::TouchDispatcher::instance().touchEnded(centre);
    }

    // The widget of that name below `from`; fails the test when there is none.
    template <class T = engine::ui::Widget>
    static std::shared_ptr<T> widget(const engine::Node& from, const std::string& name) {
        auto found = std::dynamic_pointer_cast<T>(from.findDescendantByName(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // The widget of that name below the panel of that name below `from`.
    template <class T = engine::ui::Widget>
    static std::shared_ptr<T> widgetIn(const engine::Node& from, const std::string& panel,
                                       const std::string& name) {
        auto holder = from.findDescendantByName(panel);
        EXPECT_NE(holder, nullptr) << panel;
        return holder ? widget<T>(*holder, name) : nullptr;
    }

    // Whether the node and every ancestor are visible.
    static bool shown(const engine::Node* node) {
        for (; node; node = node->getParent()) {
            if (!node->isVisible()) return false;
        }
        return true;
    }

    std::shared_ptr<engine::Node> screen;
    engine::RecordingAudioBackend* audio = nullptr;
    engine::RecordingBridgeBackend* host = nullptr;
    int ends = 0;
    size_t effectsAtEnd = 0;  // how many effects had played when the application was ended

private:
    std::unique_ptr<engine::AudioBackend> m_previousAudio;
    std::unique_ptr<engine::BridgeBackend> m_previousHost;
    EndApplicationHandler m_previousEnd;
};

}  // namespace dialogtest
