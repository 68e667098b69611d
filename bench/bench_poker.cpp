// The mini poker slot played by its own rules (deal, hand, pay table, the room's pool) over many
// spins per room, against the exact return that the hand probabilities give. Money stays in
// memory here; the hub moves the same numbers through the store.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "devserver/PokerSlotRules.h"
#include "devserver/Store.h"

namespace {

using namespace devserver::pokerslot;

void exactReturnOfTheRules(benchmark::State& state) {
    for (auto _ : state) {
        // Counting visits the whole set of hands, so the figures carry no sampling error and can
        // serve as the reference for the simulated runs below.
        const HandTypeCounts counts = countEveryHand();
        const double exact = exactReturn(counts), jackpot = exactJackpotReturn(counts);
        // 2,598,960 is the number of five-card hands from 52 cards; divided by the jackpot hands
        // it gives the average wait. Four royal flushes make it 1 in 649,740.
        std::printf("mini poker exact: return %.4f %% (jackpot %.4f %%), royal flush 1 in %.0f spins\n",
                    100 * exact, 100 * jackpot, 2'598'960.0 / static_cast<double>(counts[kJackpot]));
        state.counters["rtp_percent"] = 100 * exact;
        state.counters["jackpot_rtp_percent"] = 100 * jackpot;
        state.counters["hands_per_s"] = benchmark::Counter(2'598'960, benchmark::Counter::kIsRate);
    }
}
BENCHMARK(exactReturnOfTheRules)->Iterations(1)->Unit(benchmark::kMillisecond);

// Argument 0: currency * 10 + room; argument 1: spins.
void simulatedReturn(benchmark::State& state) {
    // 23 splits into currency 2 and room 3.
    const int currency = static_cast<int>(state.range(0) / 10), room = static_cast<int>(state.range(0) % 10);
    const int64_t spins = state.range(1);
    // The result is dereferenced unchecked, so every registered argument must name a room that has
    // a stake.
    const int64_t stake = *roomStake(currency, room);
    for (auto _ : state) {
        // The seed follows the room argument but not the spin count: both runs of 11 start from
        // 20261236.
        Dealer dealer(20261225 + static_cast<uint64_t>(state.range(0)));
        int64_t pool = poolSeed(stake), staked = 0, paid = 0, jackpotPaid = 0, jackpots = 0, wins = 0;
        for (int64_t i = 0; i < spins; ++i) {
            // The spin is settled against the pool as it stood before its own share goes in.
            const Settlement s = settle(stake, pool, dealer.deal());
            staked += stake;
            pool += s.poolShare;
            paid += s.prize;
            wins += s.prize > 0;
            if (s.jackpot()) {
                ++jackpots;
                jackpotPaid += s.prize;
                // This must come after the share is added: the reset then discards that share too,
                // and the next spin starts from the bare seed.
                pool = poolSeed(stake);
            }
        }
        // Jackpot prizes are in paid as well, so this is the whole return.
        const double rtp = static_cast<double>(paid) / static_cast<double>(staked);
        std::printf(
            "mini poker %s room %d (stake %lld), %lld spins: return %.4f %%, jackpots %lld (%.4f %% of "
            "the stakes), wins %.4f %%\n",
            currency == devserver::kBit ? "Bit" : "Bac", room, static_cast<long long>(stake),
            static_cast<long long>(spins), 100 * rtp, static_cast<long long>(jackpots),
            100.0 * static_cast<double>(jackpotPaid) / static_cast<double>(staked),
            100.0 * static_cast<double>(wins) / static_cast<double>(spins));
        state.counters["rtp_percent"] = 100 * rtp;
        state.counters["jackpots"] = static_cast<double>(jackpots);
        state.counters["jackpots_per_million"] =
            1e6 * static_cast<double>(jackpots) / static_cast<double>(spins);
        state.counters["spins_per_s"] =
            benchmark::Counter(static_cast<double>(spins), benchmark::Counter::kIsRate);
    }
}
// At 1 in 649,740, a million spins expect about 1.5 jackpots, too few for a steady return; 100
// million expect about 154.
BENCHMARK(simulatedReturn)
    ->ArgsProduct({{11, 12, 13, 21, 22, 23}, {1'000'000}})
    ->Args({11, 100'000'000})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
