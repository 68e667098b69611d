#include "devserver/SlotMachine.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "rules/PayTable.h"
#include "rules/PaylineTable.h"

namespace devserver {

namespace {

// Weights of the symbols 1 to 7 on each reel; the reels stop independently. Tuned with the
// simulation test so that the return to player lands between 94 % and 98 %.
constexpr std::array<std::array<int, 7>, 5> kReelWeights = {{
    {32, 26, 20, 15, 6, 4, 4},
    {32, 26, 20, 15, 6, 4, 4},
    {32, 26, 20, 15, 6, 4, 4},
    {32, 26, 20, 15, 6, 4, 4},
    {32, 26, 20, 15, 6, 4, 4},
}};

// Bets per line for 3, 4 and 5 of a kind of the symbols 1 to 5 (five sevens: the jackpot).
using slot::kLinePays;

constexpr std::array<int, 5> kBonusMultipliers = {1, 2, 3, 5, 10};
constexpr std::array<int, 5> kBonusMultiplierWeights = {40, 30, 18, 9, 3};

}  // namespace

SlotMachine::SlotMachine(uint64_t seed)
    : m_random(seed), m_bonusPick(kBonusMultiplierWeights.begin(), kBonusMultiplierWeights.end()) {
    for (int column = 0; column < kReelColumns; ++column)
        m_reelPicks[column] =
            std::discrete_distribution<int>(kReelWeights[column].begin(), kReelWeights[column].end());
}

int64_t SlotMachine::linePay(int symbolId, int count) {
    if (symbolId < 1 || symbolId > 5 || count < 3 || count > 5) return 0;
    return kLinePays[symbolId - 1][count - 3];
}

int SlotMachine::freeSpinsFor(int scatters) {
    if (scatters < 3) return 0;
    return slot::kFreeSpinsForScatters[std::min(scatters, 5) - 3];
}

Grid SlotMachine::drawGrid() {
    Grid grid{};
    for (int column = 0; column < kReelColumns; ++column)
        for (int row = 0; row < kReelRows; ++row)
            grid[row * kReelColumns + column] = m_reelPicks[column](m_random) + 1;
    return grid;
}

int SlotMachine::drawBonusMultiplier() {
    return kBonusMultipliers[m_bonusPick(m_random)];
}

SpinOutcome SlotMachine::evaluate(const Grid& grid, const std::vector<int>& lines, int64_t betPerLine,
                                  int bonusMultiplier) {
    SpinOutcome outcome;
    outcome.grid = grid;
    for (int line : lines) {
        const int first = grid[paylineCell(line, 0) - 1];
        int count = 1;
        while (count < kReelColumns && grid[paylineCell(line, count) - 1] == first)
            ++count;
        if (first == symbol::kSeven && count == 5 && !outcome.jackpot) {
            outcome.jackpot = true;
            outcome.jackpotLine = line;
            LineWin win{line, {}, 0};
            for (int column = 0; column < 5; ++column)
                win.cells.push_back(paylineCell(line, column));
            outcome.lineWins.push_back(std::move(win));
            continue;
        }
        const int64_t pay = linePay(first, count);
        if (pay == 0) continue;
        LineWin win{line, {}, pay * betPerLine};
        for (int column = 0; column < count; ++column)
            win.cells.push_back(paylineCell(line, column));
        outcome.linePrize += win.prize;
        outcome.lineWins.push_back(std::move(win));
    }
    const auto scatters = std::count(grid.begin(), grid.end(), symbol::kScatter);
    outcome.freeSpinsAwarded = freeSpinsFor(static_cast<int>(scatters));
    const auto bonuses = std::count(grid.begin(), grid.end(), symbol::kBonus);
    if (bonuses >= 3 && bonusMultiplier > 0) {
        outcome.bonusMultiplier = bonusMultiplier;
        outcome.bonusPrize = bonusMultiplier * kBonusBase * betPerLine * static_cast<int64_t>(lines.size());
    }
    return outcome;
}

SpinOutcome SlotMachine::showTrigger(const SpinOutcome& outcome, const std::vector<int>& lines,
                                     int64_t betPerLine, int bonusMultiplier) {
    const bool trigger = outcome.freeSpinsAwarded > 0 || outcome.bonusMultiplier > 0;
    if (!trigger || !outcome.lineWins.empty() || lines.empty()) return outcome;
    // The series' scatters when there are, else the bonus symbols; either line lets the client
    // reach both banners.
    const int shown = outcome.freeSpinsAwarded > 0 ? symbol::kScatter : symbol::kBonus;
    const int count = static_cast<int>(std::count(outcome.grid.begin(), outcome.grid.end(), shown));
    const int length = std::min(count, kReelColumns);
    std::optional<SpinOutcome> first;
    for (int line : lines) {
        Grid grid = outcome.grid;
        std::array<bool, 15> leading{};
        for (int column = 0; column < length; ++column)
            leading[paylineCell(line, column) - 1] = true;
        for (int column = 0; column < length; ++column) {
            const int target = paylineCell(line, column) - 1;
            if (grid[target] == shown) continue;
            for (int cell = 0; cell < 15; ++cell)
                if (grid[cell] == shown && !leading[cell]) {
                    std::swap(grid[cell], grid[target]);
                    break;
                }
        }
        SpinOutcome moved = evaluate(grid, lines, betPerLine, bonusMultiplier);
        LineWin shownLine{line, {}, 0};
        for (int column = 0; column < length; ++column)
            shownLine.cells.push_back(paylineCell(line, column));
        moved.lineWins.insert(moved.lineWins.begin(), std::move(shownLine));
        // The symbols moved may line up into a win of their own; a line where they do not keeps the
        // spin's pay exactly what was drawn.
        if (moved.lineWins.size() == 1) return moved;
        if (!first) first = std::move(moved);
    }
    return *first;
}

SpinOutcome SlotMachine::spin(const std::vector<int>& lines, int64_t betPerLine, ForcedOutcome forced) {
    const Grid grid = forced == ForcedOutcome::None ? drawGrid() : forcedGrid(forced, lines);
    const int multiplier = drawBonusMultiplier();  // drawn every spin, so forcing does not shift later draws
    return showTrigger(evaluate(grid, lines, betPerLine, multiplier), lines, betPerLine, multiplier);
}

Grid SlotMachine::forcedGrid(ForcedOutcome forced, const std::vector<int>& lines) {
    // A background that pays on no line: along any payline the symbols of the first three columns
    // differ (symbol = (column + 2 row) mod 5 + 1), and it holds no scatter and no bonus symbol.
    Grid grid{};
    for (int row = 0; row < kReelRows; ++row)
        for (int column = 0; column < kReelColumns; ++column)
            grid[row * kReelColumns + column] = (column + 2 * row) % 5 + 1;
    const int line = lines.empty() ? 1 : lines.front();
    std::array<bool, 15> painted{};
    auto paint = [&](int symbolId, int count) {
        for (int column = 0; column < count; ++column) {
            grid[paylineCell(line, column) - 1] = symbolId;
            painted[paylineCell(line, column) - 1] = true;
        }
    };
    // Three of a symbol in three columns, off the painted line, so that the line win stays shown.
    auto scatter = [&](int symbolId) {
        int placed = 0;
        for (int column : {0, 2, 4})
            for (int row = 0; row < kReelRows && placed < 3; ++row) {
                const int cell = row * kReelColumns + column;
                if (painted[cell]) continue;
                grid[cell] = symbolId;
                painted[cell] = true;
                ++placed;
                break;
            }
    };
    switch (forced) {
        case ForcedOutcome::None:
        case ForcedOutcome::Lose:
            break;
        case ForcedOutcome::Lines:
            paint(symbol::kBell, 3);
            break;
        case ForcedOutcome::BigWin: {
            paint(symbol::kSeven, 3);  // 50 bets per line: what the client presents as a big win
            // The background's own sevens would let other played lines through the painted ones
            // pay too; two scatters and a bonus symbol in their place pay nothing and start nothing.
            int replaced = 0;
            for (int cell = 0; cell < 15; ++cell)
                if (grid[cell] == symbol::kSeven && !painted[cell])
                    grid[cell] = replaced++ % 2 ? symbol::kBonus : symbol::kScatter;
            break;
        }
        case ForcedOutcome::SuperWin:
            paint(symbol::kDiamond, 5);  // 300 bets per line: a super win (100 or more)
            break;
        case ForcedOutcome::Jackpot:
            paint(symbol::kSeven, 5);
            break;
        case ForcedOutcome::FreeSpins:
            paint(symbol::kCherry, 3);
            scatter(symbol::kScatter);
            break;
        case ForcedOutcome::Bonus:
            paint(symbol::kCherry, 3);
            scatter(symbol::kBonus);
            break;
    }
    return grid;
}

std::vector<int> SlotMachine::parseLines(const std::string& text) {
    std::vector<int> lines;
    std::array<bool, kPaylineCount + 1> seen{};
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        int value = 0;
        const char* first = text.data() + start;
        const char* last = text.data() + end;
        auto [pointer, error] = std::from_chars(first, last, value);
        if (first == last || error != std::errc() || pointer != last || value < 1 || value > kPaylineCount ||
            seen[value])
            return {};
        seen[value] = true;
        lines.push_back(value);
        start = end + 1;
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

std::string SlotMachine::joinLines(const std::vector<int>& lines) {
    std::string text;
    for (int line : lines) {
        if (!text.empty()) text += ',';
        text += std::to_string(line);
    }
    return text;
}

}  // namespace devserver
