// A tiny synthesiser (oscillators, envelopes, noise, filters, a room reverb) and the MP3 encoder
// (LAME). Mono, 44.1 kHz; all randomness comes from seeded generators.
#pragma once

#include <cstdint>
#include <vector>

#include "Raster.h"  // Rng

namespace assetgen {

constexpr int kRate = 44100;

enum class Osc { Sine, Triangle, Square, Saw, Bell, Organ };

struct Env {
    float attack = 0.005f;
    float decay = 0.3f;     // time constant of the fall towards `sustain`
    float sustain = 0.f;    // level held while the note lasts, 0..1
    float release = 0.05f;  // linear fade after the note's duration
};

class Wave {
public:
    explicit Wave(float seconds) : m_s(size_t(seconds * kRate) + 1) {}
    std::vector<float>& samples() { return m_s; }
    const std::vector<float>& samples() const { return m_s; }
    float seconds() const { return float(m_s.size()) / kRate; }

    // A note from t0 lasting dur (plus its release); the pitch glides from f0 to f1.
    void note(float t0, float dur, float f0, float amp, Osc osc, Env env = {}, float f1 = 0,
              float vibrato = 0);
    // Noise through a band-pass around `centre` (Hz) of relative width `q` (0.2 narrow .. 2 wide);
    // the centre glides to centre1 when given.
    void noise(Rng& rng, float t0, float dur, float amp, float centre, float q, Env env = {},
               float centre1 = 0);
    // A low thump: a sine falling quickly in pitch, for kicks and reel stops.
    void thump(float t0, float f0, float f1, float dur, float amp);
    // Karplus-Strong plucked string.
    void pluck(Rng& rng, float t0, float freq, float amp, float decaySeconds);

    void lowpass(float cutoff);
    void highpass(float cutoff);
    // Schroeder reverb; `wet` 0..1.
    void reverb(float wet, float roomSeconds = 1.2f);
    // Folds everything past `loopSeconds` back onto the start, so the loop plays seamlessly.
    void foldLoop(float loopSeconds);
    void fadeOut(float seconds);
    void normalize(float peak = 0.89f);
    void mix(const Wave& other, float t0, float gain);

private:
    std::vector<float> m_s;
};

// Note number to frequency (69 = A4 = 440 Hz).
float midi(float note);

// CBR MP3, mono. The same samples give the same bytes.
std::vector<uint8_t> encodeMp3(const Wave& wave, int kbps);

}  // namespace assetgen
