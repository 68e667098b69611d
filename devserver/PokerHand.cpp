/*
 * Ranks five-card hands by counting ranks and collecting them in a bit mask. Five different ranks
 * leave straights, flushes and high cards; fewer mean at least a pair. Both paths pack category
 * and deciding ranks into one number, so hands compare as plain integers.
 */
#include "devserver/PokerHand.h"

#include <bit>

namespace devserver {

namespace {

constexpr uint32_t kWheel = (1u << kAce) | 0xFu;  // A-2-3-4-5

uint32_t strengthOf(HandCategory category, const int* ranks, int count) {
    // Each rank takes four bits below the category, unused places being zero. A pair of kings with
    // ace, 7 and 4 gives 0x1BC520.
    uint32_t strength = static_cast<uint32_t>(category);
    for (int i = 0; i < 5; ++i)
        strength = (strength << 4) | static_cast<uint32_t>(i < count ? ranks[i] : 0);
    return strength;
}

}  // namespace

HandRank evaluateHand(const Hand& cards) {
    int counts[kRankCount] = {};
    uint32_t rankMask = 0;
    bool flush = true;
    const int suit = cardSuit(cards[0]);
    for (int card : cards) {
        const int rank = cardRank(card);
        ++counts[rank];
        rankMask |= 1u << rank;
        flush = flush && cardSuit(card) == suit;
    }

    HandRank hand;
    if (std::popcount(rankMask) == 5) {
        int ranks[5];
        int n = 0;
        for (int rank = kAce; rank >= 0; --rank)
            if (rankMask & (1u << rank)) ranks[n++] = rank;
        int straightTop = -1;
        // Shifting out the low zeros leaves five adjacent bits only for a run: ranks 3 to 7 are
        // 0xF8, and 0xF8 >> 3 is 0x1F.
        if (rankMask >> std::countr_zero(rankMask) == 0x1Fu) straightTop = ranks[0];
        // The ace counts low here. Strength 0x430000 stays below the six-high straight's 0x440000.
        if (rankMask == kWheel) straightTop = 3;  // the five
        if (straightTop >= 0) {
            hand.category = !flush                ? HandCategory::Straight
                            : straightTop == kAce ? HandCategory::RoyalFlush
                                                  : HandCategory::StraightFlush;
            hand.topRank = straightTop;
            hand.strength = strengthOf(hand.category, &straightTop, 1);
            return hand;
        }
        hand.category = flush ? HandCategory::Flush : HandCategory::HighCard;
        hand.topRank = ranks[0];
        hand.strength = strengthOf(hand.category, ranks, 5);
        return hand;
    }

    // Ranks ordered by how often they occur, then by rank: the order they are compared in.
    int ranks[5];
    int n = 0;
    for (int times = 4; times >= 1; --times)
        for (int rank = kAce; rank >= 0; --rank)
            if (counts[rank] == times) ranks[n++] = rank;
    const int most = counts[ranks[0]];
    // A second rank exists because different cards hold at most four of one rank.
    const int second = counts[ranks[1]];
    // Flushes need no test here: two cards of one rank differ in suit.
    if (most == 4)
        hand.category = HandCategory::FourOfAKind;
    else if (most == 3)
        hand.category = second == 2 ? HandCategory::FullHouse : HandCategory::ThreeOfAKind;
    else
        hand.category = second == 2 ? HandCategory::TwoPair : HandCategory::OnePair;
    hand.topRank = ranks[0];
    hand.strength = strengthOf(hand.category, ranks, n);
    return hand;
}

bool validHand(const Hand& cards) {
    uint64_t seen = 0;
    for (int card : cards) {
        // The range test runs before the shift, which would be undefined for a negative or too
        // large card.
        if (card < 0 || card >= kCardCount || (seen & (uint64_t{1} << card))) return false;
        seen |= uint64_t{1} << card;
    }
    return true;
}

}  // namespace devserver
