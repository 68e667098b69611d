// The dice game's return to player, side by side, over many rounds played by its own rules and dice
// (devserver/TaiXiuRules.h) without a server:
// - "even": one bet of 1 000 Bit on each side a round, so the house never hands anything back;
// - "crowd": 1 to 30 bets a side of the Bit chips, and one round in ten a bet of 20 000 000 on a
//   side picked at random, so that the house's cover is passed and the excess handed back.
// Counters: rtp_tai and rtp_xiu (percent: paid and handed back over staked), refund_percent (handed
// back over staked), tai_win_percent (rounds Tai won), house_per_round (Bit).

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "devserver/Store.h"
#include "devserver/TaiXiuRules.h"

namespace {

using namespace devserver::taixiu;

void diceReturn(benchmark::State& state, bool crowd) {
    const int64_t rounds = state.range(0);
    const int64_t cover = limitsOf(devserver::kBit)->houseCover;
    const int64_t chips[] = {10, 100, 1000, 5000, 10000, 50000, 100000, 500000};
    for (auto _ : state) {
        DiceSource dice(7);
        std::mt19937_64 crowdPicks(11);  // who bets what; the outcome comes from the dice alone
        int64_t staked[3] = {}, returned[3] = {}, refunded = 0, taiWins = 0;
        std::vector<Bet> bets;
        for (int64_t round = 0; round < rounds; ++round) {
            bets.clear();
            if (crowd) {
                for (const int side : {kTai, kXiu}) {
                    const int count = static_cast<int>(crowdPicks() % 30) + 1;
                    for (int i = 0; i < count; ++i)
                        bets.push_back({i, side, chips[crowdPicks() % 8]});
                }
                if (crowdPicks() % 10 == 0)
                    bets.push_back({99, crowdPicks() % 2 == 0 ? kTai : kXiu, 20'000'000});
            } else {
                bets.push_back({1, kTai, 1000});
                bets.push_back({2, kXiu, 1000});
            }
            const int winner = dice.roll().winner();
            taiWins += winner == kTai;
            const auto settled = settle(bets, winner, cover);
            for (size_t i = 0; i < bets.size(); ++i) {
                staked[bets[i].side] += bets[i].amount;
                returned[bets[i].side] += settled[i].refund + settled[i].prize;
                refunded += settled[i].refund;
            }
        }
        const double allStaked = double(staked[kTai] + staked[kXiu]);
        state.counters["rtp_tai"] = 100.0 * double(returned[kTai]) / double(staked[kTai]);
        state.counters["rtp_xiu"] = 100.0 * double(returned[kXiu]) / double(staked[kXiu]);
        state.counters["refund_percent"] = 100.0 * double(refunded) / allStaked;
        state.counters["tai_win_percent"] = 100.0 * double(taiWins) / double(rounds);
        state.counters["house_per_round"] =
            (allStaked - double(returned[kTai] + returned[kXiu])) / double(rounds);
    }
    state.counters["rounds_per_s"] = benchmark::Counter(double(rounds), benchmark::Counter::kIsRate);
}

void evenTable(benchmark::State& state) {
    diceReturn(state, false);
}
void crowdedTable(benchmark::State& state) {
    diceReturn(state, true);
}

BENCHMARK(evenTable)->Arg(1000000)->Arg(10000000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(crowdedTable)->Arg(1000000)->Arg(10000000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
