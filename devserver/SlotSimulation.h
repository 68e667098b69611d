// Paid spins of one room on a fixed selection of lines (all 20 unless told), settled as the game
// hub and the store settle them, to measure what the slot returns: every free-spin series is played
// out at its own stake, a share of each stake feeds the pool, a jackpot pays the pool and the house
// seeds it again. No database.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "devserver/SlotMachine.h"

namespace devserver {

class SlotSimulation {
public:
    int64_t paidSpins = 0;
    int64_t freeSpins = 0;
    int64_t hits = 0;  // paid spins that win anything: a line, free spins, a bonus or the jackpot
    int64_t staked = 0;
    int64_t linePaid = 0;
    int64_t bonusPaid = 0;
    int64_t freePaid = 0;  // everything the free spins won, their jackpots included
    int64_t jackpotPaid = 0;
    int64_t jackpots = 0;

    std::vector<int> lines = allLines();  // played by every spin, free spins included
    // Sees every spin, paid or free, with the free spins left before and after it: what the
    // room's state holds and what the result reports as "TotalFreeSpin".
    std::function<void(const SpinOutcome&, int freeSpinsBefore, int freeSpinsAfter)> observe;

    static std::vector<int> allLines();

    // Adds `spins` paid spins at `betPerLine`, the pool starting (and reseeded) at `poolSeed`.
    void run(uint64_t seed, int64_t spins, int64_t betPerLine = 100, int64_t poolSeed = 500000);

    // Everything paid over everything staked.
    double returnToPlayer() const;
    double hitFrequency() const;
    // One line of figures for a log.
    void print(const char* label) const;
};

}  // namespace devserver
