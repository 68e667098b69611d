// The slot of the paid rooms and the try room: 5 x 3 cells, seven symbols, the 20 paylines of
// rules/PaylineTable.h, a scatter that starts free-spin series, a bonus symbol and a progressive
// jackpot. It decides outcomes only; the money moves in the store.
#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "rules/PayTable.h"

namespace devserver {

namespace symbol {
inline constexpr int kCherry = 1;
inline constexpr int kBell = 2;
inline constexpr int kBar = 3;
inline constexpr int kDiamond = 4;
inline constexpr int kSeven = slot::kJackpotSymbol;
inline constexpr int kScatter = slot::kScatterSymbol;
inline constexpr int kBonus = slot::kBonusSymbol;
}  // namespace symbol

using Grid = std::array<int, 15>;  // symbol ids, cell 1 (top-left) first, row by row

// What the next spin of an account is made to be, for the client's presentation tests.
enum class ForcedOutcome { None, Lose, Lines, FreeSpins, Bonus, Jackpot, BigWin, SuperWin };

struct LineWin {
    int line = 0;            // 1 to 20
    std::vector<int> cells;  // cell numbers 1 to 15 of the winning symbols
    int64_t prize = 0;       // 0 for the line that shows a trigger (see showTrigger)
};

struct SpinOutcome {
    Grid grid{};
    std::vector<LineWin> lineWins;
    int64_t linePrize = 0;  // sum of the line wins (the jackpot line pays the pool instead)
    bool jackpot = false;
    int jackpotLine = 0;
    int freeSpinsAwarded = 0;
    int bonusMultiplier = 0;  // 0: no bonus
    int64_t bonusPrize = 0;
};

class SlotMachine {
public:
    static constexpr int kBonusBase = 5;  // bonus prize = multiplier x this x total bet

    explicit SlotMachine(uint64_t seed);

    // Lines are payline numbers 1 to 20, each at most once.
    SpinOutcome spin(const std::vector<int>& lines, int64_t betPerLine,
                     ForcedOutcome forced = ForcedOutcome::None);

    // The pay of a grid, with the bonus multiplier given (0 draws none even with three bonus symbols).
    static SpinOutcome evaluate(const Grid& grid, const std::vector<int>& lines, int64_t betPerLine,
                                int bonusMultiplier);

    // The slot screen presents a result only through its prize lines, so a spin that starts a
    // free-spin series or a bonus without winning a line lays its trigger symbols along a played
    // payline from the left (moving symbols, never changing how many of each there are) and carries
    // that payline as a prize line that pays nothing. Any other outcome comes back as it is.
    static SpinOutcome showTrigger(const SpinOutcome& outcome, const std::vector<int>& lines,
                                   int64_t betPerLine, int bonusMultiplier);

    // Line pay of `count` (3 to 5) equal symbols from the left, in bets per line; 0 when none.
    static int64_t linePay(int symbolId, int count);
    static int freeSpinsFor(int scatters);

    // "1,2,5" to {1, 2, 5}; empty for anything but distinct numbers 1 to 20 joined by commas.
    static std::vector<int> parseLines(const std::string& text);
    static std::string joinLines(const std::vector<int>& lines);

private:
    Grid drawGrid();
    Grid forcedGrid(ForcedOutcome forced, const std::vector<int>& lines);
    int drawBonusMultiplier();

    std::mt19937_64 m_random;
    // Built once: a distribution per draw costs more than the spin's whole evaluation.
    std::array<std::discrete_distribution<int>, 5> m_reelPicks;
    std::discrete_distribution<int> m_bonusPick;
};

}  // namespace devserver
