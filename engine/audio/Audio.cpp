/*
 * Routes sound to one process-wide backend and keeps a pause flag beside it, so the paused state
 * outlives a change of backend. The static methods of Audio reach the backend through current(),
 * while the recording backend appends each call to a list for reading back. Neither the pointer
 * nor the flag has a lock, so callers must stay on one thread.
 */
#include "engine/audio/Audio.h"

namespace engine {
namespace {

std::unique_ptr<AudioBackend>& current() {
    static std::unique_ptr<AudioBackend> backend = std::make_unique<SilentAudioBackend>();
    return backend;
}

bool g_paused = false;

}  // namespace

void RecordingAudioBackend::playBackgroundMusic(const std::string& path, bool loop) {
    m_calls.push_back({Call::PlayMusic, path, loop});
}

void RecordingAudioBackend::stopBackgroundMusic() {
    m_calls.push_back({Call::StopMusic, {}});
}

unsigned RecordingAudioBackend::playEffect(const std::string& path, bool loop, float pitch, float pan,
                                           float gain) {
    m_calls.push_back({Call::PlayEffect, path, loop, pitch, pan, gain});
    // Ids start at 1, because 0 tells the caller that the effect could not play.
    return m_nextId++;
}

void RecordingAudioBackend::stopAllEffects() {
    m_calls.push_back({Call::StopEffects, {}});
}

void RecordingAudioBackend::pauseAll() {
    m_calls.push_back({Call::PauseAll, {}});
}

void RecordingAudioBackend::resumeAll() {
    m_calls.push_back({Call::ResumeAll, {}});
}

std::vector<std::string> RecordingAudioBackend::effects() const {
    std::vector<std::string> paths;
    for (const auto& call : m_calls)
        if (call.kind == Call::PlayEffect) paths.push_back(call.path);
    return paths;
}

AudioBackend& Audio::backend() {
    return *current();
}

std::unique_ptr<AudioBackend> Audio::setBackend(std::unique_ptr<AudioBackend> backend) {
    // The move leaves the slot null until the next line fills it. A null argument installs a
    // silent backend, so backend() can dereference without a check.
    auto previous = std::move(current());
    current() = backend ? std::move(backend) : std::make_unique<SilentAudioBackend>();
    if (g_paused) current()->pauseAll();
    return previous;
}

void Audio::pause() {
    if (g_paused) return;
    g_paused = true;
    current()->pauseAll();
}

void Audio::resume() {
    if (!g_paused) return;
    g_paused = false;
    current()->resumeAll();
}

bool Audio::isPaused() {
    return g_paused;
}

}  // namespace engine
