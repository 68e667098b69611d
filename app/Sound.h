// The game's sounds by kind, honouring the sound switch g_bSound.
#pragma once

// Kinds: 0 background music (started when sound is on, stopped when off), 1 click, 2 reel spin,
// 3 nothing, 4 free spin, 5 bonus, 6 win, 7 big win, 8 "giau to", 9 jackpot (stops the music
// first), 10 rising money. Kinds 1 to 10 play nothing while sound is off; other kinds never do.
void playSound(int kind);

// The sound switch at the home screen's first build: a device where the slot game never saved
// its lines ("betLines" empty) starts with sound on and stores that; otherwise "bSound" decides.
void settleSoundSwitch();
