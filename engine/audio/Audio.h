// Background music and sound effects. The engine talks to one process-wide backend: SDL_mixer on
// the desktop, a recording backend in tests, a silent one where no device exists.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual void playBackgroundMusic(const std::string& path, bool loop) = 0;
    virtual void stopBackgroundMusic() = 0;
    // Returns an id for the playing effect (0 when it could not play).
    virtual unsigned playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) = 0;
    virtual void stopAllEffects() = 0;
    // The application went to the background: the music and the playing effects hold where they
    // are, and what is asked to play meanwhile stays silent (music waits to start, effects are
    // dropped) until resumeAll(), which goes on where they held. Calling either twice is harmless.
    virtual void pauseAll() = 0;
    virtual void resumeAll() = 0;
};

// Remembers every call, in order, so tests can read which sounds a screen played.
class RecordingAudioBackend : public AudioBackend {
public:
    struct Call {
        enum Kind { PlayMusic, StopMusic, PlayEffect, StopEffects, PauseAll, ResumeAll } kind;
        std::string path;
        bool loop = false;
        float pitch = 1.0f, pan = 0.0f, gain = 1.0f;
    };

    void playBackgroundMusic(const std::string& path, bool loop) override;
    void stopBackgroundMusic() override;
    unsigned playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override;
    void stopAllEffects() override;
    void pauseAll() override;
    void resumeAll() override;

    const std::vector<Call>& calls() const { return m_calls; }
    // The paths of the effects played, in order.
    std::vector<std::string> effects() const;
    void clear() { m_calls.clear(); }

private:
    std::vector<Call> m_calls;
    unsigned m_nextId = 1;
};

// Plays nothing; the default until a real backend is installed.
class SilentAudioBackend : public AudioBackend {
public:
    void playBackgroundMusic(const std::string&, bool) override {}
    void stopBackgroundMusic() override {}
    unsigned playEffect(const std::string&, bool, float, float, float) override { return 0; }
    void stopAllEffects() override {}
    void pauseAll() override {}
    void resumeAll() override {}
};

class Audio {
public:
    static AudioBackend& backend();
    // Installs a backend and returns the previous one (may be null). Main thread only. A backend
    // installed while the sound is paused starts paused.
    static std::unique_ptr<AudioBackend> setBackend(std::unique_ptr<AudioBackend> backend);

    // The application's sound as a whole, for its background and foreground: pauses and resumes
    // the backend (see AudioBackend::pauseAll), each only when it changes something. Main thread.
    static void pause();
    static void resume();
    static bool isPaused();
};

}  // namespace engine
