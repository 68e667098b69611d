/*
 * Tests the helpers that screens share: click handlers, the waiting dialog and the message dialog.
 * The fixture supplies a screen, a recording audio backend and simulated time and taps. Dialogs
 * are found on the screen by tag, and the tests follow them from being added, through stacking and
 * timeout, to removal.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/ScreenHelpers.h"
#include "app/ScreenWidgets.h"
#include "app/Session.h"
#include "engine/ui/Text.h"
#include "tests/ui/DialogTest.h"
#include "ui/DialogLayer.h"

namespace dialogtest {
namespace {

using ScreenHelpers = DialogTest;

// The children of the screen under `tag`.
std::vector<std::shared_ptr<engine::Node>> childrenTagged(const engine::Node& screen, int tag) {
    // Collects every match because getChildByTag returns a single node and could not reveal a
    // duplicate.
    std::vector<std::shared_ptr<engine::Node>> found;
    for (const auto& child : screen.getChildren()) {
        if (child->getTag() == tag) found.push_back(child);
    }
    return found;
}

// A screen whose clicks record, at each call, how many sounds had played before it.
struct ClickScreen : engine::Node {
    // Borrowed from the fixture and set by the test before the first click.
    engine::RecordingAudioBackend* audio = nullptr;
    std::vector<std::string> calls;
    void touchPlain() { calls.push_back("plain after " + std::to_string(audio->effects().size())); }
    void touchWithSender(engine::ui::Widget* sender) {
        calls.push_back(std::string(sender ? sender->getName() : "none") + " after " +
                        std::to_string(audio->effects().size()));
    }
};

TEST_F(ScreenHelpers, AClickPlaysTheClickSoundThenCallsItsHandlerOnlyWhenTheTouchEnds) {
    using engine::ui::TouchPhase;
    auto clicks = std::make_shared<ClickScreen>();
    clicks->audio = audio;
    auto button = engine::ui::Widget::create();
    button->setName("btnGo");
    // Both handler forms are covered, without arguments and with the clicked widget. The click
    // holds the screen weakly, so it does not keep the screen alive.
    const auto plain = weakClick(*clicks, &ClickScreen::touchPlain);
    const auto withSender = weakClick(*clicks, &ClickScreen::touchWithSender);
    for (const TouchPhase phase : {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Cancelled}) {
        plain(button.get(), phase);
        withSender(button.get(), phase);
    }
    EXPECT_TRUE(clicks->calls.empty());
    EXPECT_TRUE(audio->effects().empty());

    plain(button.get(), TouchPhase::Ended);
    withSender(button.get(), TouchPhase::Ended);
    // The first click has already played its sound when the handler runs, giving 1, and the second
    // click raises the count to 2. A handler called before its sound would record 0 and 1.
    EXPECT_EQ(clicks->calls, (std::vector<std::string>{"plain after 1", "btnGo after 2"}));

    // A screen that is gone neither hears the click nor sounds it.
    std::weak_ptr<ClickScreen> watch = clicks;
    // Releases the only owner, while both click handlers still exist and can be called.
    clicks.reset();
    ASSERT_TRUE(watch.expired());
    plain(button.get(), TouchPhase::Ended);
    withSender(button.get(), TouchPhase::Ended);
    // The count is still 2 from the earlier clicks, so the two late ones added no sound.
    EXPECT_EQ(audio->effects().size(), 2u);
}

TEST_F(ScreenHelpers, AddLoadingKeepsOneWaitingDialogOverEverything) {
    addLoading(*screen);
    // Holding the first dialog keeps its address from being reused, so the comparison with the new
    // one below is reliable.
    const auto first = screen->getChildByTag(kTagLoading);
    addLoading(*screen);
    const auto loading = childrenTagged(*screen, kTagLoading);
    ASSERT_EQ(loading.size(), 1u);
    EXPECT_NE(loading[0], first) << "the new dialog replaces the old one";
    EXPECT_EQ(loading[0]->getLocalZOrder(), kZOrderLoading);
    // Asserted because the widget lookup after it needs a real dialog.
    ASSERT_NE(std::dynamic_pointer_cast<DialogLayer>(loading[0]), nullptr);
    EXPECT_TRUE(shown(widget(*loading[0], "imgLoading").get()));
}

TEST_F(ScreenHelpers, TheWaitingDialogOfAddLoadingGoesAfter40SecondsFromItsLastAdding) {
    addLoading(*screen);
    testsupport::advance(30);
    addLoading(*screen);
    // 69 seconds have passed since the first adding but only 39 since the second, so the dialog is
    // still there. The next second completes the 40. If the first dialog's timer still counted,
    // the new dialog would be gone by now.
    testsupport::advance(39);
    EXPECT_NE(screen->getChildByTag(kTagLoading), nullptr);
    testsupport::advance(1);
    EXPECT_EQ(screen->getChildByTag(kTagLoading), nullptr);
}

TEST_F(ScreenHelpers, RemoveLoadingRemovesTheWaitingDialogAndIsHarmlessWithout) {
    // A node under another tag stands in for an open dialog. The first removal finds no waiting
    // dialog and must leave this one alone.
    screen->addChild(engine::Node::create(), 0, kTagDialog);
    removeLoading(*screen);
    EXPECT_EQ(screen->getChildren().size(), 1u);
    addLoading(*screen);
    removeLoading(*screen);
    EXPECT_EQ(screen->getChildByTag(kTagLoading), nullptr);
    EXPECT_NE(screen->getChildByTag(kTagDialog), nullptr) << "other dialogs stay";
    testsupport::advance(1);
}

TEST_F(ScreenHelpers, ShowMessageAddsAMessageDialogThatItsCloseButtonRemoves) {
    // Even the full lobby shows no OK on a message: it has no action.
    for (bool newVersion : {false, true}) {
        g_bNewVersion = newVersion;
        showMessage(*screen, "Số dư không đủ");
        const auto dialog = screen->getChildByTag(kTagDialog);
        ASSERT_NE(std::dynamic_pointer_cast<DialogLayer>(dialog), nullptr);
        EXPECT_EQ(dialog->getLocalZOrder(), kZOrderDialog);
        EXPECT_EQ(widgetIn<engine::ui::Text>(*dialog, "pnlNonify", "lblNotify")->getString(),
                  "Số dư không đủ");
        EXPECT_EQ(widgetIn<engine::ui::Text>(*dialog, "pnlNonify", "lbTitle")->getString(), "THÔNG BÁO");
        EXPECT_FALSE(shown(widgetIn(*dialog, "pnlNonify", "btnOK").get()));
        // Closing also clears the screen for the second pass, which would otherwise find the first
        // pass's dialog under the same tag.
        tap(*widgetIn(*dialog, "pnlNonify", "btnClose"));
        EXPECT_EQ(screen->getChildByTag(kTagDialog), nullptr);
    }
}

TEST_F(ScreenHelpers, TheWaitingDialogCoversTheMessageAndTakesItsTouches) {
    showMessage(*screen, "Lỗi kết nối");
    addLoading(*screen);
    const auto message = screen->getChildByTag(kTagDialog);
    // The message was added first and the waiting dialog lies above it, so this tap does not reach
    // the close button.
    tap(*widgetIn(*message, "pnlNonify", "btnClose"));
    EXPECT_EQ(screen->getChildByTag(kTagDialog), message) << "the spinner is modal";
    removeLoading(*screen);
    // The same tap works once the waiting dialog is gone, which shows that the cover alone had
    // blocked it.
    tap(*widgetIn(*message, "pnlNonify", "btnClose"));
    EXPECT_EQ(screen->getChildByTag(kTagDialog), nullptr);
}

}  // namespace
}  // namespace dialogtest
