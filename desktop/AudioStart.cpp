/*
 * Puts a recording backend in front of the game first, then opens the real device on another
 * thread. install() joins the two: it collects the device, replays the record into it and makes it
 * the backend. The future also marks the one allowed install(), since taking its result leaves it
 * empty.
 */
#include "desktop/AudioStart.h"

#include <utility>

AudioStart::AudioStart(Opener open) {
    auto kept = std::make_unique<engine::RecordingAudioBackend>();
    // Taken before the move gives ownership away; from then on m_kept only points at the recorder.
    m_kept = kept.get();
    engine::Audio::setBackend(std::move(kept));
    m_opening = std::async(std::launch::async, std::move(open));
}

AudioStart::~AudioStart() {
    // An install() that has run leaves the future empty, and waiting on an empty one is undefined.
    if (m_opening.valid()) m_opening.wait();
}

bool AudioStart::install() {
    if (!m_opening.valid()) return false;
    std::unique_ptr<engine::AudioBackend> device = m_opening.get();
    // The game may have put another backend in meanwhile; then the kept sounds are not ours to play.
    if (&engine::Audio::backend() != m_kept) return false;
    // Noted before the move below empties `device`, as the return value still needs it.
    const bool opened = device != nullptr;
    if (opened) replay(*m_kept, *device);
    // Without a device the game stays silent, as it was while the device opened.
    engine::Audio::setBackend(opened ? std::move(device) : std::make_unique<engine::SilentAudioBackend>());
    m_kept = nullptr;
    return opened;
}

void AudioStart::replay(const engine::RecordingAudioBackend& kept, engine::AudioBackend& backend) {
    using Call = engine::RecordingAudioBackend::Call;
    for (const Call& call : kept.calls()) {
        switch (call.kind) {
            case Call::PlayMusic:
                backend.playBackgroundMusic(call.path, call.loop);
                break;
            case Call::StopMusic:
                backend.stopBackgroundMusic();
                break;
            case Call::PlayEffect:
                backend.playEffect(call.path, call.loop, call.pitch, call.pan, call.gain);
                break;
            case Call::StopEffects:
                backend.stopAllEffects();
                break;
            case Call::PauseAll:
                backend.pauseAll();
                break;
            case Call::ResumeAll:
                backend.resumeAll();
                break;
        }
    }
}
