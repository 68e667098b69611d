// The side menu headless, over a stand-in owner screen: the buttons the lobby version shows, the
// sound switch, each item opening its screen on the owner while the menu goes, the support page,
// and the closing slide. Opened from the lobby and the slot screen by their menu buttons.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "account/DoiMKLayer.h"
#include "app/GameConfig.h"
#include "app/StoredKeys.h"
#include "engine/scene/Node.h"
#include "lobby/LichSuLayer.h"
#include "lobby/MenuLayer.h"
#include "lobby/PopupLayer.h"
#include "lobby/VinhDanhLayer.h"
#include "tests/lobby/HomeTest.h"
#include "ui/DialogLayer.h"

namespace {

using engine::RecordingAudioBackend;
using hometest::childOf;

// Gives each test an empty owner node under the scene. The menu and whatever it opens become
// children of that node, so a test reads the menu's effect from the owner's children.
class SideMenu : public hometest::HomeScreenTest {
protected:
    void SetUp() override {
        HomeScreenTest::SetUp();
        owner = engine::Node::create();
        scene->addChild(owner);
    }

    // The test adds the menu to the owner itself, and the returned pointer keeps the menu's
    // widgets alive after the menu has left the owner, so positions can still be read then.
    std::shared_ptr<MenuLayer> openMenu() {
        auto menu = MenuLayer::create(*owner);
        owner->addChild(menu, MenuLayer::kZOrder);
        return menu;
    }

    static void touchAt(engine::Vec2 at) {
        engine::TouchDispatcher::instance().touchBegan(at);
        engine::TouchDispatcher::instance().touchEnded(at);
    }

    std::shared_ptr<engine::Node> owner;
};

TEST_F(SideMenu, TheFullLobbyShowsEveryButtonTheReducedOneTheFirstFive) {
    const std::vector<std::string> always = {"btnDoiPass", "btnHistory", "btnVD",
                                             "btnExit",    "btnSound",   "btIconSound"};
    const std::vector<std::string> fullOnly = {"btnSuKien",  "btnDoiThe", "btnMoiBan",
                                               "btnDoiTien", "btnHoTro",  "btnTavoVip"};
    for (const bool full : {true, false}) {
        // Set before the menu is created, so that the menu under test is built with this version.
        g_bNewVersion = full;
        auto menu = openMenu();
        for (const auto& name : always)
            EXPECT_TRUE(widget(*menu, name).isVisible()) << name << " full " << full;
        for (const auto& name : fullOnly)
            EXPECT_EQ(widget(*menu, name).isVisible(), full) << name << " full " << full;
        menu->removeFromParent();
    }
    // The loop ended with the reduced version, so these four buttons are hidden here; their tags
    // must be set all the same.
    auto menu = openMenu();
    for (const auto& [name, tag] : std::vector<std::pair<std::string, int>>{
             {"btnSuKien", 10}, {"btnDoiThe", 11}, {"btnDoiTien", 12}, {"btnMoiBan", 13}})
        EXPECT_EQ(widget(*menu, name).getTag(), tag) << name;
}

TEST_F(SideMenu, TheSoundSwitchFlipsStoresEachTimeAndStartsOrStopsTheMusicAndTheMenuStays) {
    g_bSound = true;
    auto menu = openMenu();
    auto& icon = widget(*menu, "btIconSound");
    EXPECT_TRUE(icon.isBright());
    struct Step {
        bool soundAfter;
        RecordingAudioBackend::Call::Kind music;
        bool clicked;  // with the setting before the touch
    };
    // The first touch finds sound on: click, then stop, two calls. The second finds it off: no
    // click, only the music starting, one call.
    for (const Step& step : {Step{false, RecordingAudioBackend::Call::StopMusic, true},
                             Step{true, RecordingAudioBackend::Call::PlayMusic, false}}) {
        const size_t before = sounds->calls().size();
        tap(widget(*menu, "btnSound"));
        EXPECT_EQ(g_bSound, step.soundAfter);
        EXPECT_EQ(icon.isBright(), step.soundAfter);
        // Read back with the other value as the default: the key is stored, not defaulted.
        EXPECT_EQ(engine::StoredSettings::instance().getBool(stored::kSound, !step.soundAfter),
                  step.soundAfter);
        const auto& calls = sounds->calls();
        // Stops here on a wrong count, since the lines below index the call list from before and
        // read its last entry.
        ASSERT_EQ(calls.size(), before + (step.clicked ? 2 : 1));
        if (step.clicked) {
            EXPECT_EQ(calls[before].path, "sound/button_click.mp3");
        }
        EXPECT_EQ(calls.back().kind, step.music);
        if (step.music == RecordingAudioBackend::Call::PlayMusic) {
            EXPECT_EQ(calls.back().path, "sound/background.mp3");
            EXPECT_TRUE(calls.back().loop);
        }
        EXPECT_EQ(childOf<MenuLayer>(*owner), menu) << "the switch leaves the menu open";
    }
}

TEST_F(SideMenu, EachItemOpensItsScreenOnTheOwnerAtItsZOrderAndTheMenuGoes) {
    g_bNewVersion = true;
    struct Case {
        const char* button;
        int zOrder;
        std::function<bool(const engine::Node&)> isIt;
    };
    // Builds a check for one mode. The mode is captured by value because the inner lambda outlives
    // this call, and the cast gives null for another type, which the && turns into false.
    const auto lichSu = [](int mode) {
        return [mode](const engine::Node& node) {
            const auto* list = dynamic_cast<const LichSuLayer*>(&node);
            return list && list->getMode() == mode;
        };
    };
    const auto popup = [](int type) {
        return [type](const engine::Node& node) {
            const auto* found = dynamic_cast<const PopupLayer*>(&node);
            return found && found->getType() == type;
        };
    };
    // The four popups go in at 10, the other five at 100; btnHistory and btnTavoVip open the same
    // class and differ only in the mode.
    const Case cases[] = {
        {"btnDoiPass", 100,
         [](const engine::Node& n) { return dynamic_cast<const DoiMKLayer*>(&n) != nullptr; }},
        {"btnHistory", 100, lichSu(LichSuLayer::kModeHistory)},
        {"btnTavoVip", 100, lichSu(LichSuLayer::kModeJackpot)},
        {"btnVD", 100,
         [](const engine::Node& n) { return dynamic_cast<const VinhDanhLayer*>(&n) != nullptr; }},
        {"btnExit", 100,
         [](const engine::Node& n) { return dynamic_cast<const DialogLayer*>(&n) != nullptr; }},
        {"btnSuKien", 10, popup(PopupLayer::kTypeEvent)},
        {"btnDoiThe", 10, popup(PopupLayer::kTypeCardExchange)},
        {"btnDoiTien", 10, popup(PopupLayer::kTypeMoneyExchange)},
        {"btnMoiBan", 10, popup(PopupLayer::kTypeInvite)},
    };
    for (const Case& c : cases) {
        auto menu = openMenu();
        const size_t clicks = sounds->effects().size();
        tap(widget(*menu, c.button));
        EXPECT_EQ(sounds->effects().size(), clicks + 1) << c.button << ": the click";
        // No time is advanced between the tap and this check, so a menu that left by its slide
        // would still be found.
        EXPECT_EQ(childOf<MenuLayer>(*owner), nullptr) << c.button << ": the menu goes at once";
        // Exactly one child means the menu opened one screen and left nothing behind; front()
        // below also needs the list not to be empty.
        ASSERT_EQ(owner->getChildren().size(), 1u) << c.button;
        // A copy of the pointer, so the screen outlives its removal below. The name hides the
        // fixture's list of opened pages within this loop.
        const auto opened = owner->getChildren().front();
        EXPECT_TRUE(c.isIt(*opened)) << c.button;
        EXPECT_EQ(opened->getLocalZOrder(), c.zOrder) << c.button;
        opened->removeFromParent();
        // Lets requests an opened screen may have sent finish before the next case begins.
        waitForReplies();
    }
}

TEST_F(SideMenu, SupportOpensTheConfiguredPageInTheBrowserAndTheMenuStays) {
    g_bNewVersion = true;
    ASSERT_TRUE(config::load(R"({"fp":"http://portal.example/mobile/support"})"));
    auto menu = openMenu();
    tap(widget(*menu, "btnHoTro"));
    EXPECT_EQ(opened, std::vector<std::string>{"http://portal.example/mobile/support"});
    EXPECT_EQ(childOf<MenuLayer>(*owner), menu);
}

TEST_F(SideMenu, ATouchBesideTheBodySlidesItOutInAThirdOfASecondThenTheMenuGoes) {
    auto menu = openMenu();
    auto& body = widget(*menu, "imgMenu");
    const engine::Vec2 home = body.getPosition();
    // A touch on the body between its buttons is the body's.
    touchAt(body.convertToWorldSpace(engine::Vec2(10, body.getContentSize().height / 2)));
    // One second is about three slides long, so a slide wrongly begun would have removed the menu
    // by now.
    testsupport::advance(1);
    EXPECT_EQ(childOf<MenuLayer>(*owner), menu);
    EXPECT_EQ(body.getPosition(), home);

    touchAt({300, 360});
    testsupport::advance(MenuLayer::kSlideSeconds / 2);
    EXPECT_EQ(childOf<MenuLayer>(*owner), menu) << "sliding";
    touchAt({300, 360});  // a second touch during the slide changes nothing
    // The two halves make one full slide. Had the touch in between restarted it, the menu would
    // still be here; had it added a second one, the body would end beyond one kSlideDistance.
    testsupport::advance(MenuLayer::kSlideSeconds / 2);
    EXPECT_EQ(childOf<MenuLayer>(*owner), nullptr);
    EXPECT_FLOAT_EQ(body.getPosition().x, home.x + MenuLayer::kSlideDistance);
}

TEST_F(SideMenu, TheExitDialogStaysOnTheOwnerAfterTheMenuIsGone) {
    auto menu = openMenu();
    tap(widget(*menu, "btnExit"));
    // Longer than a slide, so the dialog is shown to live on its own and not with the menu.
    testsupport::advance(1);
    auto dialog = childOf<DialogLayer>(*owner);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getLocalZOrder(), MenuLayer::kZOrderScreen);
    EXPECT_EQ(ends, 0);
}

}  // namespace
