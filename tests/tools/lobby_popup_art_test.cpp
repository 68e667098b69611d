// The lobby popups' emblems, gift box and buttons have the sizes their layout is made for, the
// emblems are round plates, and each emblem keeps its own colour.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GeneratedAssets.h"

using namespace assets_test;

namespace {

const std::vector<Art> kArt = {
    {"popup/info/event.png", 140, 140, Shape::Round},
    {"popup/info/card.png", 140, 140, Shape::Round},
    {"popup/info/cash.png", 140, 140, Shape::Round},
    {"popup/info/invite.png", 140, 140, Shape::Round},
    {"popup/giftcode.png", 120, 120, Shape::Round},
    {"popup/buttons/xemsukien.png", 240, 72, Shape::Filled},
    {"popup/buttons/xemsukien_pressed.png", 240, 72, Shape::Filled},
    {"popup/buttons/doithe.png", 240, 72, Shape::Filled},
    {"popup/buttons/doithe_pressed.png", 240, 72, Shape::Filled},
    {"popup/buttons/xemhuongdan.png", 240, 72, Shape::Filled},
    {"popup/buttons/xemhuongdan_pressed.png", 240, 72, Shape::Filled},
    {"popup/buttons/moiban.png", 240, 72, Shape::Filled},
    {"popup/buttons/moiban_pressed.png", 240, 72, Shape::Filled},
};

TEST(LobbyPopupArt, HasTheSizesOfItsLayoutAndEmblemsAreRound) {
    expectArt(kArt);
}

TEST(LobbyPopupArt, EachEmblemPlateHasItsOwnColour) {
    // A point of the plate clear of the pictogram, just inside the rim at the left.
    struct Plate {
        const char* name;
        int channel;  // the strongest of red, green, blue
    } plates[] = {
        {"popup/info/event.png", 0},
        {"popup/info/cash.png", 1},
        {"popup/info/card.png", 2},
    };
    for (const auto& p : plates) {
        SCOPED_TRACE(p.name);
        auto picture = loadPicture(assetsDir() / p.name);
        ASSERT_TRUE(picture);
        const uint8_t* at = picture->at(12, 71);
        for (int c = 0; c < 3; ++c) {
            if (c == p.channel) continue;
            EXPECT_GT(at[p.channel], at[c] + 20) << c;
        }
    }
    // The invitation's plate is purple: red and blue both above green.
    auto invite = loadPicture(assetsDir() / "popup/info/invite.png");
    ASSERT_TRUE(invite);
    const uint8_t* at = invite->at(12, 71);
    EXPECT_GT(at[0], at[1] + 20);
    EXPECT_GT(at[2], at[1] + 20);
}

}  // namespace
