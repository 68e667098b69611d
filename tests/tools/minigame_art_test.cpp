// The mini games' panels and buttons have the sizes their layouts are made for, round buttons are
// round, and the pictures carry their sides' colours where the layouts put the sides.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GeneratedAssets.h"

using namespace assets_test;

namespace {

// Each row gives a picture's path, its width and height in pixels, and its shape. The first test
// hands the whole table to expectArt, so a layout that changes a size needs its row here changed
// too.
const std::vector<Art> kArt = {
    {"MiniGames/btnMiniGames.png", 100, 100, Shape::Round},
    {"MiniGames/listGame.png", 440, 440, Shape::Round},
    {"MiniGames/btnDice.png", 140, 140, Shape::Round},
    {"MiniGames/btnMiniPoker.png", 140, 140, Shape::Round},
    {"MiniGames/btnHiLo.png", 140, 140, Shape::Round},
    {"MiniGames/btnHome.png", 64, 64, Shape::Round},
    {"MiniGames/taixiu/bg.png", 760, 460, Shape::Filled},
    {"MiniGames/taixiu/btnTai.png", 190, 110, Shape::Filled},
    {"MiniGames/taixiu/btnXiu.png", 190, 110, Shape::Filled},
    {"MiniGames/taixiu/chen.png", 220, 220, Shape::Round},
    {"MiniGames/taixiu/diceBg.png", 220, 220, Shape::Round},
    {"MiniGames/taixiu/timerBg.png", 130, 60, Shape::Filled},
    {"MiniGames/taixiu/winGlow.png", 320, 120, Shape::Filled},
    {"MiniGames/taixiu/panelWin.png", 320, 90, Shape::Filled},
    {"MiniGames/taixiu/btnBit.png", 96, 44, Shape::Filled},
    {"MiniGames/taixiu/btnBac.png", 96, 44, Shape::Filled},
    {"MiniGames/taixiu/btnRank.png", 56, 56, Shape::Round},
    {"MiniGames/taixiu/btnHistory.png", 56, 56, Shape::Round},
    {"MiniGames/taixiu/btnHelp.png", 56, 56, Shape::Round},
    {"MiniGames/taixiu/btnClose.png", 56, 56, Shape::Round},
    {"MiniGames/taixiu/historyBg.png", 520, 40, Shape::Filled},
    {"MiniGames/popup/frame.png", 960, 600, Shape::Filled},
    {"MiniGames/popup/header.png", 920, 44, Shape::Filled},
    {"MiniGames/popup/btnBit.png", 150, 44, Shape::Filled},
    {"MiniGames/popup/btnBac.png", 150, 44, Shape::Filled},
    {"MiniGames/popup/btnClose.png", 64, 64, Shape::Round},
    {"MiniGames/popup/btnClose_pressed.png", 64, 64, Shape::Round},
};

TEST(MiniGameArt, HasTheSizesOfItsLayoutsAndRoundButtonsAreRound) {
    expectArt(kArt);
}

// One pixel is sampled for each area. The table is 760 wide, so x 140 and x 620 lie equally far
// from the middle at 380, where the bowl's well is sampled.
TEST(MiniGameArt, TaiXiuTableIsRedOnTheTaiSideAndBlueOnTheXiuSide) {
    auto table = loadPicture(assetsDir() / "MiniGames/taixiu/bg.png");
    ASSERT_TRUE(table);
    const uint8_t* tai = table->at(140, 300);
    const uint8_t* xiu = table->at(620, 300);
    const uint8_t* well = table->at(380, 214);
    EXPECT_GT(tai[0], tai[2] + 30);
    EXPECT_GT(xiu[2], xiu[0] + 30);
    // A sum below 90 means the three channels average below 30 of 255.
    EXPECT_LT(well[0] + well[1] + well[2], 90);  // the dark well for the bowl
}

TEST(MiniGameArt, SuitIconsOfTheHiLoHistoryAreHeartsSpadesClubsDiamonds) {
    auto strip = loadPicture(assetsDir() / "MiniGames/card-2.png");
    ASSERT_TRUE(strip);
    // The strip stacks four icons of 14 rows with one empty row between them: 4 * 14 + 3 = 59.
    // Icon i therefore starts at row 15 * i, and the last one covers rows 45 to 58.
    ASSERT_EQ(strip->w, 17);
    ASSERT_EQ(strip->h, 59);
    const bool red[] = {true, false, false, true};
    for (int i = 0; i < 4; ++i) {
        // The most opaque pixel of icon i tells its ink.
        int bestX = 0, bestY = 0;
        for (int y = 15 * i; y < 15 * i + 14; ++y)
            for (int x = 0; x < 17; ++x) {
                const uint8_t* p = strip->at(x, y);
                const uint8_t* best = strip->at(bestX, bestY);
                // Higher alpha wins. Between equal alphas the smaller channel sum wins, so the
                // blended pixels at an icon's edge lose to its full ink.
                if (p[3] > best[3] || (p[3] == best[3] && p[0] + p[1] + p[2] < best[0] + best[1] + best[2])) {
                    bestX = x;
                    bestY = y;
                }
            }
        const uint8_t* ink = strip->at(bestX, bestY);
        EXPECT_EQ(ink[3], 255) << i;
        // Both conditions must hold for a red suit and at least one must fail for a black one;
        // blue is not looked at.
        EXPECT_EQ(ink[0] > 150 && ink[1] < 80, red[i]) << i;
        // The check on i comes first because the last icon has no row below it: 15 * 3 + 14 = 59
        // is already past the strip.
        EXPECT_FALSE(i < 3 && strip->anyOpaque(0, 15 * i + 14, 17, 1, 1)) << "row between icons " << i;
    }
}

}  // namespace
