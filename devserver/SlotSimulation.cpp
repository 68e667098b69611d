/*
 * Plays a seeded SlotMachine and adds its results to the public counters, from which
 * returnToPlayer(), hitFrequency() and print() derive their ratios. The jackpot pool lives in a
 * local variable of run(), so a second call starts it again at poolSeed while the counters go on
 * adding.
 */
#include "devserver/SlotSimulation.h"

#include <cstdio>
#include <numeric>
#include <vector>

#include "devserver/SlotMachine.h"
#include "devserver/Store.h"

namespace devserver {

std::vector<int> SlotSimulation::allLines() {
    std::vector<int> all(20);
    std::iota(all.begin(), all.end(), 1);
    return all;
}

void SlotSimulation::run(uint64_t seed, int64_t spins, int64_t betPerLine, int64_t poolSeed) {
    SlotMachine machine(seed);
    const int64_t stake = betPerLine * static_cast<int64_t>(lines.size());
    int64_t pool = poolSeed;
    auto payJackpot = [&] {
        ++jackpots;
        const int64_t paid = pool;
        pool = poolSeed;
        return paid;
    };
    for (int64_t spin = 0; spin < spins; ++spin) {
        ++paidSpins;
        staked += stake;
        // The share goes in before the spin, so a jackpot on this very spin pays it out too. The
        // division drops fractions of a coin.
        pool += stake * Store::kPoolSharePerMille / 1000;
        const SpinOutcome outcome = machine.spin(lines, betPerLine);
        linePaid += outcome.linePrize;
        bonusPaid += outcome.bonusPrize;
        if (outcome.jackpot) jackpotPaid += payJackpot();
        if (outcome.linePrize > 0 || outcome.bonusPrize > 0 || outcome.jackpot ||
            outcome.freeSpinsAwarded > 0)
            ++hits;
        int series = outcome.freeSpinsAwarded;
        if (observe) observe(outcome, 0, series);
        // A free spin that lands scatters lengthens its own series, as in the store.
        while (series > 0) {
            ++freeSpins;
            const SpinOutcome free = machine.spin(lines, betPerLine);
            freePaid += free.linePrize + free.bonusPrize + (free.jackpot ? payJackpot() : 0);
            const int before = series;
            // The spin just played uses up one and its award is added: 5 left and 3 awarded make 5
            // + 3 - 1 = 7.
            series += free.freeSpinsAwarded - 1;
            if (observe) observe(free, before, series);
        }
    }
}

double SlotSimulation::returnToPlayer() const {
    return staked == 0 ? 0 : double(linePaid + bonusPaid + freePaid + jackpotPaid) / double(staked);
}

double SlotSimulation::hitFrequency() const {
    return paidSpins == 0 ? 0 : double(hits) / double(paidSpins);
}

void SlotSimulation::print(const char* label) const {
    // Dividing by a hundredth of the stakes gives percent: 200000 staked makes 2000, so 90000 paid
    // on lines prints as 45.00. With nothing staked, 1 avoids a division by zero.
    const double base = staked == 0 ? 1 : double(staked) / 100;
    std::printf(
        "%s: %lld paid spins, %lld free spins, RTP %.2f %% (lines %.2f, bonus %.2f, free spins %.2f, jackpot "
        "%.2f), hit frequency %.2f %%, %lld jackpots\n",
        label, static_cast<long long>(paidSpins), static_cast<long long>(freeSpins), 100 * returnToPlayer(),
        double(linePaid) / base, double(bonusPaid) / base, double(freePaid) / base,
        double(jackpotPaid) / base, 100 * hitFrequency(), static_cast<long long>(jackpots));
    std::fflush(stdout);
}

}  // namespace devserver
