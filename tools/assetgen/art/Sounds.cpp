// The game's sounds: a looping lobby tune and ten effects (click, reels, wins, jackpot, coins...).
// Lengths follow the presentations they accompany: the reel sound covers the 3.7 s roll, the big
// and super win fanfares the 6 s presentation, the jackpot the 7.2 s animation.
#include <cmath>
#include <string>

#include "../Jobs.h"
#include "../Sound.h"

namespace assetgen {

namespace {

void write(Output& out, const std::string& name, Wave& w, int kbps = 64) {
    w.normalize(0.89f);
    out.binary(name, encodeMp3(w, kbps));
}

// A major chord arpeggio of bells from `root`, one note every `step` seconds.
void bellRun(Wave& w, float t0, float root, const std::vector<int>& steps, float step, float amp) {
    for (size_t i = 0; i < steps.size(); ++i)
        w.note(t0 + i * step, 0.05f, midi(root + steps[i]), amp, Osc::Bell, {0.002f, 0.5f, 0, 0.6f});
}

// Coins falling on a pile: many short bright clinks.
void coinShower(Wave& w, Rng& rng, float t0, float dur, int count, float amp) {
    for (int i = 0; i < count; ++i) {
        float t = t0 + rng.uniform() * dur;
        float f = rng.range(2400, 4200);
        float a = amp * rng.range(0.4f, 1.f) * (1 - 0.5f * (t - t0) / dur);
        w.note(t, 0.01f, f, a, Osc::Bell, {0.001f, 0.06f, 0, 0.08f});
        w.note(t + 0.004f, 0.01f, f * 1.34f, a * 0.5f, Osc::Sine, {0.001f, 0.04f, 0, 0.05f});
    }
}

// A brass chord: detuned saws, softened.
void brass(Wave& w, float t0, float dur, const std::vector<float>& notes, float amp) {
    for (float n : notes) {
        for (float detune : {-0.06f, 0.06f})
            w.note(t0, dur, midi(n + detune), amp, Osc::Saw, {0.03f, 0.25f, 0.7f, 0.15f}, 0, 0.004f);
    }
}

void fanfare(Wave& out, float t0, float root, float amp) {
    // "ta-ta-taaa" on the tonic, then subdominant, dominant and a long tonic; the saws are
    // filtered so that they sound like horns rather than buzzers.
    Wave w(out.seconds());
    const float r = root;
    brass(w, t0, 0.12f, {r, r + 4, r + 7}, amp);
    brass(w, t0 + 0.18f, 0.12f, {r, r + 4, r + 7}, amp);
    brass(w, t0 + 0.36f, 0.5f, {r + 5, r + 9, r + 12}, amp);
    brass(w, t0 + 0.95f, 0.4f, {r + 7, r + 11, r + 14}, amp);
    brass(w, t0 + 1.4f, 1.2f, {r + 12, r + 16, r + 19, r}, amp * 1.1f);
    w.lowpass(2600);
    w.thump(t0, 110, 45, 0.35f, amp * 2.2f);
    w.thump(t0 + 0.36f, 110, 45, 0.35f, amp * 2.f);
    w.thump(t0 + 1.4f, 110, 40, 0.6f, amp * 2.6f);
    out.mix(w, 0, 1);
}

}  // namespace

void genEffects(Output& out) {
    Rng rng(0x50d5);
    {
        Wave w(0.14f);
        w.note(0, 0.01f, 1900, 0.6f, Osc::Sine, {0.001f, 0.025f, 0, 0.02f}, 1100);
        w.noise(rng, 0, 0.006f, 0.5f, 5000, 1.5f, {0.0005f, 0.004f, 0, 0.004f});
        w.thump(0, 400, 180, 0.05f, 0.3f);
        write(out, "sound/button_click.mp3", w);
    }
    {
        // Reels: a ratchet that speeds up, over a whirr, for the whole roll.
        Wave w(3.8f);
        float t = 0.02f;
        for (int i = 0; t < 3.55f; ++i) {
            float rate = std::min(22.f, 8.f + i * 0.6f);
            w.noise(rng, t, 0.004f, 0.35f, 3200, 0.8f, {0.0005f, 0.006f, 0, 0.01f});
            w.thump(t, 260, 140, 0.03f, 0.18f);
            t += 1 / rate;
        }
        w.noise(rng, 0, 3.5f, 0.16f, 700, 1.2f, {0.3f, 10, 1, 0.3f});
        w.note(0, 3.5f, 98, 0.08f, Osc::Triangle, {0.3f, 10, 1, 0.3f}, 123, 0.02f);
        w.fadeOut(0.4f);
        write(out, "sound/spin_reel.mp3", w);
    }
    {
        Wave w(0.45f);
        w.thump(0, 170, 55, 0.25f, 0.8f);
        w.noise(rng, 0, 0.01f, 0.4f, 2000, 1.5f, {0.001f, 0.01f, 0, 0.01f});
        w.note(0.005f, 0.02f, 1320, 0.18f, Osc::Bell, {0.001f, 0.12f, 0, 0.15f});
        write(out, "sound/spin_stop.mp3", w);
    }
    {
        Wave w(1.6f);
        bellRun(w, 0, 72, {0, 4, 7, 12, 16}, 0.09f, 0.35f);
        w.note(0.45f, 0.6f, midi(84), 0.2f, Osc::Bell, {0.002f, 0.8f, 0, 0.5f});
        coinShower(w, rng, 0.1f, 0.9f, 10, 0.12f);
        w.reverb(0.25f, 0.8f);
        write(out, "sound/win.mp3", w);
    }
    {
        Wave w(4.6f);
        fanfare(w, 0, 60, 0.12f);
        bellRun(w, 1.4f, 84, {0, 4, 7, 12, 7, 12, 16, 19}, 0.1f, 0.2f);
        coinShower(w, rng, 1.3f, 2.6f, 45, 0.1f);
        w.reverb(0.3f, 1.2f);
        w.fadeOut(0.6f);
        write(out, "sound/big_win.mp3", w);
    }
    {
        // Super win ("giàu to"): the fanfare a tone higher, twice, with a choir-like pad.
        Wave w(5.6f);
        fanfare(w, 0, 62, 0.12f);
        fanfare(w, 2.2f, 65, 0.11f);
        for (float n : {62.f, 66.f, 69.f, 74.f})
            w.note(2.2f, 2.6f, midi(n), 0.05f, Osc::Organ, {0.4f, 1, 1, 0.6f}, 0, 0.006f);
        coinShower(w, rng, 0.4f, 4.6f, 90, 0.1f);
        w.reverb(0.3f, 1.4f);
        w.fadeOut(0.7f);
        write(out, "sound/giau_to.mp3", w);
    }
    {
        // Jackpot: a rising sweep, a long fanfare, bells ringing down and a river of coins.
        Wave w(7.4f);
        w.noise(rng, 0, 1.0f, 0.25f, 300, 1.0f, {0.6f, 10, 1, 0.05f}, 5000);
        w.note(0, 1.0f, 110, 0.12f, Osc::Saw, {0.8f, 10, 1, 0.05f}, 880);
        fanfare(w, 1.0f, 60, 0.12f);
        fanfare(w, 3.0f, 67, 0.11f);
        for (int i = 0; i < 16; ++i)
            w.note(1.2f + i * 0.28f, 0.05f, midi(96 - (i % 8) * 2 - (i / 8) * 5), 0.16f, Osc::Bell,
                   {0.002f, 0.6f, 0, 0.6f});
        coinShower(w, rng, 1.0f, 6.0f, 160, 0.11f);
        w.reverb(0.35f, 1.6f);
        w.fadeOut(0.8f);
        write(out, "sound/jackpot.mp3", w);
    }
    {
        // Money rising: clinks that climb in pitch and speed up.
        Wave w(2.2f);
        float t = 0;
        for (int i = 0; t < 1.9f; ++i) {
            float f = 1500 + i * 55.f;
            w.note(t, 0.01f, f, 0.3f, Osc::Bell, {0.001f, 0.07f, 0, 0.08f});
            w.note(t + 0.003f, 0.01f, f * 1.5f, 0.12f, Osc::Sine, {0.001f, 0.05f, 0, 0.05f});
            t += std::max(0.035f, 0.11f - i * 0.004f);
        }
        w.reverb(0.2f, 0.6f);
        write(out, "sound/tien_tang.mp3", w);
    }
    {
        // Bonus: a harp glissando up two octaves of the pentatonic scale, then a sparkle.
        Wave w(2.4f);
        const int scale[] = {0, 2, 4, 7, 9};
        for (int i = 0; i < 12; ++i)
            w.pluck(rng, i * 0.07f, midi(62 + scale[i % 5] + 12 * (i / 5)), 0.5f, 1.2f);
        bellRun(w, 0.9f, 86, {0, 7, 12, 16, 19, 24}, 0.06f, 0.18f);
        w.reverb(0.35f, 1.1f);
        w.fadeOut(0.4f);
        write(out, "sound/bonus.mp3", w);
    }
    {
        // Free spins: a whoosh and a climbing chime.
        Wave w(1.8f);
        w.noise(rng, 0, 0.5f, 0.5f, 400, 1.2f, {0.2f, 0.2f, 0.3f, 0.2f}, 4000);
        bellRun(w, 0.35f, 79, {0, 2, 4, 7, 9, 12}, 0.07f, 0.3f);
        w.note(0.8f, 0.5f, midi(91), 0.15f, Osc::Bell, {0.002f, 0.7f, 0, 0.4f});
        w.reverb(0.3f, 0.9f);
        write(out, "sound/free_spin.mp3", w);
    }
}

// The lobby and slot music: 12 bars at 120 beats a minute (24 s), A minor pentatonic over
// Am - F - C - G, folded so that the end flows into the start.
void genMusic(Output& out) {
    constexpr float kBeat = 0.5f;
    constexpr int kBars = 12;
    const float loop = kBars * 4 * kBeat;
    Wave w(loop + 2.5f), pad(loop + 2.5f), strings(loop + 2.5f);
    Rng rng(0x6d75);
    const int roots[4] = {57, 53, 48, 55};  // A3, F3, C3, G3
    const int thirds[4] = {3, 4, 4, 4};
    // The melody, one note (scale step, -1 for rest) per eighth, over 4 bars.
    const int pent[] = {0, 3, 5, 7, 10, 12, 15, 17};  // A C D E G A C D
    const int melody[32] = {4, -1, 3, 4, 5, -1, 4, 3, 2, -1, 1, 2, 3, -1, -1, -1,
                            1, -1, 2, 3, 4, -1, 3, 2, 1, -1, 0, 1, 0, -1, -1, -1};
    for (int bar = 0; bar < kBars; ++bar) {
        float t0 = bar * 4 * kBeat;
        int chord = bar % 4;
        int root = roots[chord];
        // Pad.
        for (int n : {0, thirds[chord], 7, 12})
            pad.note(t0, 4 * kBeat - 0.05f, midi(root + 12 + n), 0.05f, Osc::Saw, {0.35f, 1, 1, 0.4f}, 0,
                     0.003f);
        // Bass on 1 and 3, with a pickup.
        w.note(t0, kBeat * 1.5f, midi(root - 12), 0.3f, Osc::Triangle, {0.005f, 0.4f, 0.5f, 0.1f});
        w.note(t0 + 2 * kBeat, kBeat, midi(root - 12), 0.28f, Osc::Triangle, {0.005f, 0.4f, 0.5f, 0.1f});
        w.note(t0 + 3.5f * kBeat, kBeat * 0.4f, midi(root - 5), 0.22f, Osc::Triangle,
               {0.005f, 0.3f, 0.4f, 0.08f});
        // Plucked arpeggio in eighths.
        const int arp[8] = {0, 7, 12, thirds[chord] + 12, 7, 12, thirds[chord] + 12, 19};
        for (int i = 0; i < 8; ++i)
            strings.pluck(rng, t0 + i * kBeat / 2, midi(root + 12 + arp[i]), 0.2f, 0.5f);
        // Drums.
        for (int b = 0; b < 4; ++b) {
            float tb = t0 + b * kBeat;
            if (b % 2 == 0)
                w.thump(tb, 130, 48, 0.3f, 0.55f);
            else
                w.noise(rng, tb, 0.05f, 0.22f, 1800, 1.6f, {0.001f, 0.06f, 0, 0.05f});
            for (int h = 0; h < 2; ++h)
                w.noise(rng, tb + h * kBeat / 2, 0.01f, h ? 0.06f : 0.1f, 9000, 0.8f,
                        {0.001f, 0.02f, 0, 0.02f});
        }
        // Melody from bar 4 on, bells.
        if (bar >= 4) {
            int phrase = (bar - 4) % 4;
            for (int i = 0; i < 8; ++i) {
                int step = melody[phrase * 8 + i];
                if (step < 0) continue;
                w.note(t0 + i * kBeat / 2, 0.05f, midi(69 + pent[step]), 0.12f, Osc::Bell,
                       {0.002f, 0.35f, 0, 0.3f});
            }
        }
    }
    pad.lowpass(1400);
    strings.lowpass(4500);
    w.mix(pad, 0, 1);
    w.mix(strings, 0, 1);
    w.reverb(0.22f, 1.3f);
    w.foldLoop(loop);
    write(out, "sound/background.mp3", w, 80);
}

}  // namespace assetgen
