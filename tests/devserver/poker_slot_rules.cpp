#include <gtest/gtest.h>

#include <cmath>

#include "PokerCards.h"
#include "devserver/PokerSlotRules.h"
#include "devserver/Store.h"

namespace {

using namespace devserver::pokerslot;

TEST(PokerSlotRules, TheReturnToThePlayerIsExactlyThePayTableOverTheHandsPlusTheJackpot) {
    const HandTypeCounts counts = countEveryHand();
    // The pay table in stakes times the hands of each type, over every hand.
    const double prizes = (36 * 1000 + 624 * 150 + 3'744 * 50 + 5'108 * 20 + 10'200 * 13 + 54'912 * 8 +
                           123'552 * 5 + 337'920 * 2.5) /
                          2'598'960.0;
    // Seed 5.000 stakes at a chance of 4 in 2.598.960, and 1 % of every stake until the pool holds
    // 20.000 stakes, which 1.500.000 spins without a royal flush reach.
    const double p = 4 / 2'598'960.0;
    const double jackpot = p * 5'000 + 0.01 * (1 - std::pow(1 - p, 1'500'000));
    EXPECT_NEAR(exactJackpotReturn(counts), jackpot, 1e-9);
    EXPECT_NEAR(exactReturn(counts), prizes + jackpot, 1e-9);
    EXPECT_NEAR(exactReturn(counts), 0.96070, 5e-6);
}

TEST(PokerSlotRules, RoomsStakeByCurrencyAndNothingElseIsARoom) {
    struct Case {
        int currency;
        int64_t room;
        std::optional<int64_t> stake;
    };
    const Case cases[] = {
        {devserver::kBit, 1, 100},
        {devserver::kBit, 2, 1'000},
        {devserver::kBit, 3, 10'000},
        {devserver::kBac, 1, 1'000},
        {devserver::kBac, 2, 10'000},
        {devserver::kBac, 3, 100'000},
        {devserver::kBit, 0, {}},
        {devserver::kBac, 4, {}},
        {devserver::kBit, -1, {}},
        {devserver::kBit, 1LL << 40, {}},
        {3, 1, {}},
        {0, 2, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(roomStake(c.currency, c.room), c.stake) << c.currency << " room " << c.room;
}

TEST(PokerSlotRules, ThePoolTakesItsShareUpToItsCapAndTheRoyalFlushTakesThePool) {
    struct Case {
        const char* hand;
        int64_t poolBefore;
        int type;
        int64_t share;
        int64_t prize;
    };
    // Room stake 1.000: share 10, seed 5.000.000, cap 20.000.000.
    const Case cases[] = {
        {"As Ks Qs Js Ts", 5'000'000, kJackpot, 10, 5'000'010},
        {"As Ks Qs Js Ts", 19'999'995, kJackpot, 5, 20'000'000},
        {"As Ks Qs Js Ts", 20'000'000, kJackpot, 0, 20'000'000},
        {"Kh Qh Jh Th 9h", 20'000'000, kStraightFlush, 0, 1'000'000},
        {"2c 3d 7h 9s Jc", 7'000'000, kNothing, 10, 0},
    };
    for (const Case& c : cases) {
        const Settlement s = settle(1'000, c.poolBefore, pokerHand(c.hand));
        EXPECT_EQ(s.type, c.type) << c.hand;
        EXPECT_EQ(s.poolShare, c.share) << c.hand << " at " << c.poolBefore;
        EXPECT_EQ(s.prize, c.prize) << c.hand << " at " << c.poolBefore;
    }
}

TEST(PokerSlotRules, TheDealIsRepeatableFromTheSeedAndEveryCardIsAsLikelyInEveryPlace) {
    Dealer first(7), again(7), other(8);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        const devserver::Hand hand = first.deal();
        EXPECT_EQ(hand, again.deal());
        differs = differs || hand != other.deal();
        EXPECT_TRUE(devserver::validHand(hand));
    }
    EXPECT_TRUE(differs) << "another seed deals other cards";

    // 52.000 hands: each card about 1.000 times in each of the five places. Chi-square with 51
    // degrees of freedom: a fair deal passes 95 about twice in ten thousand seeds; this one is fixed.
    Dealer dealer(2026);
    int counts[5][52] = {};
    constexpr int kHands = 52'000;
    for (int i = 0; i < kHands; ++i) {
        const devserver::Hand hand = dealer.deal();
        for (int place = 0; place < 5; ++place)
            ++counts[place][hand[static_cast<size_t>(place)]];
    }
    for (int place = 0; place < 5; ++place) {
        double chiSquare = 0;
        for (int count : counts[place])
            chiSquare += (count - 1'000.0) * (count - 1'000.0) / 1'000.0;
        EXPECT_LT(chiSquare, 95.0) << "place " << place;
    }
}

}  // namespace
