// The dice game's table rules, apart from the hub that runs its rounds: the sides, the dice and
// their random source, the stake limits, and how a round's bets are settled. The benchmark plays
// them without a server.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "devserver/GameRandom.h"

namespace devserver::taixiu {

// "LocationID" on the wire.
inline constexpr int kXiu = 1;  // a sum of 3 to 10
inline constexpr int kTai = 2;  // a sum of 11 to 18

// The house keeps this share of a winning bet's winnings (rounded in the house's favour).
inline constexpr int64_t kEdgePercent = 2;

// Per currency (Bit, Bac): the smallest bet, the most one player may stake in one round, and the
// most by which the house lets one side outweigh the other before it hands back the excess.
struct Limits {
    int64_t minimumBet;
    int64_t roundLimit;
    int64_t houseCover;
};
// Bit and Bac; any other currency has none.
const Limits* limitsOf(int currency);

struct Dice {
    std::array<int, 3> faces{};
    int sum() const { return faces[0] + faces[1] + faces[2]; }
    int winner() const { return sum() >= 11 ? kTai : kXiu; }
};

// Fair dice from the game's random source: a seed repeats the rolls.
class DiceSource {
public:
    explicit DiceSource(uint64_t seed) : m_random("taixiu", seed) {}
    Dice roll();

private:
    GameRandom m_random;
};

// One bet of a round in one currency, in the order the bets were placed.
struct Bet {
    int64_t accountId = 0;
    int side = 0;
    int64_t amount = 0;
};

struct Settlement {
    int64_t refund = 0;  // handed back: the part of the bet beyond what the house covers
    int64_t prize = 0;   // paid for the rest: stake and winnings less the edge, or 0
};

// What a winning stake pays back: itself and its winnings less the edge.
int64_t prizeFor(int64_t stake);

// Settles a round's bets of one currency (`cover` from its Limits). When one side's total passes
// the other's by more than the cover, the excess is handed back to that side's latest bets first;
// what stays staked wins or loses by the dice. One entry per bet, in order.
std::vector<Settlement> settle(const std::vector<Bet>& bets, int winner, int64_t cover);

}  // namespace devserver::taixiu
