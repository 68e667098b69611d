// Hi-Lo's rules without a server: the rates against the exact odds of the cards left, their JSON
// form, the deck, the forced cards' list, a guess and the jackpot's three aces, the server's move.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <vector>

#include "devserver/CardSlotRules.h"

namespace {

using namespace devserver::cardslot;

std::vector<int> deckWithout(std::initializer_list<int> gone) {
    std::vector<int> cards;
    for (int card = 0; card < kDeckSize; ++card)
        if (std::find(gone.begin(), gone.end(), card) == gone.end()) cards.push_back(card);
    return cards;
}

TEST(HiLoRules, EveryRankOnAFullDeckPaysItsExactOddsLessThreePercent) {
    // The card shown (a spade of each rank) against the 51 others: 4 cards of each other rank.
    struct Case {
        int card;
        const char* up;
        const char* down;
    };
    const Case cases[] = {
        {0, "1.0306", "0.0"},    {1, "1.1243", "12.3675"}, {2, "1.2367", "6.1837"},
        {3, "1.3741", "4.1225"}, {4, "1.5459", "3.0918"},  {5, "1.7667", "2.4735"},
        {6, "2.0612", "2.0612"}, {7, "2.4735", "1.7667"},  {8, "3.0918", "1.5459"},
        {9, "4.1225", "1.3741"}, {10, "6.1837", "1.2367"}, {11, "12.3675", "1.1243"},
        {12, "0.0", "1.0306"},
    };
    for (const Case& c : cases) {
        const std::vector<int> undealt = deckWithout({c.card});
        const Rates rates = ratesFor(c.card, undealt, 1000);
        EXPECT_EQ(rateJson(rates.up), c.up) << c.card;
        EXPECT_EQ(rateJson(rates.down), c.down) << c.card;
        // Against the odds counted from the deck: rate x P(win) is 0.97, less at most the rounding.
        const double higher = 4.0 * (12 - rankOf(c.card)) / 51, lower = 4.0 * rankOf(c.card) / 51;
        for (const auto& [rate, odds] : {std::pair{rates.up, higher}, std::pair{rates.down, lower}}) {
            if (odds == 0) continue;
            EXPECT_LE(rate / 1e4 * odds, 0.97) << c.card;
            EXPECT_GT(rate / 1e4 * odds, 0.97 - 1e-4 * odds) << c.card;
        }
    }
}

TEST(HiLoRules, TheRatesFollowTheCardsLeftAndNeverOfferAPrizePastTheCap) {
    struct Case {
        const char* what;
        int shown;
        std::vector<int> undealt;
        int64_t prize;
        int64_t up, down;
    };
    const Case cases[] = {
        // 7 shown, left: the four aces and the four twos: 8 cards, 4 each way.
        {"a thin deck", 5, {12, 25, 38, 51, 0, 13, 26, 39}, 1000, 19400, 19400},
        // Ace shown, left: one ace and a king: only the king is lower, the ace ties.
        {"a tie loses", 12, {25, 11}, 1000, 0, 19400},
        {"every card left is higher", 0, {1, 2, 3}, 1000, 9700, 0},
        {"no card left", 5, {}, 1000, 0, 0},
        // King shown on a full deck: 100 000 000 x 12.3675 would pass 1 000 000 000; 1.1243 would not.
        {"the cap", 11, deckWithout({11}), 100'000'000, 0, 11243},
        {"just under the cap", 11, deckWithout({11}), 80'000'000, 123675, 11243},
    };
    for (const Case& c : cases) {
        const Rates rates = ratesFor(c.shown, c.undealt, c.prize);
        EXPECT_EQ(rates.up, c.up) << c.what;
        EXPECT_EQ(rates.down, c.down) << c.what;
    }
}

TEST(HiLoRules, ARateIsWrittenAsANumberWithAFraction) {
    const std::pair<int64_t, const char*> cases[] = {
        {0, "0.0"},        {10000, "1.0"},      {20000, "2.0"}, {10050, "1.005"},
        {17667, "1.7667"}, {123675, "12.3675"}, {9700, "0.97"},
    };
    for (const auto& [rate, text] : cases)
        EXPECT_EQ(rateJson(rate), text);
}

TEST(HiLoRules, TheDeckIsAShuffleOfAllCardsThatStartsWithTheCardsAskedFor) {
    Random random(7), same(7), other(8);
    const std::vector<int> first = {12, 25, 0};
    const auto deck = shuffledDeck(random, first);
    EXPECT_TRUE(std::equal(first.begin(), first.end(), deck.begin()));
    EXPECT_EQ(std::set<int>(deck.begin(), deck.end()).size(), 52u);
    EXPECT_EQ(*std::max_element(deck.begin(), deck.end()), 51);
    EXPECT_EQ(shuffledDeck(same, first), deck) << "the seed plays the same cards";
    EXPECT_NE(shuffledDeck(other, first), deck);
    // Each card comes first in about one deck of 52 (52 000 decks: 1 000 expected, sd 31).
    std::array<int, kDeckSize> firsts{};
    for (int n = 0; n < 52'000; ++n)
        ++firsts[static_cast<size_t>(shuffledDeck(random, {})[0])];
    for (int count : firsts) {
        EXPECT_GT(count, 850);
        EXPECT_LT(count, 1150);
    }
}

TEST(HiLoRules, AForcedListIsDistinctCardIdsOfOneDeck) {
    EXPECT_EQ(parseCards("12,25,38"), (std::vector<int>{12, 25, 38}));
    EXPECT_EQ(parseCards("0"), (std::vector<int>{0}));
    std::string all;
    for (int card = 51; card >= 0; --card)
        all += std::to_string(card) + (card ? "," : "");
    EXPECT_EQ(parseCards(all)->size(), 52u);
    for (const char* bad : {"", "52", "1,1", "-1", "a", "1,,2", "1,", " 1", "007", "1.5"})
        EXPECT_FALSE(parseCards(bad)) << bad;
    EXPECT_FALSE(parseCards(all + ",0")) << "a card twice";
}

TEST(HiLoRules, AGuessDealsTheNextCardAndTheThirdAceWinsTheJackpotWhateverTheGuess) {
    // 7, ace, 2, ace, 3, ace: each guess wins, and the last deals the third ace.
    Random random(1);
    Turn turn = openTurn(1, 1, shuffledDeck(random, std::vector<int>{5, 12, 0, 25, 1, 38}));
    EXPECT_EQ(turn.stake, 1000);
    EXPECT_EQ(turn.prize, 1000);
    struct Step {
        int direction;
        int card;
        bool won;
        bool jackpot;
        int64_t prize;
    };
    const Step steps[] = {
        {kHigher, 12, true, false, 1766},  // 1000 x 1.7667: 28 of 51 higher than a 7
        {kLower, 0, true, false, 1822},    // 1766 x 1.0319: 47 of 50 lower than an ace
        {kHigher, 25, true, false, 1882},  // 1822 x 1.0332: 46 of 49 higher than a 2
        {kLower, 1, true, false, 1904},    // 1882 x 1.0121: 46 of 48 lower (the two aces left tie)
        {kHigher, 38, true, true, 2117},   // 1904 x 1.1119: 41 of 47 higher than a 3
    };
    for (const Step& step : steps) {
        const GuessOutcome outcome = guess(turn, step.direction);
        EXPECT_EQ(outcome.card, step.card);
        EXPECT_EQ(outcome.won, step.won) << step.card;
        EXPECT_EQ(outcome.jackpot, step.jackpot) << step.card;
        EXPECT_EQ(turn.prize, step.prize) << step.card;
    }
    EXPECT_EQ(turn.aces(), (std::vector<int>{12, 25, 38}));

    // A lost guess that deals the third ace still wins the jackpot; its prize is gone.
    Turn lost = openTurn(2, 5, shuffledDeck(random, std::vector<int>{12, 25, 38}));
    EXPECT_EQ(lost.stake, 5'000'000);
    EXPECT_FALSE(guess(lost, kLower).won);  // an ace on an ace: a tie
    const GuessOutcome third = guess(lost, kLower);
    EXPECT_FALSE(third.won);
    EXPECT_TRUE(third.jackpot);
    EXPECT_EQ(lost.prize, 0);
}

TEST(HiLoRules, AnExpiredGuessTakesTheOnlySideOfferedOrEitherAtRandom) {
    Random random(3);
    EXPECT_EQ(automaticDirection({0, 10306}, random), kLower);
    EXPECT_EQ(automaticDirection({10306, 0}, random), kHigher);
    std::set<int> picked;
    for (int n = 0; n < 64; ++n)
        picked.insert(automaticDirection({20612, 20612}, random));
    EXPECT_EQ(picked, (std::set<int>{kLower, kHigher}));
}

TEST(HiLoRules, APoolGrowsByOnePercentOfEachStakeUpToThePrizeCap) {
    EXPECT_EQ(poolShare(5'000'000, 250'000'000), 50'000);
    EXPECT_EQ(poolShare(5'000'000, kMaxPrize - 20'000), 20'000) << "only what is left below the cap";
    EXPECT_EQ(poolShare(5'000'000, kMaxPrize), 0);
    EXPECT_EQ(poolShare(5'000'000, kMaxPrize + 1), 0);
    EXPECT_EQ(poolShare(1'000, 0), 10);
}

TEST(HiLoRules, FiveRoomsInEachCurrencyAndAPoolSeededWithFiftyStakes) {
    const int64_t bit[] = {1'000, 10'000, 50'000, 100'000, 500'000};
    const int64_t bac[] = {10'000, 100'000, 500'000, 1'000'000, 5'000'000};
    for (int room = 1; room <= 5; ++room) {
        EXPECT_EQ(roomStake(1, room), bit[room - 1]);
        EXPECT_EQ(roomStake(2, room), bac[room - 1]);
        EXPECT_EQ(jackpotSeed(2, room), 50 * bac[room - 1]);
        EXPECT_EQ(poolOwner(room), 2500 + room);
    }
    for (const auto& [currency, room] : {std::pair{1, 0}, {1, 6}, {0, 1}, {3, 1}, {2, -1}})
        EXPECT_EQ(roomStake(currency, room), 0) << currency << "," << room;
}

}  // namespace
