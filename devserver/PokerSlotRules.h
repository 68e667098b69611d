// The mini poker slot's rules: its rooms and stakes, the hand types the client names, the pay
// table, the jackpot pools, the deal of five cards from a shuffled deck, and the exact return to
// the player that follows from them. Money moves elsewhere (PokerSlotHub through the store); here
// one spin is only numbers, so the simulation plays the very rules the server plays.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "devserver/GameRandom.h"
#include "devserver/PokerHand.h"

namespace devserver::pokerslot {

inline constexpr int kRooms = 3;
// The stake of a room: Bit 100, 1.000, 10.000; Bac 1.000, 10.000, 100.000 (the client titles the
// Bac rooms "1K", "10K", "100K"). None for a currency or room that is not one.
std::optional<int64_t> roomStake(int currency, int64_t room);

// The hand types ("CardTypeID") the client names.
enum HandType : int {
    kJackpot = 1,        // royal flush: the room's jackpot pool
    kStraightFlush = 2,  // any other straight flush
    kFourOfAKind = 3,
    kFullHouse = 4,
    kFlush = 5,
    kStraight = 6,
    kThreeOfAKind = 7,
    kTwoPair = 8,
    kJacksOrBetter = 9,  // one pair of jacks, queens, kings or aces
    kLowPair = 10,       // one pair of deuces to tens: no prize
    kNothing = 11,       // no pair, no straight, no flush: no prize
};
inline constexpr int kHandTypeCount = 12;  // ids 0-11; 0 is never dealt
int handType(const HandRank& hand);

// The prize of a hand type in tenths of the stake (25: two and a half stakes); 0 for the jackpot,
// which is the pool's value instead.
int prizeTenths(int type);

// A jackpot pool: one per room and currency, owner 1600 + room. Each stake feeds it 1 %; it is
// seeded (at start and after every jackpot) with 5.000 stakes; it stops growing at 20.000 stakes
// (the share above that goes to the house), so that a prize always fits the client's 32-bit field.
inline constexpr int64_t kPoolOwnerBase = 1600;
inline int64_t poolOwner(int room) {
    return kPoolOwnerBase + room;
}
inline constexpr int64_t kPoolSharePercent = 1;
inline constexpr int64_t kPoolSeedStakes = 5'000;
inline constexpr int64_t kPoolCapStakes = 20'000;
inline int64_t poolSeed(int64_t stake) {
    return stake * kPoolSeedStakes;
}
inline int64_t poolCap(int64_t stake) {
    return stake * kPoolCapStakes;
}

// One spin in numbers: the hand's type, the share of the stake that goes to the pool, and the prize
// (for the jackpot: the pool with this spin's share in it).
struct Settlement {
    int type = kNothing;
    int64_t poolShare = 0;
    int64_t prize = 0;
    bool jackpot() const { return type == kJackpot; }
};
Settlement settle(int64_t stake, int64_t poolBefore, const Hand& cards);

// Five cards off the top of a freshly shuffled deck, from the game's random source (the same seed
// deals the same cards).
class Dealer {
public:
    explicit Dealer(uint64_t seed) : m_random("pokerslot", seed) {}

    Hand deal();
    uint32_t below(uint32_t bound) { return m_random.below(bound); }

private:
    GameRandom m_random;
};

// How many of the 2.598.960 five-card hands are of each type (index: the type id).
using HandTypeCounts = std::array<uint64_t, kHandTypeCount>;
HandTypeCounts countEveryHand();

// The long-run return to the player per unit staked, exactly: the pay table over the hand types'
// probabilities, plus the jackpot (every hit pays the seed and the shares gathered since the last
// one, up to the cap; with p the chance of a royal flush and K the spins that fill a seeded pool
// to the cap, that is p * seed + share * (1 - (1 - p)^K) per stake).
double exactReturn(const HandTypeCounts& counts);
// The part of it that the jackpot pays.
double exactJackpotReturn(const HandTypeCounts& counts);

}  // namespace devserver::pokerslot
