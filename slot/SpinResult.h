// The spin result object of the slot's replies (the join reply, every spin reply and both try-play
// replies), read into plain values: a key that is missing or of another JSON type reads as 0, false
// or the empty text, so no reply shape can fault the screen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "slot/SlotSession.h"

struct SpinResult {
    // "SpinData"
    int64_t jackpot = 0;
    int64_t balance = 0;
    int totalFreeSpin = 0;
    std::string lines;  // the selected lines of an interrupted free-spin series (join)
    bool isJackpot = false;
    std::vector<int> slotsData;  // at most 15 symbol ids, cell 1 first
    std::vector<PrizesData> prizes;
    int64_t totalPrizeValue = 0;
    // "BonusGame"
    bool bonusWon = false;  // "GoldMinerData" is a text that is not empty
    int64_t bonusPrize = 0;
    int startBonus = 0;
    // beside "SpinData"
    int totalLine = 0;

    static SpinResult read(const rapidjson::Value& object);
};
