// The lobby lists' frames have the sizes their layouts place them at, and their bodies the shade
// their texts are written for: light lines on the histories' plum, black and red on the hall of
// fame's cream.
#include <gtest/gtest.h>

#include "GeneratedAssets.h"

using namespace assets_test;

namespace {

int brightness(const uint8_t* pixel) {
    return (pixel[0] + pixel[1] + pixel[2]) / 3;
}

TEST(HistoryArt, FramesHaveTheSizesOfTheirLayoutsAndTheShadeOfTheirTexts) {
    const struct {
        const char* name;
        int w, h;
        int minBody, maxBody;  // brightness of the body where the rows lie
    } frames[] = {
        {"lichsu/frame.png", 1040, 620, 0, 90},
        {"lichsu/top_frame.png", 1040, 620, 200, 255},
        {"lichsu/header.png", 960, 44, 0, 160},
    };
    for (const auto& art : frames) {
        SCOPED_TRACE(art.name);
        auto picture = loadPicture(assetsDir() / art.name);
        ASSERT_TRUE(picture);
        ASSERT_EQ(picture->w, art.w);
        ASSERT_EQ(picture->h, art.h);
        // The rows of the lists run from 80 to 580 on the screen: 90 to 590 in the frames.
        for (const auto& [x, y] : {std::pair{art.w / 2, art.h / 2}, std::pair{art.w / 6, art.h * 5 / 6},
                                   std::pair{art.w * 5 / 6, art.h / 4}}) {
            EXPECT_EQ(picture->alpha(x, y), 255) << x << "," << y;
            EXPECT_GE(brightness(picture->at(x, y)), art.minBody) << x << "," << y;
            EXPECT_LE(brightness(picture->at(x, y)), art.maxBody) << x << "," << y;
        }
    }
}

TEST(HistoryArt, TheFramesTitleRibbonIsRedAcrossTheTopUnderTheTitle) {
    for (const char* name : {"lichsu/frame.png", "lichsu/top_frame.png"}) {
        SCOPED_TRACE(name);
        auto picture = loadPicture(assetsDir() / name);
        ASSERT_TRUE(picture);
        // The title sits at 639 on the screen, 31 from the frame's top, in the middle.
        const uint8_t* ribbon = picture->at(520, 31);
        EXPECT_GT(ribbon[0], ribbon[1] + 80);
        EXPECT_GT(ribbon[0], ribbon[2] + 60);
        // Outside the ribbon above the body, nothing.
        EXPECT_EQ(picture->alpha(60, 6), 0);
    }
}

}  // namespace
