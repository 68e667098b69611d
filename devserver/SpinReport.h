// The spin result object the client reads from "joinGame", "resultSpin" and the try-play replies:
// {"SpinData":{...},"BonusGame":{...},"TotalLine":n}.
#pragma once

#include <cstdint>
#include <string>

#include "devserver/SlotMachine.h"

namespace devserver {

struct SpinReport {
    int64_t jackpot = 0;  // the room's pool
    int64_t balance = 0;
    int freeSpins = 0;
    std::string lines;  // the series' lines when free spins are left
    int totalLine = 0;
    const SpinOutcome* outcome = nullptr;  // none for a join
    int64_t jackpotPaid = 0;

    // `extra` is inserted as further members of the outer object (text starting with ",").
    std::string json(const std::string& extra = "") const;
};

}  // namespace devserver
