// The audio device opens on a thread of its own while the game builds its first screen: asking the
// system for a device may take a tenth of a second, and the first frame does not need it. Until the
// device is ready the game's sounds are kept, in order, and played on it once it is installed.
#pragma once

#include <functional>
#include <future>
#include <memory>

#include "engine/audio/Audio.h"

class AudioStart {
public:
    using Opener = std::function<std::unique_ptr<engine::AudioBackend>()>;

    // Installs the keeper of the sounds as the backend and starts `open` on its thread. Main thread.
    explicit AudioStart(Opener open);
    // Waits for the thread if it still runs; installs nothing.
    ~AudioStart();
    AudioStart(const AudioStart&) = delete;
    AudioStart& operator=(const AudioStart&) = delete;

    // Waits for the device and installs it with the kept sounds played on it; a device that did not
    // open leaves the game silent. Once; main thread. Tells whether a device was installed.
    bool install();

    // Plays what `kept` recorded on `backend`, in order.
    static void replay(const engine::RecordingAudioBackend& kept, engine::AudioBackend& backend);

private:
    engine::RecordingAudioBackend* m_kept = nullptr;  // the installed backend until install()
    std::future<std::unique_ptr<engine::AudioBackend>> m_opening;
};
