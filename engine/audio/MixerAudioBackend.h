// The audio backend of the desktop program: SDL_mixer plays the music and the effects named as the
// code names them ("sound/win.mp3"), found through Assets. Main thread only.
//
// Effects are decoded once and kept. Pitch is made by resampling the decoded sound (SDL_mixer has
// no pitch control), pan by SDL_mixer's panning and gain by the channel volume. A missing or
// undecodable file is logged once and plays nothing. While paused (the application in the
// background) effects asked for are dropped and music asked for starts paused.
#pragma once

#include <memory>
#include <string>

#include "engine/audio/Audio.h"

namespace engine {

class MixerAudioBackend : public AudioBackend {
public:
    enum class Device {
        System,  // the system's output
        Silent,  // SDL's dummy device: plays nothing, yet every sound is decoded and mixed
    };

    // Opens the device; null, with the reason logged, when it cannot.
    static std::unique_ptr<MixerAudioBackend> open(Device device);
    ~MixerAudioBackend() override;
    MixerAudioBackend(const MixerAudioBackend&) = delete;
    MixerAudioBackend& operator=(const MixerAudioBackend&) = delete;

    void playBackgroundMusic(const std::string& path, bool loop) override;
    void stopBackgroundMusic() override;
    unsigned playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override;
    void stopAllEffects() override;
    void pauseAll() override;
    void resumeAll() override;

    // Music started and not stopped, paused or not.
    bool isMusicPlaying() const;
    bool isMusicPaused() const;
    // Effects held by pauseAll().
    int pausedEffectCount() const;
    // Effects started and not yet finished or stopped.
    int playingEffectCount() const;
    // The name of the audio driver in use ("dummy" for the silent device).
    std::string driverName() const;

private:
    class Mixer;
    // Only open() can make one, and it can still use std::make_unique.
    struct Key {
        explicit Key() = default;
    };

public:
    MixerAudioBackend(Key, std::unique_ptr<Mixer> mixer);

private:
    std::unique_ptr<Mixer> m_mixer;  // SDL_mixer stays out of this header
};

}  // namespace engine
