/*
 * Checks resampling for pitch on small sample lists worked out by hand. A pitch p reads the input
 * at frames 0, p, 2p and so on, blending neighbours within each channel, so the length shrinks as
 * the pitch rises. The second test covers input that does not fill whole frames.
 */
#include "engine/audio/PitchShift.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace engine {
namespace {

TEST(PitchShift, HigherPitchIsShorterAndInterpolatesEachChannelApart) {
    // Left rises by 100 a frame, right falls by 100: a mix-up of channels shows at once.
    const std::vector<int16_t> stereo = {0, 0, 100, -100, 200, -200, 300, -300};
    struct Case {
        float pitch;
        std::vector<int16_t> expected;
    } cases[] = {
        {1.0f, stereo},
        {2.0f, {0, 0, 200, -200}},
        {0.5f, {0, 0, 50, -50, 100, -100, 150, -150, 200, -200, 250, -250, 300, -300, 300, -300}},
        {1.5f, {0, 0, 150, -150}},
        // Clamped to 4: one frame left.
        {100.0f, {0, 0}},
        {std::numeric_limits<float>::quiet_NaN(), stereo},
    };
    // At 1.5, four frames become two, read at 0 and 1.5. At 0.5 the last read, at 3.5, has no
    // right neighbour and repeats 300.
    for (const auto& c : cases)
        EXPECT_EQ(resampleForPitch(stereo, 2, c.pitch), c.expected) << "pitch " << c.pitch;
}

TEST(PitchShift, LeftOverSamplesOfAnIncompleteFrameAndEmptyInputGiveNothingBroken) {
    const std::vector<int16_t> mono = {10, 20, 30};
    EXPECT_EQ(resampleForPitch(mono, 1, 2.0f), (std::vector<int16_t>{10}));
    EXPECT_EQ(resampleForPitch(std::vector<int16_t>{5, 6, 7}, 2, 1.0f), (std::vector<int16_t>{5, 6}));
    EXPECT_TRUE(resampleForPitch({}, 2, 1.0f).empty());
    EXPECT_TRUE(resampleForPitch(mono, 0, 1.0f).empty());
}

}  // namespace
}  // namespace engine
