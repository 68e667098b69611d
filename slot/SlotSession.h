// What one slot screen knows of its room and of the last reply: the room's fixed values, the
// selected paylines, the balances and counters, and the flags that steer the spin cycle and the
// win presentation. Owned by the screen; lives as long as it does.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// One winning payline of a result.
struct PrizesData {
    int LineID = 0;          // payline number 1 to 20
    std::vector<int> Items;  // cells 1 to 15 (row by row from the top-left) of the winning symbols
};

struct SlotSession {
    static constexpr int kCells = 15;

    // ---- the room, fixed when the screen is built
    std::string roomPrefix;  // first part of every symbol frame name ("r1" in "r1_5.png")
    int betPerLine = 0;

    // ---- the stake
    int lineCount = 1;
    std::string selectedLines = "1";  // ascending payline numbers joined by commas: "1,2,5"
    int64_t totalBet = 0;             // betPerLine x lineCount

    // ---- the last replies
    int64_t tryBalance = 0;  // try room only
    int64_t jackpot = 0;
    int64_t winAmount = 0;
    int freeSpinsLeft = 0;
    std::array<int, kCells> symbolIds{};
    std::vector<PrizesData> prizeLines;
    int bonusMultiplier = 0;
    int64_t bonusPrize = 0;

    // ---- the cycle
    bool spinning = false;    // request sent, reels rolling or win effects running
    int spinInvocation = -1;  // the hub's number of the paid spin awaiting its result; -1 none
    bool autoSpin = false;
    bool newFreeSpins = false;  // the last result raised the free-spin count
    bool lastFreeSpin = false;  // the last result took the free-spin count from 1 to 0
    bool bonusPending = false;  // a bonus game was won and is not shown yet
    bool jackpotHit = false;
    bool bigWin = false;
    bool superWin = false;
    int bonusCountdown = 0;  // seconds before the bonus popup closes itself

    void recomputeTotalBet() { totalBet = static_cast<int64_t>(betPerLine) * lineCount; }
};
