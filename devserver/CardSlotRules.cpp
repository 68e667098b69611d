/*
 * Plays a higher-or-lower card turn as plain calculation on a Turn the caller owns. The whole deck
 * is fixed up front, and each guess moves `dealt` on by one, so the shown card and the undealt
 * rest both follow from that counter. The turn holds no rates: they are recomputed from the
 * undealt cards and the prize riding, which ties their value to the moment they are read.
 */
#include "devserver/CardSlotRules.h"

#include <cstring>
#include <stdexcept>

namespace devserver::cardslot {

namespace {

constexpr int64_t kBitStakes[kRooms] = {1'000, 10'000, 50'000, 100'000, 500'000};
constexpr int64_t kBacStakes[kRooms] = {10'000, 100'000, 500'000, 1'000'000, 5'000'000};

}  // namespace

int64_t roomStake(int currency, int room) {
    if (room < 1 || room > kRooms) return 0;
    if (currency == 1) return kBitStakes[room - 1];
    if (currency == 2) return kBacStakes[room - 1];
    return 0;
}

int64_t jackpotSeed(int currency, int room) {
    return roomStake(currency, room) * kJackpotSeedStakes;
}

Rates ratesFor(int shown, std::span<const int> undealt, int64_t prize) {
    int64_t higher = 0, lower = 0;
    for (int card : undealt) {
        if (rankOf(card) > rankOf(shown)) ++higher;
        if (rankOf(card) < rankOf(shown)) ++lower;
    }
    const auto rate = [&](int64_t winning) -> int64_t {
        // No undealt card wins on this side; returning here also avoids dividing by zero.
        if (winning == 0) return 0;
        // With a two shown and 51 cards undealt, 48 are higher: 9700 * 51 / 48 gives 10306, sent
        // as 1.0306.
        const int64_t value = kReturnPerGuess * static_cast<int64_t>(undealt.size()) / winning;
        return wonPrize(prize, value) > kMaxPrize ? 0 : value;
    };
    return {rate(higher), rate(lower)};
}

std::string rateJson(int64_t rate) {
    std::string fraction = std::to_string(rate % kRateScale);
    // Leading zeros are lost in the remainder: 10306 leaves "306", which must become "0306" or the
    // rate would read 1.306.
    fraction.insert(0, 4 - fraction.size(), '0');
    while (fraction.size() > 1 && fraction.back() == '0')
        fraction.pop_back();
    return std::to_string(rate / kRateScale) + "." + fraction;
}

std::array<int, kDeckSize> shuffledDeck(Random& random, std::span<const int> first) {
    std::array<int, kDeckSize> deck{};
    std::array<bool, kDeckSize> placed{};
    size_t count = 0;
    for (int card : first) {
        deck[count++] = card;
        placed[static_cast<size_t>(card)] = true;
    }
    const size_t forced = count;
    for (int card = 0; card < kDeckSize; ++card)
        if (!placed[static_cast<size_t>(card)]) deck[count++] = card;
    // Fisher-Yates over the cards that were not asked for.
    for (size_t i = kDeckSize - 1; i > forced; --i) {
        // Offsetting by `forced` keeps the requested cards in place: with three of them, j runs
        // from 3 to i.
        const size_t j = forced + random.below(static_cast<uint32_t>(i - forced + 1));
        std::swap(deck[i], deck[j]);
    }
    return deck;
}

std::optional<std::vector<int>> parseCards(const std::string& list) {
    std::vector<int> cards;
    std::array<bool, kDeckSize> seen{};
    size_t start = 0;
    // `<=` lets a trailing comma yield one last empty item, so "5," is refused, as is an empty
    // list.
    while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        const std::string item = list.substr(start, end - start);
        // Two digits at most, so stoi below can neither throw nor overflow.
        if (item.empty() || item.size() > 2 || item.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        const int card = std::stoi(item);
        if (card >= kDeckSize || seen[static_cast<size_t>(card)]) return std::nullopt;
        seen[static_cast<size_t>(card)] = true;
        cards.push_back(card);
        start = end + 1;
    }
    return cards;
}

int automaticDirection(const Rates& rates, Random& random) {
    if (rates.down <= 0 && rates.up > 0) return kHigher;
    if (rates.down > 0 && rates.up <= 0) return kLower;
    return static_cast<int>(random.below(2));
}

std::vector<int> Turn::aces() const {
    std::vector<int> found;
    for (int card : dealtCards())
        if (isAce(card)) found.push_back(card);
    return found;
}

Turn openTurn(int currency, int room, const std::array<int, kDeckSize>& deck) {
    Turn turn;
    turn.currency = currency;
    turn.room = room;
    turn.stake = roomStake(currency, room);
    turn.deck = deck;
    turn.dealt = 1;
    turn.prize = turn.stake;
    return turn;
}

GuessOutcome guess(Turn& turn, int direction) {
    GuessOutcome outcome;
    // Read before the deal: advancing `dealt` changes both the shown card and the undealt ones.
    outcome.rate = turn.rates().of(direction);
    const int shown = turn.shown();
    outcome.card = turn.deck[static_cast<size_t>(turn.dealt++)];
    outcome.won =
        direction == kHigher ? rankOf(outcome.card) > rankOf(shown) : rankOf(outcome.card) < rankOf(shown);
    turn.prize = outcome.won ? wonPrize(turn.prize, outcome.rate) : 0;
    // The new card already counts among the aces. Testing it too keeps a later non-ace from
    // reporting the jackpot again; a losing ace can still complete it.
    outcome.jackpot = isAce(outcome.card) && turn.aces().size() == kAcesForJackpot;
    return outcome;
}

}  // namespace devserver::cardslot
