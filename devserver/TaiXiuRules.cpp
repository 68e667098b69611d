/*
 * Settling takes two passes over a round's bets: first the heavier side's excess is refunded, then
 * what remains of each winning bet is paid.
 */
#include "devserver/TaiXiuRules.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "devserver/Store.h"
#include "net/ProtocolNames.h"

namespace devserver::taixiu {

namespace {

constexpr Limits kBitLimits{10, 50'000'000, 10'000'000};
constexpr Limits kBacLimits{1'000, 500'000'000, 100'000'000};

}  // namespace

const Limits* limitsOf(int currency) {
    if (currency == kBit) return &kBitLimits;
    if (currency == kBac) return &kBacLimits;
    return nullptr;
}

Dice DiceSource::roll() {
    Dice dice;
    for (int& face : dice.faces)
        face = static_cast<int>(m_random.below(6)) + 1;
    return dice;
}

// Integer division drops the fraction of the winnings: a stake of 10 wins 9.8, cut to 9, and pays
// 19.
int64_t prizeFor(int64_t stake) {
    return stake + stake * (100 - kEdgePercent) / 100;
}

std::vector<Settlement> settle(const std::vector<Bet>& bets, int winner, int64_t cover) {
    int64_t total[3] = {};
    for (const Bet& bet : bets)
        total[bet.side] += bet.amount;
    const int heavier = total[kTai] > total[kXiu] ? kTai : kXiu;
    // Sides are 1 and 2, so 3 - heavier is the other one.
    int64_t excess = std::max<int64_t>(0, total[heavier] - total[3 - heavier] - cover);
    std::vector<Settlement> settled(bets.size());
    // Latest bet first: with cover 100, bets of 300 then 200 against 100 leave an excess of 300;
    // the 200 goes back whole, then 100 of the 300.
    for (size_t i = bets.size(); i-- > 0;) {
        if (bets[i].side != heavier || excess == 0) continue;
        settled[i].refund = std::min(bets[i].amount, excess);
        excess -= settled[i].refund;
    }
    for (size_t i = 0; i < bets.size(); ++i)
        if (bets[i].side == winner) settled[i].prize = prizeFor(bets[i].amount - settled[i].refund);
    return settled;
}

}  // namespace devserver::taixiu
