/*
 * Turns five cards into amounts without moving any money: settle ranks the hand, maps it to a type
 * id, then takes the prize from the pay table or the pool. countEveryHand sends every hand through
 * the same handType, and the two return functions weigh its counts with the same prizeTenths and
 * pool constants, so changing a prize or a type moves the played game and its computed return
 * together. Only Dealer holds state, its random source.
 */
#include "devserver/PokerSlotRules.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "devserver/Store.h"

namespace devserver::pokerslot {

// Rooms count from 1 and the arrays from 0, so the range test must come before either lookup: room
// 2 in Bac reads kBacStakes[1], 10.000.
std::optional<int64_t> roomStake(int currency, int64_t room) {
    static constexpr int64_t kBitStakes[kRooms] = {100, 1'000, 10'000};
    static constexpr int64_t kBacStakes[kRooms] = {1'000, 10'000, 100'000};
    if (room < 1 || room > kRooms) return std::nullopt;
    if (currency == kBit) return kBitStakes[room - 1];
    if (currency == kBac) return kBacStakes[room - 1];
    return std::nullopt;
}

int handType(const HandRank& hand) {
    switch (hand.category) {
        case HandCategory::RoyalFlush:
            return kJackpot;
        case HandCategory::StraightFlush:
            return kStraightFlush;
        case HandCategory::FourOfAKind:
            return kFourOfAKind;
        case HandCategory::FullHouse:
            return kFullHouse;
        case HandCategory::Flush:
            return kFlush;
        case HandCategory::Straight:
            return kStraight;
        case HandCategory::ThreeOfAKind:
            return kThreeOfAKind;
        case HandCategory::TwoPair:
            return kTwoPair;
        case HandCategory::OnePair:
            // The one category that splits in two: the pair's own rank decides whether it pays.
            return hand.topRank >= kJack ? kJacksOrBetter : kLowPair;
        case HandCategory::HighCard:
            break;
    }
    return kNothing;
}

int prizeTenths(int type) {
    switch (type) {
        case kStraightFlush:
            return 10'000;
        case kFourOfAKind:
            return 1'500;
        case kFullHouse:
            return 500;
        case kFlush:
            return 200;
        case kStraight:
            return 130;
        case kThreeOfAKind:
            return 80;
        case kTwoPair:
            return 50;
        case kJacksOrBetter:
            return 25;
        default:
            return 0;
    }
}

Settlement settle(int64_t stake, int64_t poolBefore, const Hand& cards) {
    Settlement settlement;
    settlement.type = handType(evaluateHand(cards));
    // The share shrinks to what still fits under the cap and is never negative. At stake 10.000
    // the cap is 200.000.000 and the full share 100; a pool of 199.999.950 takes only 50.
    settlement.poolShare =
        std::clamp<int64_t>(poolCap(stake) - poolBefore, 0, stake * kPoolSharePercent / 100);
    // Multiplying before dividing keeps the half stakes: 100 * 25 / 10 is 250.
    settlement.prize =
        settlement.jackpot() ? poolBefore + settlement.poolShare : stake * prizeTenths(settlement.type) / 10;
    return settlement;
}

// ---- the deal --------------------------------------------------------------------------------------

Hand Dealer::deal() {
    std::array<int, kCardCount> deck;
    for (int card = 0; card < kCardCount; ++card)
        deck[card] = card;
    Hand hand;
    for (int i = 0; i < 5; ++i) {
        // A shuffle stopped after five places: each draws from the cards not yet dealt, so no card
        // comes twice.
        std::swap(deck[i], deck[i + below(static_cast<uint32_t>(kCardCount - i))]);
        hand[i] = deck[i];
    }
    return hand;
}

// ---- the return ------------------------------------------------------------------------------------

HandTypeCounts countEveryHand() {
    HandTypeCounts counts{};
    Hand hand;
    // Each index starts above the one before, so every set of five is counted once, in one order.
    for (hand[0] = 0; hand[0] < kCardCount; ++hand[0])
        for (hand[1] = hand[0] + 1; hand[1] < kCardCount; ++hand[1])
            for (hand[2] = hand[1] + 1; hand[2] < kCardCount; ++hand[2])
                for (hand[3] = hand[2] + 1; hand[3] < kCardCount; ++hand[3])
                    for (hand[4] = hand[3] + 1; hand[4] < kCardCount; ++hand[4])
                        ++counts[static_cast<size_t>(handType(evaluateHand(hand)))];
    return counts;
}

namespace {

double totalOf(const HandTypeCounts& counts) {
    double total = 0;
    for (uint64_t count : counts)
        total += static_cast<double>(count);
    return total;
}

}  // namespace

double exactJackpotReturn(const HandTypeCounts& counts) {
    const double p = static_cast<double>(counts[kJackpot]) / totalOf(counts);
    const double share = static_cast<double>(kPoolSharePercent) / 100;
    // The spins from seed to cap: 15.000 stakes at 0,01 a spin make 1.500.000.
    const double fillSpins = static_cast<double>(kPoolCapStakes - kPoolSeedStakes) / share;
    // expm1 and log1p give 1 - (1 - p)^K without the digits lost when p is tiny.
    return p * static_cast<double>(kPoolSeedStakes) + share * -std::expm1(fillSpins * std::log1p(-p));
}

double exactReturn(const HandTypeCounts& counts) {
    double prizes = 0;
    for (int type = 0; type < kHandTypeCount; ++type)
        prizes += static_cast<double>(counts[static_cast<size_t>(type)]) * prizeTenths(type) / 10;
    return prizes / totalOf(counts) + exactJackpotReturn(counts);
}

}  // namespace devserver::pokerslot
