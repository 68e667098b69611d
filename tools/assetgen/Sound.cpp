/*
 * Builds sounds by adding layers into one mono float buffer and encodes the result as MP3. The
 * note, noise, thump, pluck and mix calls add to what is there, while the filters, reverb, fold,
 * fade and normalisation rewrite the whole buffer and so affect only layers added before them. No
 * call lengthens the buffer, so whatever runs past its end is cut. Layers may sum beyond 1, and
 * the encoder clips there, so normalize() belongs after the last step that raises the level. Calls
 * that share an Rng must keep their order to reproduce the same sound.
 */
#include "Sound.h"

#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <stdexcept>

namespace assetgen {

namespace {

constexpr float kTwoPi = 6.28318530718f;

// Rises linearly to 1, then falls exponentially towards sustain; with decay 0.3 and sustain 0, the
// level 0.3 s after the attack is about 0.37. Release scales whatever level applies at that time,
// so a note shorter than its attack fades without a jump.
float envelope(const Env& e, float t, float dur) {
    if (t < 0) return 0;
    float level;
    // A zero attack never enters this branch, which keeps the division off zero.
    if (t < e.attack) {
        level = t / e.attack;
    } else {
        float d = t - e.attack;
        level = e.sustain + (1 - e.sustain) * std::exp(-d / std::max(1e-4f, e.decay));
    }
    if (t > dur) {
        float r = (t - dur) / std::max(1e-4f, e.release);
        if (r >= 1) return 0;
        level *= 1 - r;
    }
    return level;
}

// Band-limited waveforms by adding harmonics below 12 kHz.
float oscillator(Osc osc, float phase, float freq, float t) {
    // At 440 Hz this gives 27 harmonics. The outer max keeps the fundamental for notes above 12
    // kHz.
    int harmonics = std::max(1, int(12000.f / std::max(20.f, freq)));
    switch (osc) {
        case Osc::Sine:
            return std::sin(phase);
        case Osc::Triangle: {
            float s = 0;
            // Odd harmonics with alternating signs and 1/k² weights peak near 1.23, which 0.81
            // brings to about 1.
            for (int k = 1, sign = 1; k <= std::min(harmonics, 15); k += 2, sign = -sign)
                s += sign * std::sin(phase * k) / float(k * k);
            return s * 0.81f;
        }
        case Osc::Square: {
            float s = 0;
            for (int k = 1; k <= std::min(harmonics, 25); k += 2)
                s += std::sin(phase * k) / float(k);
            return s * 0.9f;
        }
        case Osc::Saw: {
            float s = 0;
            for (int k = 1; k <= std::min(harmonics, 30); ++k)
                s += std::sin(phase * k) / float(k);
            return s * 0.55f;
        }
        case Osc::Bell: {
            // FM bell: the modulation fades, so the attack is bright and the tail pure.
            float index = 3.5f * std::exp(-t * 6.f);
            // The modulator runs at 3.5 times the carrier, so the partials are not whole multiples
            // of the note.
            return std::sin(phase + index * std::sin(phase * 3.5f));
        }
        case Osc::Organ:
            return 0.6f * std::sin(phase) + 0.3f * std::sin(phase * 2) + 0.15f * std::sin(phase * 3) +
                   0.08f * std::sin(phase * 4);
    }
    return 0;
}

// One biquad band-pass (RBJ), coefficients recomputed as the centre glides.
struct BandPass {
    // Coefficients, then the last two inputs and outputs. set() leaves that history alone, so the
    // filter can be retuned while it runs.
    float b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    void set(float centre, float q) {
        // The clamp keeps the angle between 0 and pi, so the sine divided by below is never zero.
        float w = kTwoPi * std::clamp(centre, 20.f, 20000.f) / kRate;
        // q is a bandwidth in octaves here, so a larger value is wider, unlike the usual Q.
        float alpha = std::sin(w) * std::sinh(0.5f * std::log(2.f) * q * w / std::sin(w));
        float a0 = 1 + alpha;
        b0 = alpha / a0;
        b1 = 0;
        b2 = -alpha / a0;
        a1 = -2 * std::cos(w) / a0;
        a2 = (1 - alpha) / a0;
    }
    float step(float x) {
        float y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

}  // namespace

// Twelve steps double the frequency: 81 gives 880 Hz and 57 gives 220 Hz. Fractions work as
// detuning.
float midi(float n) {
    return 440.f * std::pow(2.f, (n - 69.f) / 12.f);
}

void Wave::note(float t0, float dur, float f0, float amp, Osc osc, Env env, float f1, float vibrato) {
    if (f1 <= 0) f1 = f0;
    // A negative t0 starts at sample 0, but t still counts from t0, so the note's beginning is
    // skipped, not shifted.
    size_t start = size_t(std::max(0.f, t0) * kRate);
    size_t end = std::min(m_s.size(), size_t((t0 + dur + env.release) * kRate) + 1);
    float phase = 0;
    for (size_t i = start; i < end; ++i) {
        float t = float(i) / kRate - t0;
        float k = std::clamp(t / std::max(1e-4f, dur), 0.f, 1.f);
        // The glide is even in pitch, not in Hz: from 220 to 880 it passes 440 halfway. Both
        // frequencies must be positive.
        float f = f0 * std::pow(f1 / f0, k);
        // The 5.5 Hz vibrato reaches full depth after a third of a second.
        if (vibrato > 0) f *= 1 + vibrato * std::sin(kTwoPi * 5.5f * t) * std::min(1.f, t * 3);
        // Summing small steps keeps the wave continuous while the frequency changes.
        phase += kTwoPi * f / kRate;
        // Keeps the float precise on long notes. A thousand turns stay whole when multiplied by a
        // harmonic number or by 3.5, so the wrap makes no click.
        if (phase > 1000 * kTwoPi) phase -= 1000 * kTwoPi;
        m_s[i] += amp * envelope(env, t, dur) * oscillator(osc, phase, f, t);
    }
}

void Wave::noise(Rng& rng, float t0, float dur, float amp, float centre, float q, Env env, float centre1) {
    if (centre1 <= 0) centre1 = centre;
    size_t start = size_t(std::max(0.f, t0) * kRate);
    size_t end = std::min(m_s.size(), size_t((t0 + dur + env.release) * kRate) + 1);
    BandPass bp;
    bp.set(centre, q);
    for (size_t i = start; i < end; ++i) {
        float t = float(i) / kRate - t0;
        // Retuning about every 1.5 ms is enough for a smooth glide and avoids the trigonometry on
        // each sample.
        if ((i - start) % 64 == 0) {
            float k = std::clamp(t / std::max(1e-4f, dur), 0.f, 1.f);
            bp.set(centre * std::pow(centre1 / centre, k), q);
        }
        float x = rng.uniform() * 2 - 1;
        m_s[i] += amp * envelope(env, t, dur) * bp.step(x) * 2.5f;
    }
}

void Wave::thump(float t0, float f0, float f1, float dur, float amp) {
    size_t start = size_t(std::max(0.f, t0) * kRate);
    size_t end = std::min(m_s.size(), size_t((t0 + dur) * kRate) + 1);
    float phase = 0;
    for (size_t i = start; i < end; ++i) {
        float t = float(i) / kRate - t0;
        // After 0.1 s only 5% of the drop is left: from 150 to 50 Hz it has reached about 55.
        float f = f1 + (f0 - f1) * std::exp(-t * 30);
        phase += kTwoPi * f / kRate;
        // Full level comes after 2.5 ms, and at dur the level is below 1%, so the end is barely
        // audible. dur must be positive.
        float e = std::min(1.f, t * 400) * std::exp(-t * 5.f / dur);
        m_s[i] += amp * e * std::sin(phase);
    }
}

void Wave::pluck(Rng& rng, float t0, float freq, float amp, float decaySeconds) {
    // The delay line's whole length sets the pitch, so it is rounded: 440 Hz gets 100 samples.
    int period = std::max(2, int(kRate / freq));
    std::vector<float> line(static_cast<size_t>(period));
    for (auto& v : line)
        v = rng.uniform() * 2 - 1;
    size_t start = size_t(std::max(0.f, t0) * kRate);
    size_t end = std::min(m_s.size(), start + size_t(decaySeconds * 1.5f * kRate));
    // Loss per round trip so that the string falls by 60 dB in decaySeconds.
    float loss = std::pow(0.001f, 1.f / (decaySeconds * freq));
    size_t idx = 0;
    float prev = 0;
    for (size_t i = start; i < end; ++i) {
        float cur = line[idx];
        // Averaging neighbours dulls high partials faster than low ones, as on a real string.
        float next = 0.5f * (cur + prev) * loss;
        prev = cur;
        line[idx] = next;
        idx = (idx + 1) % line.size();
        m_s[i] += amp * cur;
    }
}

// Two one-pole stages in series, giving a steeper slope than the single stage in highpass().
void Wave::lowpass(float cutoff) {
    float a = 1 - std::exp(-kTwoPi * cutoff / kRate);
    float y = 0, y2 = 0;
    for (auto& v : m_s) {
        y += a * (v - y);
        y2 += a * (y - y2);
        v = y2;
    }
}

void Wave::highpass(float cutoff) {
    float a = 1 - std::exp(-kTwoPi * cutoff / kRate);
    float low = 0;
    for (auto& v : m_s) {
        low += a * (v - low);
        v -= low;
    }
}

void Wave::reverb(float wet, float room) {
    // Delays in seconds, run in parallel; their unequal lengths keep the echoes from coinciding.
    const float combs[4] = {0.0297f, 0.0371f, 0.0411f, 0.0437f};
    const float allpasses[2] = {0.005f, 0.0017f};
    std::vector<float> out(m_s.size(), 0.f);
    for (float c : combs) {
        size_t d = size_t(c * kRate);
        // Each comb falls by 60 dB in `room` seconds, whatever its delay: 0.0297 s in a 1.2 s room
        // gives about 0.84.
        float g = std::pow(0.001f, c / room);
        std::vector<float> buf(m_s.size(), 0.f);
        for (size_t i = 0; i < m_s.size(); ++i)
            buf[i] = m_s[i] + (i >= d ? g * buf[i - d] : 0.f);
        for (size_t i = 0; i < m_s.size(); ++i)
            out[i] += buf[i] * 0.25f;
    }
    // These run one after the other on the comb sum and thicken the echoes without changing the
    // tonal balance.
    for (float a : allpasses) {
        size_t d = size_t(a * kRate);
        const float g = 0.7f;
        std::vector<float> buf(out.size(), 0.f);
        for (size_t i = 0; i < out.size(); ++i) {
            float delayed = i >= d ? buf[i - d] : 0.f;
            buf[i] = out[i] + g * delayed;
            out[i] = delayed - g * buf[i];
        }
    }
    for (size_t i = 0; i < m_s.size(); ++i)
        m_s[i] = m_s[i] * (1 - wet * 0.5f) + out[i] * wet;
}

// A buffer no longer than the loop is left as it is. The loop must span at least one sample.
void Wave::foldLoop(float loopSeconds) {
    size_t n = size_t(loopSeconds * kRate);
    if (n >= m_s.size()) return;
    // The modulo wraps tails longer than a loop: with n = 4, samples 4 and 8 both land on 0.
    for (size_t i = n; i < m_s.size(); ++i)
        m_s[(i - n) % n] += m_s[i];
    m_s.resize(n);
}

void Wave::fadeOut(float seconds) {
    size_t n = std::min(m_s.size(), size_t(seconds * kRate));
    // Counts back from the end, so the very last sample becomes exactly 0.
    for (size_t i = 0; i < n; ++i)
        m_s[m_s.size() - 1 - i] *= float(i) / float(n);
}

void Wave::normalize(float peak) {
    float m = 0;
    for (float v : m_s)
        m = std::max(m, std::fabs(v));
    // A silent buffer has no peak to divide by and stays silent.
    if (m <= 0) return;
    float g = peak / m;
    for (auto& v : m_s)
        v *= g;
}

// Unlike note(), a negative t0 plays the other wave from its beginning at sample 0.
void Wave::mix(const Wave& other, float t0, float gain) {
    size_t start = size_t(std::max(0.f, t0) * kRate);
    for (size_t i = 0; i < other.m_s.size() && start + i < m_s.size(); ++i)
        m_s[start + i] += other.m_s[i] * gain;
}

std::vector<uint8_t> encodeMp3(const Wave& wave, int kbps) {
    // lame_init_params fills shared tables on first use; one encoder is set up at a time.
    static std::mutex setupLock;
    lame_global_flags* gf = nullptr;
    {
        // Covers setup only; encoding runs outside the lock on this call's own handle. Each error
        // path closes the handle before it throws.
        std::lock_guard lock(setupLock);
        gf = lame_init();
        if (!gf) throw std::runtime_error("lame_init failed");
        lame_set_in_samplerate(gf, kRate);
        lame_set_out_samplerate(gf, kRate);
        lame_set_num_channels(gf, 1);
        lame_set_mode(gf, MONO);
        lame_set_brate(gf, kbps);
        lame_set_VBR(gf, vbr_off);
        lame_set_quality(gf, 5);
        lame_set_bWriteVbrTag(gf, 0);
        if (lame_init_params(gf) < 0) {
            lame_close(gf);
            throw std::runtime_error("lame_init_params failed");
        }
    }
    const auto& s = wave.samples();
    std::vector<float> pcm(s.size());
    for (size_t i = 0; i < s.size(); ++i)
        pcm[i] = std::clamp(s[i], -1.f, 1.f);
    // LAME's worst case is 1.25 bytes per sample plus 7200.
    std::vector<uint8_t> out(size_t(1.25 * pcm.size()) + 7200 + 1024);
    int n = lame_encode_buffer_ieee_float(gf, pcm.data(), pcm.data(), int(pcm.size()), out.data(),
                                          int(out.size()));
    if (n < 0) {
        lame_close(gf);
        throw std::runtime_error("lame_encode_buffer failed");
    }
    // The encoder holds back its last frames; without the flush the sound would lose its end.
    int m = lame_encode_flush(gf, out.data() + n, int(out.size()) - n);
    lame_close(gf);
    if (m < 0) throw std::runtime_error("lame_encode_flush failed");
    out.resize(size_t(n + m));
    return out;
}

}  // namespace assetgen
