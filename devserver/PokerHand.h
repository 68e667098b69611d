// Five-card poker hands: the category of a hand and its strength against any other hand.
// A card is a number 0-51 as the client draws it: rank card % 13 (0 the deuce ... 11 the king,
// 12 the ace), suit card / 13.
#pragma once

#include <array>
#include <cstdint>

namespace devserver {

using Hand = std::array<int, 5>;

inline constexpr int kCardCount = 52;
inline constexpr int kRankCount = 13;
inline constexpr int kJack = 9;  // rank of the jack: ranks 9 (J) to 12 (A) are "jacks or better"
inline constexpr int kAce = 12;

inline int cardRank(int card) {
    return card % kRankCount;
}
inline int cardSuit(int card) {
    return card / kRankCount;
}

enum class HandCategory {
    HighCard,
    OnePair,
    TwoPair,
    ThreeOfAKind,
    Straight,
    Flush,
    FullHouse,
    FourOfAKind,
    StraightFlush,
    RoyalFlush,  // the ace-high straight flush
};
inline constexpr int kCategoryCount = 10;

struct HandRank {
    HandCategory category = HandCategory::HighCard;
    // The rank that decides the category first: the four, the three, the higher pair, the pair, or
    // the highest card (the five of a five-high straight).
    int topRank = 0;
    // Orders every hand: a higher strength beats a lower one, equal strengths split. The category
    // in the high bits, then the ranks that matter, in the order they are compared.
    uint32_t strength = 0;
};

// The hand of five different cards 0-51 (the caller guarantees them).
HandRank evaluateHand(const Hand& cards);

// True when the five are cards 0-51, all different.
bool validHand(const Hand& cards);

}  // namespace devserver
