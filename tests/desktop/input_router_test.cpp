/*
 * Feeds an InputRouter hand-made platform events and checks what comes out: touches on a panel,
 * background and foreground calls on the application, and text in the focused edit box. The
 * fixture lays a recording panel over the scene and gives the router a callback for the window
 * size, so a test can resize the window between two events. The tests send their events in order
 * and then compare the full record, so a repeated or extra reaction fails as well as a missing
 * one.
 */
#include "desktop/InputRouter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "engine/audio/Audio.h"
#include "engine/scene/Scene.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/Panel.h"
#include "support/SceneTest.h"

namespace {

using namespace engine;
using namespace engine::ui;
using Kind = SdlPlatform::Event::Kind;

class RecordingApplication : public Application {
public:
    void initContextAttributes(DisplayConfig&) override {}
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override { calls.push_back("background"); }
    void applicationWillEnterForeground() override { calls.push_back("foreground"); }
    std::vector<std::string> calls;
};

class InputRouterTest : public testsupport::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        pad = Panel::create();
        pad->setContentSize({1280, 720});
        pad->setTouchEnabled(true);
        pad->setTouchCallback([this](Widget* w, TouchPhase phase) {
            // Indexed by the number of the phase, so the order here must stay that of TouchPhase.
            const char* names[] = {"began", "moved", "ended", "cancelled"};
            // A cancelled touch is read from the end position, as a lifted one is.
            const Vec2 at = phase == TouchPhase::Began   ? w->getTouchBeganPosition()
                            : phase == TouchPhase::Moved ? w->getTouchMovePosition()
                                                         : w->getTouchEndPosition();
            heard.push_back(std::string(names[int(phase)]) + " " + std::to_string(int(at.x)) + "," +
                            std::to_string(int(at.y)));
        });
        scene->addChild(pad);
    }
    void TearDown() override {
        // The handler is set through a static call, so it would outlive this test if it were not
        // emptied here.
        EditBox::setTextInputHandler({});
        SceneTest::TearDown();
    }

    void send(Kind kind, Vec2 at = {}, std::string text = {}) { router.handle({kind, at, std::move(text)}); }

    RecordingApplication app;
    Size window{640, 360};  // half the design size: every window point maps to twice itself
    // Built from app and from a lambda that reads window, so it is declared after both.
    InputRouter router{app, [this] { return window; }};
    std::shared_ptr<Panel> pad;
    std::vector<std::string> heard;
};

TEST_F(InputRouterTest, MinimisingTheGameHoldsItsSoundUntilTheWindowIsRestored) {
    using Call = RecordingAudioBackend::Call;
    AppDelegate game([] { return Scene::create(); });
    ASSERT_TRUE(game.applicationDidFinishLaunching());
    InputRouter gameRouter{game, [this] { return window; }};
    auto recording = std::make_unique<RecordingAudioBackend>();
    // Taken before the move below: the backend changes owner, but the test still has to read its
    // calls.
    RecordingAudioBackend& audio = *recording;
    // Swapped in after the launch, so that only the calls caused by the events are recorded.
    auto previous = Audio::setBackend(std::move(recording));
    const Kind events[] = {Kind::Minimized, Kind::Minimized, Kind::Restored,
                           Kind::Restored,  Kind::Minimized, Kind::Restored};
    std::vector<Call::Kind> heardAudio;
    for (const Kind kind : events) {
        gameRouter.handle({kind, {}, {}});
        for (const Call& call : audio.calls())
            heardAudio.push_back(call.kind);
        audio.clear();
    }
    // Six events give four calls: the second Minimized and the second Restored change nothing.
    EXPECT_EQ(heardAudio,
              (std::vector<Call::Kind>{Call::PauseAll, Call::ResumeAll, Call::PauseAll, Call::ResumeAll}));
    EXPECT_FALSE(Audio::isPaused());
    // The recording backend is given up here, so audio must not be used after this line.
    Audio::setBackend(std::move(previous));
}

TEST_F(InputRouterTest, TheMouseIsTheTouchInDesignSpaceWithYUp) {
    // The window is half the design size and its y runs down: (100, 50) doubles to (200, 100), and
    // 720 - 100 gives 200,620.
    send(Kind::PointerDown, {100, 50});
    send(Kind::PointerMoved, {150, 60});
    send(Kind::PointerUp, {160, 300});
    // Moves with the button up and a release without a press touch nothing.
    send(Kind::PointerMoved, {10, 10});
    send(Kind::PointerUp, {10, 10});
    // At the full design size the scale is 1, so the top right corner of the window, (1280, 0),
    // becomes 1280,720. The router has to ask for the size again to get this right.
    window = {1280, 720};
    send(Kind::PointerDown, {1280, 0});
    // The button is still down here; losing the focus ends the touch as cancelled, where it last
    // was.
    send(Kind::FocusLost);
    EXPECT_EQ(heard, (std::vector<std::string>{"began 200,620", "moved 300,600", "ended 320,120",
                                               "began 1280,720", "cancelled 1280,720"}));
}

TEST_F(InputRouterTest, MinimisingSendsTheApplicationToTheBackgroundOnceUntilRestored) {
    // Held down while the window is minimised, so the touch has to be cancelled and not left open.
    send(Kind::PointerDown, {100, 100});
    send(Kind::Minimized);
    send(Kind::Minimized);
    EXPECT_TRUE(router.isInBackground());
    send(Kind::Restored);
    // A maximised window restored to its size is no return from the background.
    send(Kind::Restored);
    EXPECT_FALSE(router.isInBackground());
    EXPECT_EQ(app.calls, (std::vector<std::string>{"background", "foreground"}));
    EXPECT_EQ(heard, (std::vector<std::string>{"began 200,520", "cancelled 200,520"}));
    EXPECT_FALSE(router.isCloseRequested());
    send(Kind::Quit);
    EXPECT_TRUE(router.isCloseRequested());
}

TEST_F(InputRouterTest, TheKeyboardTypesIntoTheFocusedEditBoxOnly) {
    auto box = EditBox::create({300, 50});
    box->setPosition({640, 360});
    scene->addChild(box);
    send(Kind::TextInput, {}, "lost");  // no box has the focus yet
    box->setFocused(true);
    send(Kind::TextInput, {}, "Nguyễn");
    send(Kind::TextEditing, {}, "Vă");
    EXPECT_EQ(box->getComposition(), "Vă");
    send(Kind::TextInput, {}, " Văn");
    // Takes off one whole character: "Nguyễn Văn" becomes "Nguyễn Vă". The composition was already
    // gone, replaced by the committed text.
    send(Kind::Backspace);
    EXPECT_EQ(box->getText(), "Nguyễn Vă");
    EXPECT_EQ(box->getComposition(), "");
    send(Kind::Return);
    EXPECT_FALSE(box->isFocused());
    send(Kind::TextInput, {}, "x");
    EXPECT_EQ(box->getText(), "Nguyễn Vă");
}

}  // namespace
