#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "devserver/SlotMachine.h"
#include "devserver/SlotSimulation.h"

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
