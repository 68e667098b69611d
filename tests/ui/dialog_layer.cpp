/*
 * Drives the dialog's waiting, confirm and exit forms as a player would: a factory builds the
 * dialog, the test adds it to a node of the running scene, and taps go through the touch
 * dispatcher. Results are read from the recorded sounds and host messages, from the counters of
 * the Screen node and from whether the dialog still has a parent. Tests that touch the confirm
 * form's OK button set g_bNewVersion first, since without it that button stays hidden. Time moves
 * on through testsupport::advance, so the 40 second limit needs no real waiting.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/BuildSettings.h"
#include "app/ScreenHelpers.h"
#include "app/Session.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "tests/ui/DialogTest.h"
#include "ui/DialogLayer.h"

namespace dialogtest {
namespace {

using engine::ui::Text;
using engine::ui::Widget;

// A screen that opens confirm dialogs bound to its own methods.
class Screen : public engine::Node {
public:
    // Counts first and runs the hook last, because a hook may give up the last outside owner of
    // this screen; no member is used after it returns.
    void onOk() {
        ++oks;
        if (whenOk) whenOk();
    }
    void onClose() {
        ++closes;
        if (whenClose) whenClose();
    }

    int oks = 0;
    int closes = 0;
    // Optional hooks that run inside the button's action; while they are empty an action only
    // counts.
    std::function<void()> whenOk;
    std::function<void()> whenClose;
};

using Method = void (Screen::*)();

// Adds a target beside the plain screen node, so that a dialog's actions land on an object whose
// counters the test can read.
class DialogLayerTest : public DialogTest {
protected:
    void SetUp() override {
        // The base goes first because the scene used below comes from it.
        DialogTest::SetUp();
        target = std::make_shared<Screen>();
        scene->addChild(target);
    }
    void TearDown() override {
        // Dropped before the base tears the scene down, so the fixture does not keep the target
        // alive past it. A target that a test has already reset does no harm here.
        target.reset();
        DialogTest::TearDown();
    }

    // A confirm dialog of the target, added as the screens add it.
    std::shared_ptr<DialogLayer> openConfirm(Method ok, Method close, const std::string& message = "Nội dung",
                                             const std::string& title = "") {
        auto dialog = DialogLayer::createDialogConfirm(target.get(), ok, close, message, title);
        target->addChild(dialog, kZOrderDialog, kTagDialog);
        return dialog;
    }

    // The test still holds a closed dialog, so the object lives on and only the missing parent
    // tells that it was closed.
    bool isOpen(const std::shared_ptr<DialogLayer>& dialog) const { return dialog->getParent() != nullptr; }

    std::shared_ptr<Screen> target;
};

TEST_F(DialogLayerTest, WaitingDialogTurnsItsSpinnerAndRemovesItselfAfterExactly40Seconds) {
    auto dialog = DialogLayer::createDialogWaiting();
    screen->addChild(dialog, kZOrderLoading, kTagLoading);
    auto spinner = widget(*dialog, "imgLoading");
    ASSERT_NE(spinner, nullptr);
    EXPECT_TRUE(shown(spinner.get()));
    EXPECT_FALSE(shown(widget(*dialog, "pnlNonify").get()));
    EXPECT_FALSE(shown(widget(*dialog, "pnlThoat").get()));

    // 90 degrees in a quarter of a second is one full turn a second.
    testsupport::advance(0.25);
    EXPECT_NEAR(spinner->getRotation(), 90, 0.5);

    // Together with the 0.25 s above this makes 40 - 1/60 s, so the dialog must still be there;
    // the single frame that follows completes the 40 s.
    testsupport::advance(DialogLayer::kWaitingSeconds - 0.25 - 1.0 / 60);
    EXPECT_EQ(screen->getChildByTag(kTagLoading), dialog) << "one frame before 40 s";
    testsupport::advance(1.0 / 60);
    EXPECT_EQ(screen->getChildByTag(kTagLoading), nullptr);
    EXPECT_EQ(dialog->getParent(), nullptr);
}

TEST_F(DialogLayerTest, WaitingDialogCountsOnlyTheTimeItRuns) {
    auto dialog = DialogLayer::createDialogWaiting();
    // 60 s is longer than the whole limit, so a countdown that began at creation would already be
    // over. The 39 s and 1 s after addChild must make up the 40 s alone.
    testsupport::advance(60);  // built, not yet on a screen
    screen->addChild(dialog, kZOrderLoading, kTagLoading);
    testsupport::advance(39);
    EXPECT_TRUE(isOpen(dialog));
    testsupport::advance(1);
    EXPECT_FALSE(isOpen(dialog));
}

TEST_F(DialogLayerTest, ConfirmShowsItsTextAndTitleInTheConfirmPanelOnly) {
    struct Case {
        const char* title;
        const char* shownTitle;
    } cases[] = {
        {"", "THÔNG BÁO"},  // the layout's own
        {"Cập nhật", "Cập nhật"},
    };
    for (const auto& c : cases) {
        // Each round closes its dialog before the next one opens, as all of them go under the same
        // parent with the same tag.
        auto dialog = openConfirm(&Screen::onOk, nullptr, "Bạn chưa đăng nhập", c.title);
        auto notify = widgetIn<Text>(*dialog, "pnlNonify", "lblNotify");
        auto title = widgetIn<Text>(*dialog, "pnlNonify", "lbTitle");
        ASSERT_TRUE(notify && title);
        EXPECT_EQ(notify->getString(), "Bạn chưa đăng nhập");
        EXPECT_TRUE(shown(notify.get()));
        EXPECT_EQ(title->getString(), c.shownTitle);
        EXPECT_FALSE(shown(widget(*dialog, "pnlThoat").get()));
        EXPECT_FALSE(shown(widget(*dialog, "imgLoading").get()));
        EXPECT_EQ(widgetIn(*dialog, "pnlNonify", "btnOK")->getTag(), DialogLayer::kTagConfirmOk);
        dialog->closeDialog();
    }
}

// OK needs both the flag and an ok action: {true, onOk, nullptr} shows it, {true, nullptr,
// onClose} and {false, onOk, onClose} do not. The close button shows in each row, so the player
// always has a way out.
TEST_F(DialogLayerTest, OkShowsOnlyWithAnOkActionInTheFullLobby) {
    struct Case {
        bool newVersion;
        Method ok;
        Method close;
        bool okShown;
    } cases[] = {
        {true, &Screen::onOk, nullptr, true},
        {true, &Screen::onOk, &Screen::onClose, true},
        {true, nullptr, &Screen::onClose, false},
        {true, nullptr, nullptr, false},
        {false, &Screen::onOk, &Screen::onClose, false},
        {false, &Screen::onOk, nullptr, false},
        {false, nullptr, nullptr, false},
    };
    for (const auto& c : cases) {
        // Set before the dialog is built, so that the factory already sees this row's value.
        g_bNewVersion = c.newVersion;
        auto dialog = openConfirm(c.ok, c.close);
        EXPECT_EQ(shown(widgetIn(*dialog, "pnlNonify", "btnOK").get()), c.okShown)
            << "new version " << c.newVersion << ", ok " << (c.ok != nullptr) << ", close "
            << (c.close != nullptr);
        EXPECT_TRUE(shown(widgetIn(*dialog, "pnlNonify", "btnClose").get()));
        dialog->closeDialog();
    }
}

TEST_F(DialogLayerTest, ButtonsCallTheirActionOnceAfterTheClickAndLeaveTheDialogOpen) {
    g_bNewVersion = true;
    struct Case {
        const char* button;
        Method ok;
        Method close;
        int oks, closes;
        bool staysOpen;
    } cases[] = {
        {"btnOK", &Screen::onOk, &Screen::onClose, 1, 0, true},
        {"btnClose", &Screen::onOk, &Screen::onClose, 0, 1, true},
        {"btnClose", nullptr, &Screen::onClose, 0, 1, true},
        {"btnClose", &Screen::onOk, nullptr, 0, 0, false},  // no close action: the dialog goes
        {"btnClose", nullptr, nullptr, 0, 0, false},
    };
    for (const auto& c : cases) {
        // The target and the recorder are shared by all rows, so both start again from zero.
        target->oks = target->closes = 0;
        audio->clear();
        std::vector<size_t> clicksHeard;
        // Notes how many effects had played when the action ran. A 1 means the click came first, a
        // 0 would mean the action did; rows without an action leave the list empty and rely on the
        // counts below.
        target->whenOk = target->whenClose = [&] { clicksHeard.push_back(audio->effects().size()); };
        auto dialog = openConfirm(c.ok, c.close);
        tap(*widgetIn(*dialog, "pnlNonify", c.button));
        EXPECT_EQ(target->oks, c.oks) << c.button;
        EXPECT_EQ(target->closes, c.closes) << c.button;
        EXPECT_EQ(isOpen(dialog), c.staysOpen) << c.button;
        EXPECT_EQ(audio->effects(), std::vector<std::string>{kClick}) << c.button;
        for (size_t heard : clicksHeard)
            EXPECT_EQ(heard, 1u) << "the click plays before the action";
        // Needed for the rows that stay open; in the last two the dialog has already left the tree
        // and the call runs on one without a parent.
        dialog->closeDialog();
    }
}

TEST_F(DialogLayerTest, ButtonsActOnlyAtTheEndOfATouchOnThem) {
    g_bNewVersion = true;
    auto dialog = openConfirm(&Screen::onOk, &Screen::onClose);
    auto ok = widgetIn(*dialog, "pnlNonify", "btnOK");
    // Any point inside the button will do: this one is half the width across, at y 10 in the
    // button's own space.
    const engine::Vec2 centre = ok->convertToWorldSpace({ok->getContentSize().width / 2, 10});
    engine::TouchDispatcher::instance().touchBegan(centre);
    EXPECT_EQ(target->oks, 0) << "not when the touch begins";
    engine::TouchDispatcher::instance().touchEnded({5, 5});  // released outside the button
    EXPECT_EQ(target->oks, 0);
    // The click belongs to a completed tap, so a touch released elsewhere is silent too.
    EXPECT_TRUE(audio->effects().empty());
    // Shows that the button was live all along, so the zeros above come from the release point.
    tap(*ok);
    EXPECT_EQ(target->oks, 1);
}

// The action runs while the button is still handling its touch, so removing the dialog, or the
// screen that holds it, must not free anything that the rest of the touch still uses.
TEST_F(DialogLayerTest, AnActionMayRemoveTheDialogOrItsWholeScreenWhileTheTouchRuns) {
    g_bNewVersion = true;
    struct Case {
        const char* button;
        bool removeScreen;
    } cases[] = {{"btnOK", false}, {"btnClose", false}, {"btnOK", true}, {"btnClose", true}};
    for (const auto& c : cases) {
        auto dialog = openConfirm(&Screen::onOk, &Screen::onClose);
        // Weak pointers watch both objects without keeping them alive.
        std::weak_ptr<Screen> weakTarget = target;
        std::weak_ptr<DialogLayer> weakDialog = dialog;
        auto end = [&] {
            if (c.removeScreen) {
                target->removeFromParent();
                target.reset();  // the last owner outside the tree
            } else {
                target->removeChildByTag(kTagDialog);
            }
        };
        target->whenOk = target->whenClose = end;
        auto button = widgetIn(*dialog, "pnlNonify", c.button);
        // Leaves the tree as the dialog's owner on the test's side; with this reference kept, the
        // removal could not destroy the dialog and the test would prove nothing.
        dialog.reset();
        tap(*button);
        button.reset();
        testsupport::advance(1.0 / 60);  // the frame releases what was removed
        EXPECT_TRUE(weakDialog.expired()) << c.button;
        // The screen goes only in the rows that remove it; in the others the fixture and the scene
        // still own it.
        EXPECT_EQ(weakTarget.expired(), c.removeScreen) << c.button;
        // Rows that removed the screen leave no target for the next row, so a new one takes its
        // place.
        if (!target) {
            target = std::make_shared<Screen>();
            scene->addChild(target);
        }
    }
}

TEST_F(DialogLayerTest, AnActionOfADestroyedTargetIsNeverCalled) {
    g_bNewVersion = true;
    int calls = 0;
    for (const char* button : {"btnOK", "btnClose"}) {
        // Never added to the scene, so the reset below destroys it at once. The count is kept in a
        // local because the screen's own counters die with it.
        auto other = std::make_shared<Screen>();
        other->whenOk = other->whenClose = [&] { ++calls; };
        // Held by another screen, so the dialog outlives its target.
        auto dialog =
            DialogLayer::createDialogConfirm(other.get(), &Screen::onOk, &Screen::onClose, "Nội dung", "");
        screen->addChild(dialog, kZOrderDialog, kTagDialog);
        other.reset();
        tap(*widgetIn(*dialog, "pnlNonify", button));
        EXPECT_EQ(calls, 0) << button;
        // With a living target a bound action leaves the dialog open; with a dead one the tap has
        // to close it instead.
        EXPECT_FALSE(isOpen(dialog)) << button << ": no dead button left on screen";
    }
}

// Opens the exit dialog for each test, with a local portal address that the Play test expects back
// as the market link. The base TearDown puts default build settings back.
class ExitDialogTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        BuildSettings settings;
        settings.portalMobileSite = "http://127.0.0.1:18080/m";
        installBuildSettings(settings);
        dialog = DialogLayer::createDialogExit();
        screen->addChild(dialog, 100);
    }

    // A failed assertion here returns from this helper only; the calling test is marked as failed
    // but runs on.
    void setConfiguration(const char* json) {
        g_rpDocumentInfo.Parse(json);
        ASSERT_FALSE(g_rpDocumentInfo.HasParseError());
    }

    // The lookup names its panel because both panels have a "btnClose", and the two OK buttons
    // differ only in case: "btnOk" here, "btnOK" in the confirm panel.
    std::shared_ptr<engine::ui::Widget> exitButton(const char* name) {
        return widgetIn(*dialog, "pnlThoat", name);
    }

    std::shared_ptr<DialogLayer> dialog;
};

TEST_F(ExitDialogTest, ShowsTheExitPanelOnly) {
    EXPECT_TRUE(shown(widget(*dialog, "pnlThoat").get()));
    EXPECT_FALSE(shown(widget(*dialog, "pnlNonify").get()));
    EXPECT_FALSE(shown(widget(*dialog, "imgLoading").get()));
    EXPECT_EQ(exitButton("btnOk")->getTag(), DialogLayer::kTagExitOk);
}

TEST_F(ExitDialogTest, OkEndsTheApplicationAfterTheClick) {
    tap(*exitButton("btnOk"));
    EXPECT_EQ(ends, 1);
    // Taken inside the end handler, so 1 proves that the click had played before the application
    // was told to end.
    EXPECT_EQ(effectsAtEnd, 1u);
    EXPECT_EQ(audio->effects(), std::vector<std::string>{kClick});
    EXPECT_TRUE(host->messages().empty());
}

TEST_F(ExitDialogTest, CloseOnlyRemovesTheDialog) {
    tap(*exitButton("btnClose"));
    EXPECT_EQ(dialog->getParent(), nullptr);
    EXPECT_EQ(ends, 0);
    EXPECT_TRUE(host->messages().empty());
    EXPECT_EQ(audio->effects(), std::vector<std::string>{kClick});
}

// The package is passed on only when appRef is an object whose package is a string. A missing
// appRef, a number or a plain string gives an empty call_string, and the message still goes out
// with its market link.
TEST_F(ExitDialogTest, PlayOpensThePortalAppAndRemovesTheDialog) {
    struct Case {
        const char* configuration;
        const char* package;
    } cases[] = {
        {R"({"appRef":{"package":"vn.vantor.portal"}})", "vn.vantor.portal"},
        {R"({"portal":"http://x"})", ""},
        {R"({"appRef":{"package":7}})", ""},
        {R"({"appRef":"vn.vantor.portal"})", ""},
    };
    for (const auto& c : cases) {
        // In the first round the dialog already exists at this point, so the configuration has to
        // be read at the tap, not when the dialog is built.
        setConfiguration(c.configuration);
        host->clear();
        audio->clear();
        // Each tap on Play removes the dialog, so every round after the first builds a new one.
        if (!dialog->getParent()) {
            dialog = DialogLayer::createDialogExit();
            screen->addChild(dialog, 100);
        }
        tap(*exitButton("btnPlay"));
        const engine::RecordingBridgeBackend::Message expected{
            "openApp",
            {{"name", "Tavo Vip"}, {"call_string", c.package}, {"marketLink", "http://127.0.0.1:18080/m"}}};
        EXPECT_EQ(host->messages(), std::vector{expected}) << c.configuration;
        EXPECT_EQ(dialog->getParent(), nullptr);
        EXPECT_EQ(audio->effects(), std::vector<std::string>{kClick});
        EXPECT_EQ(ends, 0);
    }
}

}  // namespace
}  // namespace dialogtest
