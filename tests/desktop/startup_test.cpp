// What the program does to show its first frame sooner: the start-up time it logs, and the audio
// device that opens on its own thread with the game's first sounds kept for it.
#include <gtest/gtest.h>

#include <future>
#include <optional>
#include <string>

#include "desktop/AudioStart.h"
#include "desktop/StartupTimer.h"

namespace {

using Call = engine::RecordingAudioBackend::Call;

// One stat line with the tick rate it is read at; `start` is the expected time in seconds, and
// nullopt means that the text or the rate must be refused.
struct StatCase {
    const char* name;
    std::string stat;
    long ticksPerSecond;
    std::optional<double> start;
};

class StartupStat : public testing::TestWithParam<StatCase> {};

// Comparing the optionals checks both whether there is a time and its value: 123456 ticks at 100
// per second must give 1234.56.
TEST_P(StartupStat, ReadsTheStartTimeAfterTheName) {
    EXPECT_EQ(StartupTimer::startFromStat(GetParam().stat, GetParam().ticksPerSecond), GetParam().start);
}

// Field 22 is the start time; the name (field 2) may hold spaces and parentheses.
const std::string kFields3To21 = "S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18";

// The constant holds the 19 fields 3 to 21, so the number put after it is field 22. In the second
// case the name is "a) b (c": it ends at the last closing parenthesis, and 250 ticks at 250 per
// second make 1.0. A number with a letter in it or a tick rate of zero gives no time at all.
INSTANTIATE_TEST_SUITE_P(
    StartupStats, StartupStat,
    testing::Values(StatCase{"Plain", "4242 (vantor) " + kFields3To21 + " 123456 99 98\n", 100, 1234.56},
                    StatCase{"NameWithSpacesAndParentheses", "7 (a) b (c) " + kFields3To21 + " 250 1", 250,
                             1.0},
                    StatCase{"LastField", "7 (x) " + kFields3To21 + " 30", 10, 3.0},
                    StatCase{"TooShort", "7 (x) S 1 2 3", 100, std::nullopt},
                    StatCase{"NotANumber", "7 (x) " + kFields3To21 + " 12x 1", 100, std::nullopt},
                    StatCase{"NoName", "7 x " + kFields3To21 + " 12 1", 100, std::nullopt},
                    StatCase{"NoTicks", "7 (x) " + kFields3To21 + " 12 1", 0, std::nullopt}),
    [](const auto& info) { return info.param.name; });

// The summary leads with the last stage and both totals, then lists the stages in brackets, so
// "first frame" has to appear twice: at the very start and after a comma.
TEST(StartupTimer, NamesEveryStageAndCountsFromExecBeforeMain) {
    StartupTimer timer;
    timer.mark("settings");
    timer.mark("first frame");
    const std::string line = timer.summary();
    EXPECT_EQ(line.rfind("first frame ", 0), 0u) << line;
    EXPECT_NE(line.find(" ms after exec, "), std::string::npos) << line;
    EXPECT_NE(line.find(" ms after main (settings "), std::string::npos) << line;
    EXPECT_NE(line.find(", first frame "), std::string::npos) << line;
    // The process started before this test did, so exec is further back than the timer's start.
    const double afterExec = std::stod(line.substr(line.find("frame ") + 6));
    // Both numbers are cut out by the six characters before them, and stod stops at the blank
    // before "ms".
    const double afterMain = std::stod(line.substr(line.find("exec, ") + 6));
    EXPECT_GT(afterExec, afterMain) << line;
}

// ---- The audio device -----------------------------------------------------------------------------

class StartupAudio : public testing::Test {
protected:
    // The backend is shared by the whole process, so it is reset after each test, even one that
    // stopped at a failed assertion.
    void TearDown() override { engine::Audio::setBackend(nullptr); }

    // Plays what the home screen plays while the device opens.
    static void playTheFirstSounds() {
        auto& audio = engine::Audio::backend();
        audio.playBackgroundMusic("sound/bg.mp3", true);
        audio.playEffect("sound/click.mp3", false, 1.5f, -0.5f, 0.25f);
        audio.stopAllEffects();
        audio.stopBackgroundMusic();
        audio.playBackgroundMusic("sound/lobby.mp3", false);
    }
};

// The opener blocks on a future, so the five calls are certain to be made before there is a
// device. Only then is it released, and install() has to hand the calls over in their order.
TEST_F(StartupAudio, TheSoundsPlayedWhileTheDeviceOpensPlayOnItInOrder) {
    std::promise<void> release;
    // The shared pointer keeps the lambda copyable; a captured unique_ptr would make it move-only.
    auto device = std::make_shared<std::unique_ptr<engine::AudioBackend>>(
        std::make_unique<engine::RecordingAudioBackend>());
    // Moving the unique_ptr later does not move the object, so this pointer still names the device
    // once it is installed.
    auto* opened = static_cast<engine::RecordingAudioBackend*>(device->get());
    std::shared_future<void> released = release.get_future().share();
    AudioStart start([released, device] {
        released.wait();  // the device opens only once the sounds are played
        return std::move(*device);
    });
    playTheFirstSounds();
    // The opener is still waiting here, so nothing else touches the device while its calls are
    // read.
    EXPECT_TRUE(opened->calls().empty());
    // This must come before install(), which can report success only once the opener has returned.
    release.set_value();
    EXPECT_TRUE(start.install());
    ASSERT_EQ(&engine::Audio::backend(), opened);
    // A reference and not a copy: the size check at the end sees the later call through it.
    const auto& calls = opened->calls();
    ASSERT_EQ(calls.size(), 5u);
    const Call::Kind kinds[] = {Call::PlayMusic, Call::PlayEffect, Call::StopEffects, Call::StopMusic,
                                Call::PlayMusic};
    for (size_t i = 0; i < calls.size(); ++i)
        EXPECT_EQ(calls[i].kind, kinds[i]) << i;
    EXPECT_EQ(calls[0].path, "sound/bg.mp3");
    EXPECT_TRUE(calls[0].loop);
    EXPECT_EQ(calls[1].path, "sound/click.mp3");
    EXPECT_EQ(calls[1].pitch, 1.5f);
    EXPECT_EQ(calls[1].pan, -0.5f);
    EXPECT_EQ(calls[1].gain, 0.25f);
    EXPECT_EQ(calls[4].path, "sound/lobby.mp3");
    EXPECT_FALSE(calls[4].loop);
    // Later sounds go to the device directly.
    engine::Audio::backend().stopAllEffects();
    EXPECT_EQ(calls.size(), 6u);
}

// An opener that returns an empty pointer stands for a failed device: install() says false and a
// silent backend takes over, so later sounds still have somewhere to go.
TEST_F(StartupAudio, ADeviceThatDoesNotOpenLeavesTheGameSilent) {
    AudioStart start([] { return std::unique_ptr<engine::AudioBackend>(); });
    playTheFirstSounds();
    EXPECT_FALSE(start.install());
    EXPECT_NE(dynamic_cast<engine::SilentAudioBackend*>(&engine::Audio::backend()), nullptr);
    EXPECT_FALSE(start.install()) << "once";
}

// install() must not replace a backend that was set after the start, even though its own device
// opened; it reports false, and the address shows that the same object is still in place.
TEST_F(StartupAudio, ABackendPutInMeanwhileStays) {
    AudioStart start([] { return std::make_unique<engine::RecordingAudioBackend>(); });
    auto mine = std::make_unique<engine::RecordingAudioBackend>();
    engine::RecordingAudioBackend* installed = mine.get();
    engine::Audio::setBackend(std::move(mine));
    EXPECT_FALSE(start.install());
    EXPECT_EQ(&engine::Audio::backend(), installed);
}

}  // namespace
