/*
 * Maps a sound kind to its file and hands it to the audio backend, consulting g_bSound at each
 * call. Changing the switch does not touch music already playing: playSound(0) has to follow to
 * start or stop it.
 */
#include "app/Sound.h"

#include <array>

#include "app/Session.h"
#include "app/StoredKeys.h"
#include "engine/audio/Audio.h"
#include "engine/storage/StoredSettings.h"

namespace {

constexpr const char* kBackgroundMusic = "sound/background.mp3";

// Effect file by kind; null where the kind plays no effect.
constexpr std::array<const char*, 11> kEffects = {
    nullptr,                   // 0: background music, handled apart
    "sound/button_click.mp3",  // 1
    "sound/spin_reel.mp3",     // 2
    nullptr,                   // 3
    "sound/free_spin.mp3",     // 4
    "sound/bonus.mp3",         // 5
    "sound/win.mp3",           // 6
    "sound/big_win.mp3",       // 7
    "sound/giau_to.mp3",       // 8
    "sound/jackpot.mp3",       // 9
    "sound/tien_tang.mp3",     // 10
};

}  // namespace

void playSound(int kind) {
    auto& audio = engine::Audio::backend();
    if (kind == 0) {
        if (g_bSound)
            audio.playBackgroundMusic(kBackgroundMusic, true);
        else
            audio.stopBackgroundMusic();
        return;
    }
    // The range tests must precede the index into kEffects. With its 11 entries, kind 11 stops at
    // the size test, and kind 3 passes it but stops at its null entry.
    if (!g_bSound || kind < 0 || kind >= static_cast<int>(kEffects.size()) || !kEffects[kind]) return;
    // Nothing here restarts the music after a jackpot; that takes another playSound(0).
    if (kind == 9) audio.stopBackgroundMusic();
    audio.playEffect(kEffects[kind], false, 1.0f, 0.0f, 1.0f);
}

void settleSoundSwitch() {
    auto& settings = engine::StoredSettings::instance();
    // An absent kSound reads as false, so without this test a new device would start silent.
    if (!settings.getString(stored::kBetLines, "").empty()) {
        g_bSound = settings.getBool(stored::kSound, false);
    } else {
        settings.setBool(stored::kSound, true);
        g_bSound = true;
    }
}
