// Paid spins of one room on all 20 lines, settled as the game hub and the store settle them, to
// measure what the slot returns: every free-spin series is played out at its own stake, a share of
// each stake feeds the pool, a jackpot pays the pool and the house seeds it again. No database.
#pragma once

#include <cstdint>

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

    // Adds `spins` paid spins at `betPerLine`, the pool starting (and reseeded) at `poolSeed`.
    void run(uint64_t seed, int64_t spins, int64_t betPerLine = 100, int64_t poolSeed = 500000);

    // Everything paid over everything staked.
    double returnToPlayer() const;
    double hitFrequency() const;
    // One line of figures for a log.
    void print(const char* label) const;
};

}  // namespace devserver
