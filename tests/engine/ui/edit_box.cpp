/*
 * Checks text entry: what a box accepts, how it displays it, who has the focus, and how a box
 * replaces a placeholder image. Text goes in through the box's own calls, as a platform keyboard
 * would send it, while focus is mostly moved by taps. Boxes made by the fixture write their
 * callbacks into `events`, and the text input handler writes into `platform`, so a test can
 * compare whole sequences rather than single calls.
 */
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/render/Font.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/Image.h"
#include "engine/ui/Panel.h"
#include "engine/ui/Utf8.h"
#include "tests/engine/ui/UiTest.h"

namespace uitest {
namespace {

using Strings = std::vector<std::string>;

class EditBoxTest : public UiTest {
protected:
    // Adds a 200 x 40 box centred on `position`. Its callbacks share one list and prefix the box's
    // name, so the order of events across several boxes can be compared. The box joins the running
    // scene here, which it needs before it can take the focus.
    std::shared_ptr<EditBox> addBox(const std::string& name, Vec2 position) {
        auto box = EditBox::create({200, 40});
        box->setName(name);
        box->setPosition(position);
        box->setTextChangedCallback(
            [this, name](EditBox*, const std::string& text) { events.push_back(name + " text " + text); });
        box->setEditingDidBeginCallback([this, name](EditBox*) { events.push_back(name + " began"); });
        box->setEditingDidEndCallback([this, name](EditBox*) { events.push_back(name + " ended"); });
        box->setReturnCallback([this, name](EditBox*) { events.push_back(name + " return"); });
        scene->addChild(box);
        return box;
    }

    // Records what the platform is told: "start x,y" with the box's lower-left corner, or "stop".
    void listenAsThePlatform() {
        // The handler is shared by the boxes and captures this fixture, so it must not outlive the
        // test; UiTest::TearDown replaces it with an empty one.
        EditBox::setTextInputHandler([this](const EditBox::TextInputRequest& request) {
            platform.push_back(request.active
                                   ? "start " + std::to_string(static_cast<int>(request.area.minX())) + "," +
                                         std::to_string(static_cast<int>(request.area.minY()))
                                   : "stop");
        });
    }

    Strings events;
    Strings platform;
};

// ---- Length, modes, masking ---------------------------------------------------------------------

struct TypingCase {
    std::string name;
    int maxLength = 0;
    EditBox::InputMode mode = EditBox::InputMode::Any;
    Strings typed;
    std::string text;
    friend void PrintTo(const TypingCase& c, std::ostream* os) { *os << c.name; }
};

class EditBoxTyping : public EditBoxTest, public ::testing::WithParamInterface<TypingCase> {};

// The limit and the mode are set before the typing because they act on text as it is inserted.
// Only the final text is compared, after the last piece.
TEST_P(EditBoxTyping, KeepsWhatTheLimitAndTheModeAllow) {
    const TypingCase& c = GetParam();
    auto box = addBox("box", {300, 300});
    box->setMaxLength(c.maxLength);
    box->setInputMode(c.mode);
    for (const auto& piece : c.typed) {
        box->insertText(piece);
    }
    EXPECT_EQ(box->getText(), c.text);
}

// Limits count code points, not bytes, and span pieces: with a limit of 6, "Nạp" uses 3 and leaves
// room for " ti" out of " tiền". In the malformed case the cut-off sequence ending the first piece
// is dropped, not joined to the next piece; there the overlong C0 AF goes too, while E1 BA A3 is a
// whole "ả" and stays. Numeric mode takes ASCII digits only, so the Arabic-Indic digit is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditBoxTyping,
    ::testing::Values(
        // "Đăng nhập" is 9 code points in 13 bytes.
        TypingCase{
            .name = "LimitInCodePoints", .maxLength = 9, .typed = {"Đăng nhập", "!"}, .text = "Đăng nhập"},
        TypingCase{.name = "CutInsideAPiece", .maxLength = 5, .typed = {"Mật khẩu"}, .text = "Mật k"},
        TypingCase{.name = "CutAcrossPieces", .maxLength = 6, .typed = {"Nạp", " tiền"}, .text = "Nạp ti"},
        TypingCase{.name = "NoLimit", .typed = {"Chơi thử", " ", "Chơi thử"}, .text = "Chơi thử Chơi thử"},
        TypingCase{.name = "MalformedBytesDropped",
                   .typed = {"ph\xE1\xBA", "\xC0\xAF\xE1\xBA\xA3i"},
                   .text = "phải"},
        TypingCase{.name = "SingleLineDropsBreaks",
                   .mode = EditBox::InputMode::SingleLine,
                   .typed = {"a\nb\r\tc"},
                   .text = "abc"},
        TypingCase{.name = "AnyKeepsBreaks", .typed = {"a\nb"}, .text = "a\nb"},
        TypingCase{.name = "NumericKeepsDigits",
                   .mode = EditBox::InputMode::Numeric,
                   .typed = {"0912 abc 345", "٣"},
                   .text = "0912345"},
        TypingCase{.name = "PhoneKeepsPlus",
                   .mode = EditBox::InputMode::PhoneNumber,
                   .typed = {"+84 90"},
                   .text = "+8490"}),
    [](const auto& info) { return info.param.name; });

// Four deletions take "n", "ề", "i" and "t" from the end. "ề" is three bytes long and must go in
// one step.
TEST_F(EditBoxTest, DeleteBackwardRemovesWholeCodePoints) {
    auto box = addBox("box", {300, 300});
    box->insertText("Nạp tiền");
    Strings texts;
    for (int i = 0; i < 4; ++i) {
        box->deleteBackward();
        texts.push_back(box->getText());
        // Sanitizing drops malformed bytes, so text that comes back unchanged has no half-removed
        // code point.
        EXPECT_EQ(utf8::sanitize(box->getText()), box->getText());
    }
    EXPECT_EQ(texts, (Strings{"Nạp tiề", "Nạp ti", "Nạp t", "Nạp "}));
    box->setText("");
    box->deleteBackward();
    EXPECT_EQ(box->getText(), "");
}

// The placeholder is shown as written even with the password flag. "mậtkhẩu" has 7 code points,
// hence 7 masks, and the uncommitted "ơ" is masked as well and adds an eighth.
TEST_F(EditBoxTest, APasswordShowsOneMaskPerCodePoint) {
    auto box = addBox("box", {300, 300});
    box->setInputFlag(EditBox::InputFlag::Password);
    box->setPlaceholder("Mật khẩu");
    EXPECT_EQ(box->getDisplayedText(), "Mật khẩu");
    box->insertText("mậtkhẩu");
    EXPECT_EQ(box->getText(), "mậtkhẩu");
    EXPECT_EQ(box->getDisplayedText(), "*******");
    box->setComposition("ơ");
    EXPECT_EQ(box->getDisplayedText(), "********");
}

// Each composition replaces the one before, so "ơ" takes the place of "o" instead of following it.
// Inserting "ơi" then replaces the composition: "Ch" plus "ơi" is 4 code points, just within the
// limit. The text callback fires for the two insertions and not for the compositions.
TEST_F(EditBoxTest, ACompositionShowsButIsOnlyTextOnceCommitted) {
    auto box = addBox("box", {300, 300});
    box->setMaxLength(4);
    box->insertText("Ch");
    box->setComposition("o");
    box->setComposition("ơ");
    EXPECT_EQ(box->getText(), "Ch");
    EXPECT_EQ(box->getDisplayedText(), "Chơ");
    box->insertText("ơi");
    EXPECT_EQ(box->getText(), "Chơi");
    EXPECT_EQ(box->getComposition(), "");
    EXPECT_EQ(box->getDisplayedText(), "Chơi");
    EXPECT_EQ(events, (Strings{"box text Ch", "box text Chơi"}));
}

// ---- Focus --------------------------------------------------------------------------------------

TEST_F(EditBoxTest, ATapMovesTheFocusAndThePlatformHearsEachStartAndTheStop) {
    listenAsThePlatform();
    auto first = addBox("first", {300, 300});    // (200, 280) to (400, 320)
    auto second = addBox("second", {300, 200});  // (200, 180) to (400, 220)
    EXPECT_EQ(EditBox::focused(), nullptr);
    tap({300, 300});
    EXPECT_EQ(EditBox::focused(), first.get());
    // Moving the focus ends editing in the first box before it begins in the second. The platform
    // gets a second start with the new area and no stop in between; the stop comes when return
    // leaves no box focused.
    tap({300, 200});
    EXPECT_EQ(EditBox::focused(), second.get());
    EXPECT_FALSE(first->isFocused());
    second->insertText("x");
    second->pressReturn();
    EXPECT_EQ(EditBox::focused(), nullptr);
    EXPECT_EQ(events, (Strings{"first began", "first ended", "second began", "second text x", "second return",
                               "second ended"}));
    EXPECT_EQ(platform, (Strings{"start 200,280", "start 200,180", "stop"}));
}

// The drag begins on the box but ends at (600, 600), outside its 200 to 400 by 280 to 320.
TEST_F(EditBoxTest, ATouchThatEndsOffTheBoxDoesNotFocusIt) {
    auto box = addBox("box", {300, 300});
    drag({300, 300}, {600, 600});
    EXPECT_EQ(EditBox::focused(), nullptr);
}

TEST_F(EditBoxTest, OnlyABoxInTheRunningSceneHasTheFocus) {
    listenAsThePlatform();
    auto box = addBox("box", {300, 300});
    box->setFocused(true);
    box->setComposition("ă");
    // Leaving the scene must drop the focus, discard the pending composition and send the platform
    // its stop.
    box->removeFromParent();
    EXPECT_EQ(EditBox::focused(), nullptr);
    EXPECT_EQ(box->getComposition(), "");

    // This box was never added to a scene, so its request is refused with a log line, and the
    // platform hears no second start.
    auto loose = EditBox::create({100, 40});
    loose->setFocused(true);
    EXPECT_EQ(EditBox::focused(), nullptr);
    EXPECT_TRUE(logged("only a box in the running scene"));
    EXPECT_EQ(platform, (Strings{"start 200,280", "stop"}));
}

TEST_F(EditBoxTest, AFocusedBoxShowsABlinkingCaretAfterItsText) {
    auto box = addBox("box", {300, 300});  // its text area starts at x = 210
    box->setFontName("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    box->setFontSize(24);
    // Draws a fresh frame for each probe, since the caret depends on the current virtual time. The
    // last argument of near() is the tolerance allowed for the caret's white.
    const auto caretShows = [this](float x) {
        drawFrame();
        return near(pixelAt(x, 300), rendertest::kWhite, 40);
    };
    // With no text and no focus this spot is not white, so white found here later is the caret.
    EXPECT_FALSE(caretShows(211));
    box->setFocused(true);
    EXPECT_TRUE(caretShows(211));
    testsupport::advance(EditBox::kCaretBlinkSeconds);
    EXPECT_FALSE(caretShows(211));
    testsupport::advance(EditBox::kCaretBlinkSeconds);
    EXPECT_TRUE(caretShows(211));
    box->insertText("ii");
    // Uses the box's own font file and size, so the measured width of "ii" tells where the caret
    // has moved to.
    const auto font = Font::get("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 24);
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(caretShows(210 + static_cast<float>(font->measureWidth("ii")) + 2));
    box->setFocused(false);
    testsupport::advance(EditBox::kCaretBlinkSeconds);
    EXPECT_FALSE(caretShows(211));
}

// ---- Standing in for a layout's placeholder image -----------------------------------------------

TEST_F(EditBoxTest, ABoxOverAPlaceholderTakesItsPlaceAndIsFoundByEitherName) {
    auto form = Panel::create();
    auto placeholder = Image::create();
    placeholder->setName("imgEdt1");
    placeholder->setContentSize({300, 50});
    placeholder->setScale(0.5f);
    placeholder->setPosition({400, 500});
    form->addChild(placeholder);
    scene->addChild(form);

    // The box takes the size as scaled, 300 x 50 at 0.5 giving 150 x 25, and copies the position.
    // That position is relative to the parent, so the box has to be added to the placeholder's own
    // parent.
    auto box = EditBox::createOver(*placeholder);
    box->setName("userName");
    form->addChild(box);
    EXPECT_FALSE(placeholder->isVisible());
    EXPECT_EQ(box->getContentSize(), Size(150, 25));
    EXPECT_EQ(box->getPosition(), Vec2(400, 500));
    EXPECT_EQ(box->getSourceName(), "imgEdt1");
    EXPECT_EQ(EditBox::find(*scene, "imgEdt1"), box);
    EXPECT_EQ(EditBox::find(*scene, "userName"), box);
    EXPECT_EQ(EditBox::find(*scene, "imgEdt2"), nullptr);
}

}  // namespace
}  // namespace uitest
