#include "slot/SpinResult.h"

#include <charconv>

namespace {

const rapidjson::Value* member(const rapidjson::Value& object, const char* key) {
    if (!object.IsObject()) return nullptr;
    const auto found = object.FindMember(key);
    return found == object.MemberEnd() ? nullptr : &found->value;
}

int64_t number(const rapidjson::Value& object, const char* key) {
    const rapidjson::Value* value = member(object, key);
    return value && value->IsInt64() ? value->GetInt64() : 0;
}

int integer(const rapidjson::Value& object, const char* key) {
    const rapidjson::Value* value = member(object, key);
    return value && value->IsInt() ? value->GetInt() : 0;
}

std::string text(const rapidjson::Value& object, const char* key) {
    const rapidjson::Value* value = member(object, key);
    return value && value->IsString() ? std::string(value->GetString(), value->GetStringLength()) : "";
}

// A cell number of "Items": the decimal digits a text starts with (0 when none); a plain number is
// taken as it is.
int cellNumber(const rapidjson::Value& item) {
    if (item.IsInt()) return item.GetInt();
    if (!item.IsString()) return 0;
    const char* first = item.GetString();
    int value = 0;
    std::from_chars(first, first + item.GetStringLength(), value);
    return value;
}

PrizesData prizeLine(const rapidjson::Value& entry) {
    PrizesData line;
    line.LineID = integer(entry, "LineID");
    if (const rapidjson::Value* items = member(entry, "Items"); items && items->IsArray()) {
        for (const auto& item : items->GetArray())
            line.Items.push_back(cellNumber(item));
    }
    return line;
}

}  // namespace

SpinResult SpinResult::read(const rapidjson::Value& object) {
    static const rapidjson::Value kNull;
    const rapidjson::Value* found = member(object, "SpinData");
    const rapidjson::Value& data = found ? *found : kNull;
    SpinResult result;
    result.jackpot = number(data, "Jackpot");
    result.balance = number(data, "Balance");
    result.totalFreeSpin = integer(data, "TotalFreeSpin");
    result.lines = text(data, "Lines");
    const rapidjson::Value* isJackpot = member(data, "IsJackpot");
    result.isJackpot = isJackpot && isJackpot->IsBool() && isJackpot->GetBool();
    if (const rapidjson::Value* slots = member(data, "SlotsData"); slots && slots->IsArray()) {
        for (const auto& id : slots->GetArray()) {
            if (result.slotsData.size() == SlotSession::kCells) break;
            result.slotsData.push_back(id.IsInt() ? id.GetInt() : 0);
        }
    }
    if (const rapidjson::Value* prizes = member(data, "PrizesData"); prizes && prizes->IsArray()) {
        for (const auto& entry : prizes->GetArray()) {
            if (entry.IsObject()) result.prizes.push_back(prizeLine(entry));
        }
    }
    result.totalPrizeValue = number(data, "TotalPrizeValue");

    const rapidjson::Value* bonusFound = member(object, "BonusGame");
    const rapidjson::Value& bonus = bonusFound ? *bonusFound : kNull;
    result.bonusWon = !text(bonus, "GoldMinerData").empty();
    result.bonusPrize = number(bonus, "PrizeValue");
    result.startBonus = integer(bonus, "StartBonus");
    result.totalLine = integer(object, "TotalLine");
    return result;
}
