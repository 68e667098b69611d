// The script driver against scenes built for the case, with a host that runs virtual time.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "desktop/ScriptDriver.h"
#include "engine/event/TouchDispatcher.h"
#include "engine/ui/Button.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/Image.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Panel.h"
#include "engine/ui/Text.h"
#include "support/SceneTest.h"

namespace {

using namespace engine;
using namespace engine::ui;

// Plays the program around the driver: it moves the scene's time forward without really waiting,
// and keeps the waits and shots the driver asked for.
class FakeHost : public ScriptDriver::Host {
public:
    bool runFor(double seconds) override {
        waits.push_back(seconds);
        testsupport::advance(seconds);
        // False tells the driver that the program was stopped; the time has passed all the same.
        return !stopped;
    }
    bool saveScreenshot(const std::string& path) override {
        // Noted before the result is known, so a shot that fails is in the list too.
        shots.push_back(path);
        return path != "unwritable.png";
    }
    double frameInterval() const override { return 1.0 / 60; }

    std::vector<double> waits;
    std::vector<std::string> shots;
    bool stopped = false;
};

class ScriptRun : public testsupport::SceneTest {
protected:
    void TearDown() override {
        // A test may install a handler that captures its own locals, so it must not stay behind.
        EditBox::setTextInputHandler({});
        SceneTest::TearDown();
    }

    // Runs the script; the error is empty when it passed.
    std::string run(const std::string& script) {
        ScriptDriver driver;
        std::string error;
        // The prefix tells a script that was refused from one that failed while running.
        if (!driver.parse(script, "t.txt", error)) return "parse: " + error;
        // One host serves all the runs of a test, so its waits and shots add up until the test
        // clears them.
        return driver.run(host, error) ? "" : error;
    }

    // A touchable panel that counts the taps that end on it.
    std::shared_ptr<Panel> target(const std::string& name, Rect frame, int* taps) {
        auto panel = Panel::create();
        panel->setName(name);
        panel->setContentSize(frame.size);
        panel->setPosition(frame.origin);
        panel->setTouchEnabled(true);
        // Keeps the caller's pointer, so the counter must live as long as the panel can be
        // touched. A cancelled touch does not count as a tap.
        panel->setTouchCallback([taps](Widget*, TouchPhase phase) {
            if (phase == TouchPhase::Ended) ++*taps;
        });
        return panel;
    }

    FakeHost host;
};

TEST_F(ScriptRun, TapGoesToTheFrontmostVisibleWidgetOfTheName) {
    // The two panels share a name but do not overlap, so the counters show which one the driver
    // picked, not which one happened to cover the other.
    int back = 0, front = 0;
    scene->addChild(target("btnA", Rect(100, 100, 200, 100), &back));
    auto frontA = target("btnA", Rect(600, 100, 200, 100), &front);
    scene->addChild(frontA);

    EXPECT_EQ(run("tap btnA\n"), "");
    EXPECT_EQ(front, 1);
    EXPECT_EQ(back, 0);
    // With the front one hidden, the same name must lead to the one behind.
    frontA->setVisible(false);
    EXPECT_EQ(run("tap btnA\n"), "");
    EXPECT_EQ(back, 1);
    EXPECT_EQ(front, 1);
}

TEST_F(ScriptRun, WidgetsUnderAHiddenParentAreNotOnScreen) {
    int taps = 0;
    auto dialog = Panel::create();
    dialog->setName("pnlDialog");
    dialog->setContentSize({400, 300});
    dialog->addChild(target("btnOk", Rect(10, 10, 100, 50), &taps));
    scene->addChild(dialog);
    dialog->setVisible(false);

    // A name that is nowhere in the scene passes expect-hidden. For a widget that is itself
    // visible, the error names the parent that hides it.
    struct Case {
        const char* script;
        const char* error;
    } hidden[] = {
        {"expect-hidden btnOk\nexpect-hidden pnlDialog\nexpect-hidden pnlNeverThere\n", ""},
        {"expect-visible btnOk\n",
         "t.txt:1: expect-visible btnOk: \"btnOk\" is inside a hidden \"pnlDialog\""},
        {"expect-visible pnlDialog\n", "t.txt:1: expect-visible pnlDialog: \"pnlDialog\" is hidden"},
        {"tap btnOk\n", "t.txt:1: tap btnOk: \"btnOk\" is inside a hidden \"pnlDialog\""},
    };
    for (const auto& c : hidden)
        EXPECT_EQ(run(c.script), c.error) << c.script;
    // The refused tap must not have sent a touch at all.
    EXPECT_EQ(taps, 0);

    dialog->setVisible(true);
    EXPECT_EQ(run("expect-visible btnOk\ntap btnOk\n"), "");
    EXPECT_EQ(run("expect-hidden btnOk\n"), "t.txt:1: expect-hidden btnOk: \"btnOk\" is on screen");
    EXPECT_EQ(taps, 1);
}

TEST_F(ScriptRun, AnItemScrolledOutOfItsListCannotBeTappedUntilDraggedIntoView) {
    auto list = ListView::create();
    list->setContentSize({300, 200});
    list->setPosition({100, 100});
    list->setName("lvRows");
    scene->addChild(list);
    int taps[6] = {};
    // Six rows of 80 need at least 480 in a list 200 high, so the last one starts out of view.
    for (int i = 0; i < 6; ++i)
        list->pushBackCustomItem(target("row" + std::to_string(i), Rect(0, 0, 300, 80), &taps[i]));

    EXPECT_EQ(run("tap row5\n"),
              "t.txt:1: tap row5: \"row5\" is clipped away by a scrolling parent at its centre; bring it "
              "into view first");
    // The drag goes further than the list has to scroll; the wait gives it time to settle before
    // the tap looks for the row.
    EXPECT_EQ(run("drag lvRows 0 400\nwait 1\ntap row5\n"), "");
    EXPECT_EQ(taps[5], 1);
}

TEST_F(ScriptRun, DragBeginsAtTheCentreMovesAFrameApartAndEndsAtTheOffset) {
    int taps = 0;
    auto pad = target("pad", Rect(100, 100, 600, 400), &taps);
    scene->addChild(pad);
    EXPECT_EQ(run("drag pad 200 -100\n"), "");
    // The centre of the panel is (100 + 600 / 2, 100 + 400 / 2) = (400, 300); the offset (200,
    // -100) leads to (600, 200).
    EXPECT_EQ(pad->getTouchBeganPosition(), Vec2(400, 300));
    EXPECT_EQ(pad->getTouchEndPosition(), Vec2(600, 200));
    // The drag is spread over five waits of one frame each, so the game sees it move and not jump.
    EXPECT_EQ(host.waits, std::vector<double>(5, 1.0 / 60));
    // The finger must be lifted again, or the next command would begin with a touch still down.
    EXPECT_FALSE(TouchDispatcher::instance().isTouching());
}

TEST_F(ScriptRun, TypeFindsTheBoxByItsOwnOrItsPlaceholdersNameAndGivesItTheFocus) {
    auto placeholder = Image::create();
    placeholder->setName("imgEdtUser");
    placeholder->setContentSize({320, 52});
    placeholder->setPosition({640, 500});
    scene->addChild(placeholder);
    // This box gets no name of its own here; the script has to reach it by the name of its
    // placeholder.
    auto user = EditBox::createOver(*placeholder);
    scene->addChild(user);
    auto password = EditBox::create({320, 52});
    password->setName("edtPassword");
    password->setPosition({640, 400});
    scene->addChild(password);
    std::vector<bool> textInput;
    // Captures a local by reference, which is why TearDown empties the handler.
    EditBox::setTextInputHandler([&](const EditBox::TextInputRequest& r) { textInput.push_back(r.active); });

    EXPECT_EQ(run("type imgEdtUser Nguyễn Lan\n"
                  "expect-text imgEdtUser Nguyễn Lan\n"
                  "type edtPassword bí mật\n"
                  "expect-text edtPassword bí mật\n"),
              "");
    EXPECT_EQ(user->getText(), "Nguyễn Lan");
    EXPECT_EQ(password->getText(), "bí mật");
    // Typing into the second box has moved the focus there from the first.
    EXPECT_EQ(EditBox::focused(), password.get());
    ASSERT_FALSE(textInput.empty());
    EXPECT_TRUE(textInput.back()) << "the platform was not asked to start text input";
}

TEST_F(ScriptRun, TypeIntoACoveredBoxFailsInsteadOfTypingBlind) {
    auto box = EditBox::create({320, 52});
    box->setName("edtPassword");
    box->setPosition({640, 400});
    scene->addChild(box);
    int coverTaps = 0;
    // Added after the box and as large as the screen, so it lies in front and takes the touch.
    scene->addChild(target("pnlModal", Rect(0, 0, 1280, 720), &coverTaps));

    // The box itself is visible, so the tap is made; the command fails only because the focus did
    // not follow, and no text is entered.
    EXPECT_EQ(run("type edtPassword abc\n"),
              "t.txt:1: type edtPassword abc: tapping \"edtPassword\" did not give it the focus (something "
              "in front "
              "of it took the touch)");
    EXPECT_EQ(box->getText(), "");
    EXPECT_EQ(coverTaps, 1) << "the tap went where a player's would";
}

TEST_F(ScriptRun, ExpectTextReadsTextsButtonTitlesAndEditBoxes) {
    auto text = Text::create("1.250.000");
    text->setName("lbBit");
    scene->addChild(text);
    auto button = Button::create();
    button->setName("btnLogin");
    button->setTitleText("Đăng nhập");
    scene->addChild(button);
    auto box = EditBox::create({100, 40});
    box->setName("edtEmpty");
    scene->addChild(box);
    auto panel = Panel::create();
    panel->setName("pnlMain");
    scene->addChild(panel);

    // expect-text without a text asks for an empty one, which the new edit box has.
    EXPECT_EQ(run("expect-text lbBit 1.250.000\nexpect-text btnLogin Đăng nhập\nexpect-text edtEmpty\n"), "");
    // The text is compared exactly: the blank at the end of the line is part of it and makes the
    // check fail.
    EXPECT_EQ(run("expect-text lbBit 1.250.000 \n"),
              "t.txt:1: expect-text lbBit 1.250.000 : it shows \"1.250.000\"");
    EXPECT_EQ(run("expect-text pnlMain x\n"),
              "t.txt:1: expect-text pnlMain x: \"pnlMain\" shows no text (not a text, button or edit box)");
}

TEST_F(ScriptRun, WaitsAndShotsGoToTheHostAndAStopEndsTheRun) {
    // A wait of 0 is still passed on to the host, as the next line shows.
    EXPECT_EQ(run("wait 1.5\nshot a.png\nwait 0\n"), "");
    EXPECT_EQ(host.waits, (std::vector<double>{1.5, 0}));
    EXPECT_EQ(host.shots, std::vector<std::string>{"a.png"});
    EXPECT_EQ(run("\nshot unwritable.png\nshot b.png\n"),
              "t.txt:2: shot unwritable.png: cannot write the screenshot");
    host.stopped = true;
    EXPECT_EQ(run("wait 2\nshot c.png\n"), "t.txt:1: wait 2: the program was stopped while waiting");
    // c.png was not tried: the last shot is still the one from the run before.
    EXPECT_EQ(host.shots.back(), "unwritable.png");
}

// wait-for runs the game frame by frame until the widget shows, and no longer; past its limit it
// fails with the reason the widget is not on screen.
TEST_F(ScriptRun, WaitForEndsOnTheFrameThatShowsTheWidgetOrFailsAtItsLimit) {
    auto late = Panel::create();
    late->setName("pnlLate");
    late->setVisible(false);
    scene->addChild(late);
    // Shown by a timer 0.5 s into the game, as a server's answer would show it.
    scene->scheduleOnce([late](double) { late->setVisible(true); }, 0.5, "show");
    // The timer needs 0.5 s and this limit is 0.25 s, so the wait gives up halfway.
    EXPECT_EQ(run("wait-for pnlLate 0.25\n"),
              "t.txt:1: wait-for pnlLate 0.25: \"pnlLate\" is hidden after 0.25 s");
    // Drops the frames of the failed wait, so that the sum below covers the second one alone.
    host.waits.clear();
    EXPECT_EQ(run("wait-for pnlLate 5\nexpect-visible pnlLate\n"), "");
    double waited = 0;
    for (double wait : host.waits)
        waited += wait;
    // Half of the timer's 0.5 s has already passed, so about 0.25 s remain, far less than the
    // limit of 5 s. The tolerance is one frame, plus a little for rounding in the sum.
    EXPECT_NEAR(waited, 0.25, 1.0 / 60 + 1e-6) << "it ends on the first frame that shows it";
    host.waits.clear();
    EXPECT_EQ(run("wait-for pnlLate 5\n"), "");
    EXPECT_TRUE(host.waits.empty()) << "already on screen: no frame at all";
}

}  // namespace
