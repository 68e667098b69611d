// The units of work of one run. Each job writes its own files, so jobs run in parallel and the
// bytes do not depend on their order.
#pragma once

#include <vector>

#include "Output.h"

namespace assetgen {

struct Job {
    const char* name;
    void (*run)(Output& out);
};

// Heaviest first, so that a small machine finishes them all at about the same time.
const std::vector<Job>& allJobs();

// art/Files.cpp
void genFonts(Output& out);
void genResourceFiles(Output& out);
// art/Symbols.cpp
void genSymbolAtlas(Output& out);
// art/SlotEffects.cpp
void genPaylines(Output& out);
void genJackpotFrames(Output& out);
void genBanners(Output& out);
void genDigitStrips(Output& out);
void genPrizeTables(Output& out);
// art/Backgrounds.cpp
void genBackgrounds(Output& out);
// art/Cards.cpp
void genCards(Output& out);
// art/Dice.cpp
void genDice(Output& out);
void genDiceRoll(Output& out);
// art/MiniGames.cpp
void genTaiXiuArt(Output& out);
void genMiniGameUi(Output& out);
// art/MiniGamePanels.cpp
void genMiniGameLauncher(Output& out);
void genTaiXiuPanel(Output& out);
void genMiniGamePopup(Output& out);
void genPokerPanel(Output& out);
// art/HiLoPanel.cpp
void genHiLoPanel(Output& out);
// art/History.cpp
void genHistoryPanels(Output& out);
// art/LobbyPopups.cpp
void genLobbyPopups(Output& out);
// art/ChatPanel.cpp
void genChatPanel(Output& out);
// art/Ui.cpp
void genEditBoxes(Output& out);
void genButtons(Output& out);
void genPanels(Output& out);
void genIcons(Output& out);
void genStickers(Output& out);
void genSlotUi(Output& out);
void genLobbyUi(Output& out);
// art/Topup.cpp
void genTopupUi(Output& out);
// art/Sounds.cpp
void genMusic(Output& out);
void genEffects(Output& out);

}  // namespace assetgen
