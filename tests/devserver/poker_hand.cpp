/*
 * Checks the poker evaluator against known mathematics by dealing the whole deck, then by
 * comparing chosen pairs of hands. Evaluation gives a category and a strength; the strength alone
 * must order hands, across categories as well as within them. The same full deal is also counted
 * by the slot rules' finer hand types. A last test covers which card numbers form a valid hand.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "PokerCards.h"
#include "devserver/PokerHand.h"
#include "devserver/PokerSlotRules.h"

namespace {

using devserver::evaluateHand;
using devserver::Hand;
using devserver::HandCategory;

TEST(PokerHand, EveryFiveCardHandFallsInItsKnownCategoryAndTheStrengthsAreTheKnownDistinctRanks) {
    struct Known {
        uint64_t hands;
        size_t distinctStrengths;  // hands that tie are one strength
    };
    // Full houses show where the numbers come from: 13 ranks for the three, 4 ways to pick its
    // suits, 12 ranks for the pair and 6 ways for its suits give 3,744 hands. Suits do not matter
    // for strength, which leaves 13 x 12 = 156.
    const std::map<HandCategory, Known> known = {
        {HandCategory::RoyalFlush, {4, 1}},          {HandCategory::StraightFlush, {36, 9}},
        {HandCategory::FourOfAKind, {624, 156}},     {HandCategory::FullHouse, {3'744, 156}},
        {HandCategory::Flush, {5'108, 1'277}},       {HandCategory::Straight, {10'200, 10}},
        {HandCategory::ThreeOfAKind, {54'912, 858}}, {HandCategory::TwoPair, {123'552, 858}},
        {HandCategory::OnePair, {1'098'240, 2'860}}, {HandCategory::HighCard, {1'302'540, 1'277}},
    };
    uint64_t counts[devserver::kCategoryCount] = {};
    // Strengths index this table directly, so they must stay below 2^24. It is shared by all
    // categories: a strength that appeared in two of them would be counted only for the first,
    // leaving the other short.
    std::vector<bool> seen(1u << 24);
    size_t distinct[devserver::kCategoryCount] = {};
    Hand hand;
    // Each card starts one above the card before it, so a set of five is dealt once, in rising
    // order, and never with a repeat.
    for (hand[0] = 0; hand[0] < 52; ++hand[0])
        for (hand[1] = hand[0] + 1; hand[1] < 52; ++hand[1])
            for (hand[2] = hand[1] + 1; hand[2] < 52; ++hand[2])
                for (hand[3] = hand[2] + 1; hand[3] < 52; ++hand[3])
                    for (hand[4] = hand[3] + 1; hand[4] < 52; ++hand[4]) {
                        const auto rank = evaluateHand(hand);
                        const auto c = static_cast<size_t>(rank.category);
                        ++counts[c];
                        if (!seen[rank.strength]) {
                            seen[rank.strength] = true;
                            ++distinct[c];
                        }
                    }
    uint64_t total = 0;
    for (const auto& [category, expected] : known) {
        const auto c = static_cast<size_t>(category);
        EXPECT_EQ(counts[c], expected.hands) << "category " << c;
        EXPECT_EQ(distinct[c], expected.distinctStrengths) << "category " << c;
        total += counts[c];
    }
    EXPECT_EQ(total, 2'598'960u);

    // The hand types the client names, as the whole deck deals them.
    using namespace devserver::pokerslot;
    // These types split one pair in two: 337,920 with jacks or better and 760,320 lower make the
    // 1,098,240 counted above.
    const HandTypeCounts types = countEveryHand();
    const std::map<int, uint64_t> expectedTypes = {
        {kJackpot, 4},           {kStraightFlush, 36},  {kFourOfAKind, 624},
        {kFullHouse, 3'744},     {kFlush, 5'108},       {kStraight, 10'200},
        {kThreeOfAKind, 54'912}, {kTwoPair, 123'552},   {kJacksOrBetter, 337'920},
        {kLowPair, 760'320},     {kNothing, 1'302'540},
    };
    // The loop covers all type numbers, and one without an expected count must stay at zero.
    for (int type = 0; type < kHandTypeCount; ++type) {
        const auto found = expectedTypes.find(type);
        EXPECT_EQ(types[static_cast<size_t>(type)], found == expectedTypes.end() ? 0 : found->second)
            << "type " << type;
    }
}

TEST(PokerHand, TheStrengthComparesHandsAsThePlayersDo) {
    struct Case {
        const char* better;
        const char* worse;
    };
    // Several losing hands hold the higher side card, such as fours and threes with an ace against
    // fives and twos, so comparing the highest card first would fail.
    const Case cases[] = {
        {"6s 5h 4d 3c 2s", "As 2h 3d 4c 5s"},  // the wheel is the lowest straight
        {"As Ks Qs Js 9s", "Kh Qh Jh Th 8h"},  // flushes by their highest card
        {"As Ks Qs Js 9s", "Ah Kh Qh Jh 8h"},  // ... then the next
        {"5h 5d 2c 2s 3h", "4h 4d 3c 3s Ah"},  // two pair by the higher pair
        {"Kh Kd 7c 7s 3h", "Kc Ks 7h 7d 2h"},  // ... then by the kicker
        {"3h 3d 3c 2s 2h", "2d 2c 2h As Ah"},  // full houses by the three
        {"Jh Jd 9c 5s 4h", "Jc Js 9h 5d 3h"},  // a pair, then every kicker
        {"5s 4s 3s 2s As", "Ah Ad Ac As Kh"},  // the lowest straight flush beats four aces
        {"As Ks Qs Js Ts", "Kh Qh Jh Th 9h"},  // the royal flush is the best hand
    };
    for (const Case& c : cases)
        EXPECT_GT(evaluateHand(pokerHand(c.better)).strength, evaluateHand(pokerHand(c.worse)).strength)
            << c.better << " over " << c.worse;
    // Both hands are A K Q J 9 in mixed suits, so neither is a flush and the strengths must be
    // equal.
    EXPECT_EQ(evaluateHand(pokerHand("Ah Kd Qc Js 9h")).strength,
              evaluateHand(pokerHand("Ad Kh Qs Jc 9d")).strength)
        << "suits never break a tie";
}

TEST(PokerHand, AHandIsFiveDifferentCardsOfTheDeck) {
    struct Case {
        Hand cards;
        bool valid;
    };
    // Cards are numbered 0 to 51, so 52 and -1 fall just outside. The repeated 7 sits first and
    // last, which a check of neighbouring cards alone would miss.
    const Case cases[] = {
        {{0, 1, 2, 3, 51}, true},
        {{0, 1, 2, 3, 52}, false},
        {{-1, 1, 2, 3, 4}, false},
        {{7, 1, 2, 3, 7}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(devserver::validHand(c.cards), c.valid) << c.cards[0] << "," << c.cards[4];
}

}  // namespace
