// The rules of Hi-Lo, without money or storage: the rooms and their stakes, the deck of a turn, the
// rates offered for higher and lower, what a guess does to the turn, the jackpot's three aces and
// the move the server makes when a step's time runs out. The hub (CardSlotHub) keeps turns and
// money; the simulation plays these same rules.
//
// Cards are numbered as the client draws them: 0 to 51, suit = card / 13, rank = card % 13 with 0
// the two, 11 the king and 12 the ace (the highest rank). A guess wins only on a strictly higher
// (or lower) rank; an equal rank loses either way.
#pragma once

#include <algorithm>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "devserver/GameRandom.h"

namespace devserver::cardslot {

inline constexpr int kDeckSize = 52;
inline constexpr int kRanks = 13;
inline constexpr int kAceRank = 12;
inline constexpr int kRooms = 5;
inline constexpr int kAcesForJackpot = 3;

// Rates are kept in ten-thousandths: 17667 is sent as 1.7667. A side pays the exact odds of the
// cards left in the deck times kReturnPerGuess (the house keeps 3 % of every guess), rounded down.
inline constexpr int64_t kRateScale = 10000;
inline constexpr int64_t kReturnPerGuess = 9700;
// A prize never passes this: a side whose win would pass it is not offered (rate 0). The client
// reads prizes as 32-bit integers.
inline constexpr int64_t kMaxPrize = 1'000'000'000;

// Each stake of a Play feeds the room's pool with this share (until the pool holds kMaxPrize); a won
// pool is seeded again with this many of the room's stakes.
inline constexpr int64_t kPoolSharePerMille = 10;
inline constexpr int64_t kJackpotSeedStakes = 50;

// The client's countdown of a step; the server makes the move itself this long after the client's
// limit (the client's own automatic move, which comes after its one-second roll, goes first).
inline constexpr int kStepSeconds = 120;
inline constexpr int kGraceSeconds = 5;

// Step kinds and directions of "SetBetCardSlot".
enum Kind { kPlay = 0, kGuess = 1, kTake = 2 };
enum Direction { kLower = 0, kHigher = 1 };

// The stake of a room (1 to 5) in a currency (1 Bit, 2 Bac); 0 for none.
int64_t roomStake(int currency, int room);
int64_t jackpotSeed(int currency, int room);
// The Store pool of a room, per currency.
// What a stake puts into a pool that holds `pool`: the share, or what is left below kMaxPrize.
inline int64_t poolShare(int64_t stake, int64_t pool) {
    return std::clamp<int64_t>(kMaxPrize - pool, 0, stake * kPoolSharePerMille / 1000);
}
inline int64_t poolOwner(int room) {
    return 2500 + room;
}

inline int rankOf(int card) {
    return card % kRanks;
}
inline bool isAce(int card) {
    return rankOf(card) == kAceRank;
}

struct Rates {
    int64_t up = 0;  // ten-thousandths; 0: the side is not offered
    int64_t down = 0;
    int64_t of(int direction) const { return direction == kHigher ? up : down; }
};

// The rates of the card shown against the cards not yet dealt, `prize` riding on the guess.
Rates ratesFor(int shown, std::span<const int> undealt, int64_t prize);
// A rate as a JSON number that always has a fraction: 17667 -> "1.7667", 20000 -> "2.0", 0 -> "0.0".
std::string rateJson(int64_t rate);
// What a won guess makes of `prize`.
inline int64_t wonPrize(int64_t prize, int64_t rate) {
    return prize * rate / kRateScale;
}

// Hi-Lo's random source (the decks and the automatic guess).
class Random : public GameRandom {
public:
    explicit Random(uint64_t seed) : GameRandom("cardslot", seed) {}
};

// A shuffled deck whose first cards are `first` (valid, distinct ids) and the rest in random order.
std::array<int, kDeckSize> shuffledDeck(Random& random, std::span<const int> first);
// The first cards a development request asks for: ids 0 to 51, distinct, at most a deck; none
// when the list is not such.
std::optional<std::vector<int>> parseCards(const std::string& list);

// The direction the server guesses for a player whose guessing step ran out: the only side
// offered, or either at random when both (or neither) are.
int automaticDirection(const Rates& rates, Random& random);

// A turn: its room, the deck, how many cards are dealt (the step), the prize riding.
struct Turn {
    int currency = 0;
    int room = 0;
    int64_t stake = 0;
    std::array<int, kDeckSize> deck{};
    int dealt = 0;
    int64_t prize = 0;

    int shown() const { return deck[static_cast<size_t>(dealt - 1)]; }
    std::span<const int> dealtCards() const { return {deck.data(), static_cast<size_t>(dealt)}; }
    std::span<const int> undealt() const {
        return {deck.data() + dealt, static_cast<size_t>(kDeckSize - dealt)};
    }
    Rates rates() const { return ratesFor(shown(), undealt(), prize); }
    // The aces dealt, in order.
    std::vector<int> aces() const;
};

// A turn opened by a Play: the first card dealt, the stake riding.
Turn openTurn(int currency, int room, const std::array<int, kDeckSize>& deck);

struct GuessOutcome {
    int card = 0;
    bool won = false;
    bool jackpot = false;  // this card is the turn's third ace
    int64_t rate = 0;      // the rate the guess was taken at
};
// Deals the next card for a guess on a side that is offered (rates().of(direction) > 0); a lost
// guess leaves the prize at 0.
GuessOutcome guess(Turn& turn, int direction);

}  // namespace devserver::cardslot
