/*
 * Builds the result text by appending to one string, with the bonus object prepared apart because
 * it follows SpinData. Without an outcome the grid, prize and jackpot members are left out and the
 * bonus keeps its empty form.
 */
#include "devserver/SpinReport.h"

#include "devserver/Json.h"
#include "engine/base/Diagnostics.h"

namespace devserver {

std::string SpinReport::json(const std::string& extra) const {
    std::string out = "{\"SpinData\":{\"Jackpot\":" + std::to_string(jackpot) +
                      ",\"Balance\":" + std::to_string(balance) +
                      ",\"TotalFreeSpin\":" + std::to_string(freeSpins) + ",\"Lines\":" + jsonString(lines);
    std::string bonus = "{\"GoldMinerData\":null,\"PrizeValue\":0,\"StartBonus\":0}";
    if (outcome) {
        out += ",\"IsJackpot\":";
        out += outcome->jackpot ? "true" : "false";
        out += ",\"SlotsData\":[";
        VANTOR_NO_BOGUS_RESTRICT_BEGIN
        for (size_t i = 0; i < outcome->grid.size(); ++i)
            out += (i ? "," : "") + std::to_string(outcome->grid[i]);
        VANTOR_NO_BOGUS_RESTRICT_END
        out += "],\"PrizesData\":[";
        for (size_t i = 0; i < outcome->lineWins.size(); ++i) {
            const LineWin& win = outcome->lineWins[i];
            out += (i ? ",{\"LineID\":" : "{\"LineID\":") + std::to_string(win.line) + ",\"Items\":[";
            // Cells go out as quoted strings, unlike the plain numbers of SlotsData: cells 1 and 6
            // give "Items":["1","6"].
            for (size_t c = 0; c < win.cells.size(); ++c)
                out += (c ? ",\"" : "\"") + std::to_string(win.cells[c]) + "\"";
            out += "]}";
        }
        out +=
            "],\"TotalPrizeValue\":" + std::to_string(outcome->linePrize + outcome->bonusPrize + jackpotPaid);
        // A multiplier of 5 with a prize of 1000 gives "GoldMinerData":"x5", "PrizeValue":1000 and
        // "StartBonus":5. That prize is already counted in TotalPrizeValue.
        if (outcome->bonusMultiplier > 0)
            bonus = "{\"GoldMinerData\":" + jsonString("x" + std::to_string(outcome->bonusMultiplier)) +
                    ",\"PrizeValue\":" + std::to_string(outcome->bonusPrize) +
                    ",\"StartBonus\":" + std::to_string(outcome->bonusMultiplier) + "}";
    }
    out += "},\"BonusGame\":" + bonus + ",\"TotalLine\":" + std::to_string(totalLine) + extra + "}";
    return out;
}

}  // namespace devserver
