#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <numeric>
#include <vector>

#include "devserver/SlotMachine.h"
#include "devserver/SlotSimulation.h"
#include "devserver/SpinReport.h"
#include "rules/PaylineTable.h"
#include "slot/SpinResult.h"

namespace {

using devserver::ForcedOutcome;
using devserver::SlotMachine;
using devserver::SpinOutcome;

std::vector<int> allLines() {
    std::vector<int> lines(20);
    std::iota(lines.begin(), lines.end(), 1);
    return lines;
}

// A million spins (about half a minute under the sanitizers; bench_devserver runs ten million in
// Release). The seed is fixed, so the figures printed are the same on every run.
TEST(SlotSimulation, ReturnToPlayerAndHitFrequencyStayInTheirBands) {
    devserver::SlotSimulation simulation;
    simulation.run(20240601, 1000000);
    simulation.print("slot simulation");
    EXPECT_GE(simulation.returnToPlayer(), 0.94);
    EXPECT_LE(simulation.returnToPlayer(), 0.98);
    // A slot that pays too rarely feels broken and one that pays on most spins feels fake.
    EXPECT_GE(simulation.hitFrequency(), 0.2);
    EXPECT_LE(simulation.hitFrequency(), 0.6);
    EXPECT_GT(simulation.freeSpins, 0);
    EXPECT_GT(simulation.bonusPaid, 0);
}

// The slot screen presents a result only when it carries prize lines: the free-spin banner (when
// the count went up), the bonus banner and the big presentations all follow the display of the
// winning lines. So every spin that starts a series or a bonus must come with at least one prize
// line, read as the client reads the text the hub sends, and each prize line must show what it
// says: its cells run along its payline from the left and hold one symbol.
TEST(SlotSimulation, EveryFreeSpinAndBonusTriggerComesOnAResultTheClientPresents) {
    struct Selection {
        const char* what;
        std::vector<int> lines;
    };
    const Selection selections[] = {
        {"all 20 lines", allLines()}, {"line 1 alone", {1}}, {"lines 7 and 13", {7, 13}}};
    for (const auto& selection : selections) {
        int64_t freeSpinTriggers = 0, bonusTriggers = 0, unseen = 0, untrue = 0;
        devserver::SlotSimulation simulation;
        simulation.lines = selection.lines;
        simulation.observe = [&](const SpinOutcome& outcome, int before, int after) {
            const bool startsSeries = outcome.freeSpinsAwarded > 0;
            const bool startsBonus = outcome.bonusMultiplier > 0;
            if (!startsSeries && !startsBonus) return;
            devserver::SpinReport report;
            report.freeSpins = after;
            report.outcome = &outcome;
            rapidjson::Document text;
            text.Parse(report.json().c_str());
            const SpinResult result = SpinResult::read(text);
            const bool presented = !result.prizes.empty();
            if (startsSeries) {
                ++freeSpinTriggers;
                if (!presented || result.totalFreeSpin <= before) ++unseen;  // no banner without a rise
            }
            if (startsBonus) {
                ++bonusTriggers;
                if (!presented || !result.bonusWon) ++unseen;
            }
            for (const PrizesData& line : result.prizes) {
                const bool played = std::find(selection.lines.begin(), selection.lines.end(), line.LineID) !=
                                    selection.lines.end();
                bool along = played && !line.Items.empty() && line.Items.size() <= 5;
                for (size_t column = 0; along && column < line.Items.size(); ++column)
                    along = line.Items[column] == paylineCell(line.LineID, static_cast<int>(column)) &&
                            result.slotsData[line.Items[column] - 1] == result.slotsData[line.Items[0] - 1];
                if (!along) ++untrue;
            }
        };
        simulation.run(20240601, 50000);
        simulation.print(selection.what);
        std::printf("%s: %lld free-spin triggers, %lld bonus triggers, %lld not presented\n", selection.what,
                    static_cast<long long>(freeSpinTriggers), static_cast<long long>(bonusTriggers),
                    static_cast<long long>(unseen));
        EXPECT_GT(freeSpinTriggers, 300) << selection.what;
        EXPECT_GT(bonusTriggers, 300) << selection.what;
        EXPECT_EQ(unseen, 0) << selection.what;
        EXPECT_EQ(untrue, 0) << selection.what;
    }
}

// The same on hand-made grids: a background that pays on no line, and trigger symbols placed off
// the played lines.
TEST(SlotSimulation, ATriggerWithoutALineWinIsLaidAlongTheFirstPlayedLineWithoutChangingItsCount) {
    using devserver::Grid;
    Grid background{};
    for (int cell = 0; cell < 15; ++cell)
        background[cell] = (cell % 5 + 2 * (cell / 5)) % 5 + 1;
    constexpr int kScatter = devserver::symbol::kScatter, kBonus = devserver::symbol::kBonus;
    struct Placed {
        int symbolId;
        std::vector<int> cells;
    };
    auto with = [&](const std::vector<Placed>& placed) {
        Grid grid = background;
        for (const auto& p : placed)
            for (int cell : p.cells)
                grid[cell - 1] = p.symbolId;
        return grid;
    };
    struct Case {
        const char* what;
        Grid grid;
        std::vector<int> lines;
        int shownLine;  // 0: the outcome comes back unchanged
        std::vector<int> cells;
    };
    const Case cases[] = {
        {"three scatters down the first column, line 1", with({{kScatter, {1, 6, 11}}}), {1}, 1, {6, 7, 8}},
        {"three bonus symbols, lines 2 and 3", with({{kBonus, {5, 10, 15}}}), {2, 3}, 2, {1, 2, 3}},
        {"both, on one line: the scatters",
         with({{kBonus, {1, 11, 13}}, {kScatter, {6, 8, 15}}}),
         {4},
         4,
         {1, 7, 13}},
        {"six scatters: five on the line",
         with({{kScatter, {1, 2, 3, 4, 5, 11}}}),
         {3},
         3,
         {11, 12, 13, 14, 15}},
        {"scatters beside a line win", with({{kScatter, {11, 12, 13}}, {2, {6, 7, 8}}}), {1}, 0, {}},
        {"no trigger", background, {1}, 0, {}},
    };
    for (const auto& c : cases) {
        const Grid& grid = c.grid;
        const SpinOutcome drawn = SlotMachine::evaluate(grid, c.lines, 10, 3);
        const SpinOutcome shown = SlotMachine::showTrigger(drawn, c.lines, 10, 3);
        for (int symbolId : {kScatter, kBonus})
            EXPECT_EQ(std::count(shown.grid.begin(), shown.grid.end(), symbolId),
                      std::count(grid.begin(), grid.end(), symbolId))
                << c.what;
        EXPECT_EQ(shown.freeSpinsAwarded, drawn.freeSpinsAwarded) << c.what;
        EXPECT_EQ(shown.bonusPrize, drawn.bonusPrize) << c.what;
        EXPECT_EQ(shown.linePrize, drawn.linePrize) << c.what;
        if (c.shownLine == 0) {
            EXPECT_EQ(shown.grid, grid) << c.what;
            EXPECT_EQ(shown.lineWins.size(), drawn.lineWins.size()) << c.what;
            continue;
        }
        ASSERT_EQ(shown.lineWins.size(), 1u) << c.what;
        EXPECT_EQ(shown.lineWins[0].line, c.shownLine) << c.what;
        EXPECT_EQ(shown.lineWins[0].cells, c.cells) << c.what;
        EXPECT_EQ(shown.lineWins[0].prize, 0) << c.what;
        const int symbolId = drawn.freeSpinsAwarded > 0 ? kScatter : kBonus;
        for (int cell : c.cells)
            EXPECT_EQ(shown.grid[cell - 1], symbolId) << c.what << ", cell " << cell;
    }
}

TEST(SlotSimulation, ForcedOutcomesPayWhatTheyPromiseOnAnyLineSelection) {
    struct Case {
        ForcedOutcome forced;
        bool linePrize;  // a jackpot grid may pay other played lines too: not checked there
        bool freeSpins;
        bool bonus;
        bool jackpot;
        int64_t minimumPerLineBet;  // the line prize at least this many bets per line
        int64_t maximumPerLineBet;  // and at most this many (0: no bound)
    };
    // The client presents 50 to 99 bets per line as a big win and 100 or more as a super win.
    const Case cases[] = {
        {ForcedOutcome::Lose, false, false, false, false, 0, 0},
        {ForcedOutcome::Lines, true, false, false, false, 6, 49},
        {ForcedOutcome::FreeSpins, true, true, false, false, 3, 49},
        {ForcedOutcome::Bonus, true, false, true, false, 3, 49},
        {ForcedOutcome::Jackpot, false, false, false, true, 0, 0},
        {ForcedOutcome::BigWin, true, false, false, false, 50, 99},
        {ForcedOutcome::SuperWin, true, false, false, false, 100, 0},
    };
    // Every payline first, alone and ahead of all the others, and two odd selections.
    std::vector<std::vector<int>> selections = {{7, 13}, {20, 1}};
    for (int first = 1; first <= 20; ++first) {
        selections.push_back({first});
        std::vector<int> all = {first};
        for (int line : allLines())
            if (line != first) all.push_back(line);
        selections.push_back(all);
    }
    SlotMachine machine(1);
    for (const auto& c : cases)
        for (const auto& lines : selections) {
            const SpinOutcome outcome = machine.spin(lines, 10, c.forced);
            const auto label = ::testing::Message() << "outcome " << static_cast<int>(c.forced) << ", "
                                                    << lines.size() << " lines from " << lines.front();
            if (!c.jackpot) {
                EXPECT_EQ(outcome.linePrize > 0, c.linePrize) << label;
            }
            EXPECT_GE(outcome.linePrize, c.minimumPerLineBet * 10) << label;
            if (c.maximumPerLineBet) {
                EXPECT_LE(outcome.linePrize, c.maximumPerLineBet * 10) << label;
            }
            EXPECT_EQ(outcome.freeSpinsAwarded > 0, c.freeSpins) << label;
            EXPECT_EQ(outcome.bonusMultiplier > 0, c.bonus) << label;
            EXPECT_EQ(outcome.jackpot, c.jackpot) << label;
            if (c.jackpot) {
                EXPECT_EQ(outcome.jackpotLine, lines.front()) << label;
            }
        }
}

}  // namespace
