// Contents
//   1. Owned SDL_mixer objects
//   2. The mixer: device, decoded effects (plain and pitched), music
//   3. MixerAudioBackend
#include "engine/audio/MixerAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/audio/PitchShift.h"
#include "engine/base/Assets.h"
#include "engine/base/Log.h"

namespace engine {
namespace {

// ---- 1. Owned SDL_mixer objects ----------------------------------------------------------------

struct ChunkFree {
    void operator()(Mix_Chunk* chunk) const { Mix_FreeChunk(chunk); }
};
struct MusicFree {
    void operator()(Mix_Music* music) const { Mix_FreeMusic(music); }
};
using ChunkPtr = std::unique_ptr<Mix_Chunk, ChunkFree>;
using MusicPtr = std::unique_ptr<Mix_Music, MusicFree>;

constexpr int kFrequency = 44100;
constexpr int kChannels = 2;
constexpr int kChunkSize = 1024;
constexpr int kFirstMixChannels = 16;
// Beyond this many effects at once a new one is dropped rather than growing the mix further.
constexpr int kMostMixChannels = 64;

bool g_deviceOpen = false;  // SDL_mixer has one device per process

}  // namespace

// ---- 2. The mixer -------------------------------------------------------------------------------

class MixerAudioBackend::Mixer {
public:
    ~Mixer();

    bool open(Device device);

    Mix_Chunk* effect(const std::string& name, float pitch);
    int freeChannel();
    void playMusic(const std::string& name, bool loop);
    void stopMusic();
    unsigned nextEffectId() { return ++m_lastEffectId; }
    void setPaused(bool paused);
    bool isPaused() const { return m_paused; }

private:
    struct PitchedChunk {
        std::vector<int16_t> samples;  // the chunk plays from this buffer
        ChunkPtr chunk;
    };

    Mix_Chunk* plainEffect(const std::string& name);
    Mix_Chunk* pitchedEffect(const std::string& name, Mix_Chunk* plain, float pitch);
    // Logs a failure once per asset, not at every click of a button.
    void failOnce(const std::string& name, const char* what);

    bool m_subsystemUp = false;
    bool m_mixerOpen = false;
    int m_mixChannels = 0;
    std::unordered_map<std::string, ChunkPtr> m_effects;  // null: the file failed
    std::unordered_map<std::string, PitchedChunk> m_pitched;
    std::unordered_set<std::string> m_failed;  // what failed, and for which asset
    bool m_pitchUnsupportedLogged = false;
    MusicPtr m_music;
    std::string m_musicName;
    unsigned m_lastEffectId = 0;
    bool m_paused = false;
};

MixerAudioBackend::Mixer::~Mixer() {
    if (m_mixerOpen) {
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        m_music.reset();
        m_pitched.clear();
        m_effects.clear();
        Mix_CloseAudio();
        Mix_Quit();
        g_deviceOpen = false;
    }
    if (m_subsystemUp) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool MixerAudioBackend::Mixer::open(Device device) {
    if (g_deviceOpen) {
        log("audio: the device is already open");
        return false;
    }
    // The dummy driver still runs the mixer on its own thread, in real time, so every sound is
    // decoded and mixed as on a speaker.
    if (device == Device::Silent)
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    else
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log("audio: no audio device: %s", SDL_GetError());
        return false;
    }
    m_subsystemUp = true;
    if ((Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3) == 0) log("audio: no MP3 decoder: %s", Mix_GetError());
    if (Mix_OpenAudio(kFrequency, AUDIO_S16SYS, kChannels, kChunkSize) != 0) {
        log("audio: cannot open the %s device: %s",
            SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "audio", Mix_GetError());
        Mix_Quit();
        return false;
    }
    m_mixerOpen = true;
    g_deviceOpen = true;
    m_mixChannels = Mix_AllocateChannels(kFirstMixChannels);
    return true;
}

void MixerAudioBackend::Mixer::failOnce(const std::string& name, const char* what) {
    if (m_failed.insert(std::string(what) + " " + name).second)
        log("audio: cannot %s %s: %s", what, name.c_str(), Mix_GetError());
}

Mix_Chunk* MixerAudioBackend::Mixer::plainEffect(const std::string& name) {
    auto found = m_effects.find(name);
    if (found != m_effects.end()) return found->second.get();
    ChunkPtr chunk(Mix_LoadWAV(Assets::path(name).c_str()));
    if (!chunk) failOnce(name, "decode the effect");
    return m_effects.emplace(name, std::move(chunk)).first->second.get();
}

Mix_Chunk* MixerAudioBackend::Mixer::pitchedEffect(const std::string& name, Mix_Chunk* plain, float pitch) {
    const long step = std::lround(pitch / kPitchStep);
    const std::string key = name + "@" + std::to_string(step);
    auto found = m_pitched.find(key);
    if (found != m_pitched.end()) return found->second.chunk.get();

    int frequency = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&frequency, &format, &channels);
    if (format != AUDIO_S16SYS || channels <= 0) {
        if (!m_pitchUnsupportedLogged)
            log("audio: the device's sample format has no pitch; effects play unpitched");
        m_pitchUnsupportedLogged = true;
        return plain;
    }
    // Decoded chunks are in the device's format, so their bytes are whole 16-bit samples.
    std::span<const int16_t> samples(reinterpret_cast<const int16_t*>(plain->abuf),
                                     plain->alen / sizeof(int16_t));
    PitchedChunk pitched;
    pitched.samples = resampleForPitch(samples, channels, step * kPitchStep);
    pitched.chunk.reset(Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(pitched.samples.data()),
                                          static_cast<Uint32>(pitched.samples.size() * sizeof(int16_t))));
    if (!pitched.chunk) return plain;
    // The buffer moves with the vector, so the chunk's pointer stays good.
    return m_pitched.emplace(key, std::move(pitched)).first->second.chunk.get();
}

Mix_Chunk* MixerAudioBackend::Mixer::effect(const std::string& name, float pitch) {
    Mix_Chunk* plain = plainEffect(name);
    if (!plain) return nullptr;
    if (std::isnan(pitch) || std::fabs(pitch - 1.0f) < kPitchStep / 2) return plain;
    return pitchedEffect(name, plain, pitch);
}

int MixerAudioBackend::Mixer::freeChannel() {
    int channel = Mix_GroupAvailable(-1);
    if (channel < 0 && m_mixChannels < kMostMixChannels) {
        const int first = m_mixChannels;
        m_mixChannels = Mix_AllocateChannels(std::min(kMostMixChannels, m_mixChannels * 2));
        if (m_mixChannels > first) channel = first;
    }
    return channel;
}

void MixerAudioBackend::Mixer::playMusic(const std::string& name, bool loop) {
    // The game starts the music again whenever the home screen builds; a track that already
    // loops goes on rather than starting over.
    if (m_music && name == m_musicName && loop && Mix_PlayingMusic()) return;
    stopMusic();
    m_music.reset(Mix_LoadMUS(Assets::path(name).c_str()));
    if (!m_music) {
        failOnce(name, "decode the music");
        return;
    }
    m_musicName = name;
    if (Mix_PlayMusic(m_music.get(), loop ? -1 : 0) != 0)
        log("audio: cannot play %s: %s", name.c_str(), Mix_GetError());
    // Asked for in the background: it starts when the application comes back.
    if (m_paused) Mix_PauseMusic();
}

void MixerAudioBackend::Mixer::setPaused(bool paused) {
    if (paused == m_paused) return;
    m_paused = paused;
    if (paused) {
        Mix_PauseMusic();
        Mix_Pause(-1);
    } else {
        Mix_ResumeMusic();
        Mix_Resume(-1);
    }
}

void MixerAudioBackend::Mixer::stopMusic() {
    Mix_HaltMusic();
    m_music.reset();
    m_musicName.clear();
}

// ---- 3. MixerAudioBackend -----------------------------------------------------------------------

std::unique_ptr<MixerAudioBackend> MixerAudioBackend::open(Device device) {
    auto mixer = std::make_unique<Mixer>();
    if (!mixer->open(device)) return nullptr;
    return std::make_unique<MixerAudioBackend>(Key{}, std::move(mixer));
}

MixerAudioBackend::MixerAudioBackend(Key, std::unique_ptr<Mixer> mixer) : m_mixer(std::move(mixer)) {}

MixerAudioBackend::~MixerAudioBackend() = default;

void MixerAudioBackend::playBackgroundMusic(const std::string& path, bool loop) {
    m_mixer->playMusic(path, loop);
}

void MixerAudioBackend::stopBackgroundMusic() {
    m_mixer->stopMusic();
}

unsigned MixerAudioBackend::playEffect(const std::string& path, bool loop, float pitch, float pan,
                                       float gain) {
    // A click heard minutes later, when the player is back, would be wrong: dropped.
    if (m_mixer->isPaused()) return 0;
    Mix_Chunk* chunk = m_mixer->effect(path, pitch);
    if (!chunk) return 0;
    const int channel = m_mixer->freeChannel();
    if (channel < 0) {
        log("audio: %d effects already play; %s dropped", kMostMixChannels, path.c_str());
        return 0;
    }
    // Volume and panning belong to the channel and outlast its last sound: set both every time.
    if (std::isnan(gain)) gain = 1.0f;
    Mix_Volume(channel, static_cast<int>(std::lround(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
    if (std::isnan(pan)) pan = 0.0f;
    pan = std::clamp(pan, -1.0f, 1.0f);
    const auto left = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1.0f - pan)));
    const auto right = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1.0f + pan)));
    Mix_SetPanning(channel, left, right);
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) {
        log("audio: cannot play %s: %s", path.c_str(), Mix_GetError());
        return 0;
    }
    return m_mixer->nextEffectId();
}

void MixerAudioBackend::stopAllEffects() {
    Mix_HaltChannel(-1);
}

void MixerAudioBackend::pauseAll() {
    m_mixer->setPaused(true);
}

void MixerAudioBackend::resumeAll() {
    m_mixer->setPaused(false);
}

bool MixerAudioBackend::isMusicPlaying() const {
    return Mix_PlayingMusic() != 0;
}

bool MixerAudioBackend::isMusicPaused() const {
    return Mix_PausedMusic() != 0;
}

int MixerAudioBackend::pausedEffectCount() const {
    return Mix_Paused(-1);
}

int MixerAudioBackend::playingEffectCount() const {
    return Mix_Playing(-1);
}

std::string MixerAudioBackend::driverName() const {
    const char* name = SDL_GetCurrentAudioDriver();
    return name ? name : "";
}

}  // namespace engine
