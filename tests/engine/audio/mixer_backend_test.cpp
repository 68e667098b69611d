/*
 * Runs the SDL_mixer backend on its silent device with real files and checks what it reports: ids,
 * counts, music state and log lines. The fixture writes one playable WAV and one broken file to a
 * temporary folder, collects the log in memory and opens the backend anew for each test. As only
 * one device can be open at a time, the backend has to be closed before the next test starts. The
 * last test instead loads the built sound assets through SDL_mixer directly.
 */
#include "engine/audio/MixerAudioBackend.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A mono 16-bit WAV of `frames` frames of a square wave.
void writeWav(const fs::path& file, uint32_t frames) {
    std::ofstream out(file, std::ios::binary);
    // Copies the number's bytes as they lie in memory, which relies on a little-endian host: WAV
    // numbers are little-endian.
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t rate = 22050, bytes = frames * 2;
    out << "RIFF";
    // The size counts what follows it: 4 for "WAVE", 24 for the format chunk, 8 for the data
    // chunk's header, then the samples.
    u32(36 + bytes);
    out << "WAVEfmt ";
    // The format chunk: its length of 16, PCM, one channel, frames per second, bytes per second,
    // bytes per frame, bits per sample.
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out << "data";
    u32(bytes);
    // The sign flips every 50 frames, so a full wave takes 100, about 220 Hz at this rate.
    for (uint32_t i = 0; i < frames; ++i)
        u16((i / 50) % 2 ? 8000 : static_cast<uint16_t>(-8000));
}

class MixerAudioBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs that run at the same time out of each other's folder.
        m_dir = fs::temp_directory_path() / ("vantor-audio-" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
        writeWav(m_dir / "beep.wav", 3 * 22050);  // seconds long: still playing when the test looks
        std::ofstream(m_dir / "broken.mp3") << "this is not a sound";
        // Set before the backend opens, so that the reason for a failed open is caught and shown
        // by the assertion below.
        m_previousSink = setLogSink([this](const std::string& line) { logged.push_back(line); });
        backend = MixerAudioBackend::open(MixerAudioBackend::Device::Silent);
        ASSERT_TRUE(backend) << (logged.empty() ? "" : logged.back());
    }
    void TearDown() override {
        // Closed while the sink is still in place, so that lines logged on closing go to `logged`.
        // The previous sink has to be back before the fixture goes, since the current one points
        // into it.
        backend.reset();
        setLogSink(std::move(m_previousSink));
        fs::remove_all(m_dir);
    }

    std::string file(const char* name) const { return (m_dir / name).string(); }
    int linesMentioning(const std::string& text) const {
        int n = 0;
        for (const auto& line : logged)
            n += line.find(text) != std::string::npos;
        return n;
    }

    std::unique_ptr<MixerAudioBackend> backend;
    std::vector<std::string> logged;

private:
    fs::path m_dir;
    LogSink m_previousSink;
};

TEST_F(MixerAudioBackendTest, SilentDeviceIsSdlsDummyDriverAndOnlyOneDeviceOpensAtATime) {
    EXPECT_EQ(backend->driverName(), "dummy");
    // The fixture's backend still holds the device.
    EXPECT_FALSE(MixerAudioBackend::open(MixerAudioBackend::Device::Silent));
    EXPECT_EQ(linesMentioning("already open"), 1);
}

TEST_F(MixerAudioBackendTest, EffectsPlayWithAnyPitchPanAndGainAndStopTogether) {
    // Includes both pan extremes, a gain of 0 and one above 1; a silent effect still counts as
    // playing.
    struct Case {
        float pitch, pan, gain;
    } cases[] = {{1, 0, 1}, {2, -1, 0.5f}, {0.5f, 1, 0}, {1.25f, 0.3f, 2}};
    unsigned lastId = 0;
    for (const auto& c : cases) {
        const unsigned id = backend->playEffect(file("beep.wav"), false, c.pitch, c.pan, c.gain);
        // Ids start above 0, which means failure, and rise with each effect.
        EXPECT_GT(id, lastId) << "pitch " << c.pitch;
        lastId = id;
    }
    // Even at double pitch the 3 s sound lasts 1.5 s, so none has ended by now.
    EXPECT_EQ(backend->playingEffectCount(), 4);
    backend->stopAllEffects();
    EXPECT_EQ(backend->playingEffectCount(), 0);
    EXPECT_TRUE(logged.empty()) << logged.front();
}

TEST_F(MixerAudioBackendTest, MissingOrUndecodableFileIsLoggedOnceAndPlaysNothing) {
    // One file does not exist; the other does but holds plain text.
    for (const char* name : {"none.mp3", "broken.mp3"}) {
        EXPECT_EQ(backend->playEffect(file(name), false, 1, 0, 1), 0u) << name;
        EXPECT_EQ(backend->playEffect(file(name), false, 1, 0, 1), 0u) << name;
        backend->playBackgroundMusic(file(name), true);
        EXPECT_FALSE(backend->isMusicPlaying()) << name;
        // The second attempt adds no line. Effects and music are counted apart, so a failure
        // logged for one does not silence the other.
        EXPECT_EQ(linesMentioning(std::string("effect ") + file(name)), 1) << name;
        EXPECT_EQ(linesMentioning(std::string("music ") + file(name)), 1) << name;
    }
    EXPECT_EQ(backend->playingEffectCount(), 0);
}

TEST_F(MixerAudioBackendTest, MusicLoopsUntilStoppedAndAskingAgainKeepsItGoing) {
    backend->playBackgroundMusic(file("beep.wav"), true);
    EXPECT_TRUE(backend->isMusicPlaying());
    // A repeated request for the music already playing must not stop it.
    backend->playBackgroundMusic(file("beep.wav"), true);
    EXPECT_TRUE(backend->isMusicPlaying());
    backend->stopBackgroundMusic();
    EXPECT_FALSE(backend->isMusicPlaying());
    EXPECT_TRUE(logged.empty()) << logged.front();
}

TEST_F(MixerAudioBackendTest, PausedEverythingHoldsWhereItWasAndNothingNewSoundsUntilResumed) {
    backend->playBackgroundMusic(file("beep.wav"), true);
    ASSERT_NE(backend->playEffect(file("beep.wav"), false, 1, 0, 1), 0u);
    ASSERT_NE(backend->playEffect(file("beep.wav"), true, 1.5f, 0, 1), 0u);
    backend->pauseAll();
    // Pausing twice must not need two resumes: the single one below has to lift it.
    backend->pauseAll();
    EXPECT_TRUE(backend->isMusicPaused());
    EXPECT_EQ(backend->pausedEffectCount(), 2);
    EXPECT_EQ(backend->playingEffectCount(), 2);  // held, not stopped
    // Refused with id 0, not kept for later: the count is still 2 after the resume.
    EXPECT_EQ(backend->playEffect(file("beep.wav"), false, 1, 0, 1), 0u);
    EXPECT_EQ(backend->playingEffectCount(), 2);
    // Music asked for meanwhile waits, paused, for the application to come back.
    backend->stopBackgroundMusic();
    backend->playBackgroundMusic(file("beep.wav"), true);
    // Playing here means started and not stopped, so music can be playing and paused at once.
    EXPECT_TRUE(backend->isMusicPlaying());
    EXPECT_TRUE(backend->isMusicPaused());
    backend->resumeAll();
    EXPECT_FALSE(backend->isMusicPaused());
    EXPECT_EQ(backend->pausedEffectCount(), 0);
    EXPECT_EQ(backend->playingEffectCount(), 2);
    EXPECT_NE(backend->playEffect(file("beep.wav"), false, 1, 0, 1), 0u);
    EXPECT_EQ(backend->playingEffectCount(), 3);
    // With nothing paused, a resume has no effect.
    backend->resumeAll();
    EXPECT_FALSE(backend->isMusicPaused());
    EXPECT_TRUE(logged.empty()) << logged.front();
}

TEST_F(MixerAudioBackendTest, EveryGeneratedSoundDecodesAsEffectAndAsMusic) {
    const fs::path folder = fs::path(VANTOR_BUILD_DIR) / "assets" / "sound";
    ASSERT_TRUE(fs::is_directory(folder)) << folder << " is missing: build the assets target";
    int checked = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string path = entry.path().string();
        // SDL_mixer needs an open device to load a chunk, as it converts to the device's format;
        // the fixture's backend provides it.
        Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
        EXPECT_NE(chunk, nullptr) << path << ": " << Mix_GetError();
        if (chunk) {
            // A file may decode without an error and still yield no samples.
            EXPECT_GT(chunk->alen, 0u) << path;
            Mix_FreeChunk(chunk);
        }
        Mix_Music* music = Mix_LoadMUS(path.c_str());
        EXPECT_NE(music, nullptr) << path << ": " << Mix_GetError();
        if (music) Mix_FreeMusic(music);
        ++checked;
    }
    // Without this an empty folder would pass, as the loop would check nothing.
    EXPECT_GT(checked, 0) << "no sound in " << folder;
}

}  // namespace
}  // namespace engine
