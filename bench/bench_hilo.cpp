// Hi-Lo's return to player under an automatic strategy: Play, guess the likelier side (the lower
// rate), take the prize after `wins` won guesses. The turns are played by the dev server's own rules
// (devserver/CardSlotRules), with the room's pool fed by each stake and won by three aces, seeded
// again after each win, as the hub does; stakes of the Bit room 1 (1 000) and the Bac room 5
// (5 000 000), where the rounding of prizes weighs least.
#include <benchmark/benchmark.h>

#include <cmath>

#include "devserver/CardSlotRules.h"

namespace {

using namespace devserver::cardslot;

struct Figures {
    int64_t turns = 0;
    int64_t staked = 0;
    int64_t prizes = 0;  // everything paid, jackpots included
    int64_t jackpots = 0;
    int64_t jackpotPaid = 0;
    double squares = 0;  // of each turn's return in stakes, for the standard error
};

Figures simulate(int currency, int room, int64_t turns, int wins, uint64_t seed) {
    Random random(seed);
    Figures figures;
    const int64_t stake = roomStake(currency, room);
    int64_t pool = jackpotSeed(currency, room);
    for (int64_t n = 0; n < turns; ++n) {
        ++figures.turns;
        figures.staked += stake;
        pool += stake * kPoolSharePerMille / 1000;
        Turn turn = openTurn(currency, room, shuffledDeck(random, {}));
        int64_t returned = 0;
        for (int won = 0;; ++won) {
            const Rates rates = turn.rates();
            if (won == wins || (rates.up == 0 && rates.down == 0)) {
                returned = turn.prize;
                break;
            }
            const int direction =
                rates.up > 0 && (rates.down == 0 || rates.up <= rates.down) ? kHigher : kLower;
            const GuessOutcome outcome = guess(turn, direction);
            if (outcome.jackpot) {
                ++figures.jackpots;
                figures.jackpotPaid += pool;
                returned = turn.prize + pool;
                pool = jackpotSeed(currency, room);
                break;
            }
            if (!outcome.won) break;
        }
        figures.prizes += returned;
        const double inStakes = static_cast<double>(returned) / static_cast<double>(stake);
        figures.squares += inStakes * inStakes;
    }
    return figures;
}

void hiLoReturn(benchmark::State& state) {
    const int currency = static_cast<int>(state.range(0));
    const int room = static_cast<int>(state.range(1));
    const int wins = static_cast<int>(state.range(2));
    const int64_t turns = state.range(3);
    for (auto _ : state) {
        const Figures f = simulate(currency, room, turns, wins, 2026);
        const double staked = static_cast<double>(f.staked);
        const double rtp = static_cast<double>(f.prizes) / staked;
        const double n = static_cast<double>(f.turns);
        state.counters["rtp_percent"] = 100.0 * rtp;
        state.counters["rtp_std_error_percent"] = 100.0 * std::sqrt((f.squares / n - rtp * rtp) / n);
        state.counters["prize_percent"] = 100.0 * static_cast<double>(f.prizes - f.jackpotPaid) / staked;
        state.counters["jackpot_percent"] = 100.0 * static_cast<double>(f.jackpotPaid) / staked;
        state.counters["jackpots"] = static_cast<double>(f.jackpots);
        state.counters["turns_per_jackpot"] =
            f.jackpots > 0 ? static_cast<double>(f.turns) / static_cast<double>(f.jackpots) : 0.0;
        state.counters["turns_per_s"] =
            benchmark::Counter(static_cast<double>(f.turns), benchmark::Counter::kIsRate);
    }
}

// (currency, room, wins before taking, turns)
BENCHMARK(hiLoReturn)
    ->Args({1, 1, 3, 1'000'000})
    ->Args({2, 5, 3, 1'000'000})
    ->Args({1, 1, 1, 1'000'000})
    ->Args({1, 1, 6, 1'000'000})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
