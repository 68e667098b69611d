/*
 * Flattens one reply object into a SpinResult: the spin's own values come from "SpinData", the
 * bonus from "BonusGame" beside it, and the line total from the reply itself.
 */
#include "slot/SpinResult.h"

#include <charconv>

#include "net/JsonReader.h"

namespace {

// A cell number of "Items": the decimal digits a text starts with (0 when none); a plain number is
// taken as it is.
int cellNumber(const JsonReader& item) {
    const std::string text = item.text();
    if (text.empty()) return item.int32();
    int value = 0;
    // A text without leading digits or with too large a number leaves value at 0, and "7a" gives
    // 7. A leading minus is accepted, so a result can be negative.
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

PrizesData prizeLine(const JsonReader& entry) {
    PrizesData line;
    line.LineID = entry.member("LineID").int32();
    for (const JsonReader item : entry.member("Items").elements())
        line.Items.push_back(cellNumber(item));
    return line;
}

}  // namespace

SpinResult SpinResult::read(const rapidjson::Value& object) {
    const JsonReader reply(object);
    const JsonReader data = reply.member("SpinData");
    SpinResult result;
    result.jackpot = data.member("Jackpot").int64();
    result.balance = data.member("Balance").int64();
    result.totalFreeSpin = data.member("TotalFreeSpin").int32();
    result.lines = data.member("Lines").text();
    result.isJackpot = data.member("IsJackpot").flag();
    for (const JsonReader id : data.member("SlotsData").elements()) {
        // Elements past the fifteenth are dropped, but a shorter array stays short, so check the
        // size before indexing by cell.
        if (result.slotsData.size() == SlotSession::kCells) break;
        result.slotsData.push_back(id.int32());
    }
    for (const JsonReader entry : data.member("PrizesData").elements()) {
        if (entry.isObject()) result.prizes.push_back(prizeLine(entry));
    }
    result.totalPrizeValue = data.member("TotalPrizeValue").int64();

    const JsonReader bonus = reply.member("BonusGame");
    result.bonusWon = !bonus.member("GoldMinerData").text().empty();
    result.bonusPrize = bonus.member("PrizeValue").int64();
    result.startBonus = bonus.member("StartBonus").int32();
    result.totalLine = reply.member("TotalLine").int32();
    return result;
}
