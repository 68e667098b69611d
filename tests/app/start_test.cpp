/*
 * Checks how an AppDelegate starts the game, refuses to start, and pauses and resumes it between
 * background and foreground. Each test gives the delegate a function that makes the first scene,
 * calls its lifecycle methods as the platform would, then reads the outcome from engine::Director
 * or engine::Audio. Both are reached statically and shared between tests: the fixture resets the
 * director around each test, while the sound test puts the earlier backend back itself.
 */
#include <gtest/gtest.h>

#include "app/AppDelegate.h"
#include "engine/audio/Audio.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "support/SceneTest.h"

namespace {

class StartTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Director::instance().reset(); }
    void TearDown() override { engine::Director::instance().reset(); }
};

TEST_F(StartTest, LaunchAppliesTheDisplaySetUpAndRunsTheFirstScene) {
    auto home = engine::Scene::create();
    AppDelegate app([&] { return home; });
    engine::DisplayConfig context;
    app.initContextAttributes(context);
    // Only the total of the colour bits is held to 32, so the split between channels may change
    // without failing here.
    EXPECT_EQ(context.redBits + context.greenBits + context.blueBits + context.alphaBits, 32);
    EXPECT_EQ(context.depthBits, 24);
    EXPECT_EQ(context.stencilBits, 8);

    ASSERT_TRUE(app.applicationDidFinishLaunching());
    const auto& display = engine::Director::instance().displayConfig();
    EXPECT_EQ(display.viewName, "VNTR");
    EXPECT_EQ(display.designSize, engine::Size(1280, 720));
    EXPECT_EQ(display.policy, engine::ResolutionPolicy::ExactFit);
    EXPECT_DOUBLE_EQ(display.frameInterval, 1.0 / 60.0);
    EXPECT_FALSE(display.showStats);
    EXPECT_EQ(display.contentScale, 1.0f);
    EXPECT_EQ(engine::Director::instance().runningScene(), home);
}

TEST_F(StartTest, AViewMadeByTheHostKeepsItsName) {
    // The rest of the configuration is copied over unchanged, and the name has to be in place
    // before launching, since it is the launch that must leave it alone.
    auto config = engine::Director::instance().displayConfig();
    config.viewName = "host view";
    engine::Director::instance().setDisplayConfig(config);
    AppDelegate app([] { return engine::Scene::create(); });
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    EXPECT_EQ(engine::Director::instance().displayConfig().viewName, "host view");
}

TEST_F(StartTest, NoFirstSceneMeansTheGameDidNotStart) {
    AppDelegate app([] { return std::shared_ptr<engine::Scene>(); });
    EXPECT_FALSE(app.applicationDidFinishLaunching());
}

TEST_F(StartTest, BackgroundPausesTimersUntilTheForeground) {
    auto home = engine::Scene::create();
    AppDelegate app([&] { return home; });
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    int refreshes = 0;
    // With a period of 5 seconds, the 10 seconds advanced below make two calls. The 60 in the
    // background would make twelve more if time still counted, and the last 5 make exactly one, so
    // missed calls are not made up.
    home->schedule([&](double) { ++refreshes; }, 5.0, "refresh");

    testsupport::advance(10.0);
    EXPECT_EQ(refreshes, 2);
    app.applicationDidEnterBackground();
    testsupport::advance(60.0);
    EXPECT_EQ(refreshes, 2) << "no timer fires in the background";
    app.applicationWillEnterForeground();
    testsupport::advance(5.0);
    EXPECT_EQ(refreshes, 3) << "the timer resumes where it was";
}

TEST_F(StartTest, BackgroundHoldsTheSoundUntilTheForeground) {
    using Call = engine::RecordingAudioBackend::Call;
    auto home = engine::Scene::create();
    AppDelegate app([&] { return home; });
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    // Installed after the launch, so the recording starts with the calls made from here on.
    auto recording = std::make_unique<engine::RecordingAudioBackend>();
    // Ownership moves to Audio on the next line; this reference keeps the recorder reachable
    // afterwards.
    engine::RecordingAudioBackend& audio = *recording;
    auto previous = engine::Audio::setBackend(std::move(recording));
    // Reading also clears the record, so each expectation sees just the calls made since the one
    // before.
    auto kinds = [&] {
        std::vector<Call::Kind> out;
        for (const Call& call : audio.calls())
            out.push_back(call.kind);
        audio.clear();
        return out;
    };

    app.applicationDidEnterBackground();
    app.applicationDidEnterBackground();  // a second report changes nothing
    EXPECT_EQ(kinds(), std::vector<Call::Kind>{Call::PauseAll});
    EXPECT_TRUE(engine::Audio::isPaused());
    // A backend installed meanwhile (the device opening late) starts paused.
    auto late = std::make_unique<engine::RecordingAudioBackend>();
    engine::RecordingAudioBackend& lateAudio = *late;
    // setBackend hands back the backend it replaces. Holding it in `first` keeps the object behind
    // `audio` alive while the late one is installed.
    auto first = engine::Audio::setBackend(std::move(late));
    ASSERT_EQ(lateAudio.calls().size(), 1u);
    EXPECT_EQ(lateAudio.calls()[0].kind, Call::PauseAll);
    engine::Audio::setBackend(std::move(first));
    EXPECT_EQ(kinds(), std::vector<Call::Kind>{Call::PauseAll});  // back in, paused again

    app.applicationWillEnterForeground();
    app.applicationWillEnterForeground();
    EXPECT_EQ(kinds(), std::vector<Call::Kind>{Call::ResumeAll});
    EXPECT_FALSE(engine::Audio::isPaused());
    engine::Audio::setBackend(std::move(previous));
}

}  // namespace
