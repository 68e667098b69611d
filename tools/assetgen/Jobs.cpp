/*
 * Holds the table that pairs the name of each unit of work with the generator that does it.
 */
#include "Jobs.h"

namespace assetgen {

const std::vector<Job>& allJobs() {
    static const std::vector<Job> jobs = {
        {"music", genMusic},
        {"backgrounds", genBackgrounds},
        {"paylines", genPaylines},
        {"sound effects", genEffects},
        {"symbols", genSymbolAtlas},
        {"lobby", genLobbyUi},
        {"dice roll", genDiceRoll},
        {"prize tables", genPrizeTables},
        {"banners", genBanners},
        {"jackpot", genJackpotFrames},
        {"cards", genCards},
        {"slot ui", genSlotUi},
        {"mini game ui", genMiniGameUi},
        {"tai xiu panel", genTaiXiuPanel},
        {"hi-lo panel", genHiLoPanel},
        {"mini game launcher", genMiniGameLauncher},
        {"mini game popup", genMiniGamePopup},
        {"mini poker panel", genPokerPanel},
        {"lobby lists", genHistoryPanels},
        {"lobby popups", genLobbyPopups},
        {"buttons", genButtons},
        {"panels", genPanels},
        {"icons", genIcons},
        {"stickers", genStickers},
        {"chat panel", genChatPanel},
        {"tai xiu", genTaiXiuArt},
        {"digit strips", genDigitStrips},
        {"dice", genDice},
        {"edit boxes", genEditBoxes},
        {"top-up", genTopupUi},
        {"fonts", genFonts},
        {"resource files", genResourceFiles},
    };
    return jobs;
}

}  // namespace assetgen
