/*
 * Walks through interleaved sound at the pace of the pitch and blends the two nearest input frames
 * into each output frame.
 */
#include "engine/audio/PitchShift.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace engine {

std::vector<int16_t> resampleForPitch(std::span<const int16_t> samples, int channels, float pitch) {
    if (channels <= 0) return {};
    if (std::isnan(pitch)) pitch = 1.0f;
    pitch = std::clamp(pitch, 0.25f, 4.0f);
    const size_t width = static_cast<size_t>(channels);
    const size_t frames = samples.size() / width;
    if (frames == 0) return {};

    // At least one frame comes out: 3 frames at pitch 4 give floor(0.75) = 0, raised to 1.
    const size_t outFrames = std::max<size_t>(1, static_cast<size_t>(std::floor(frames / double(pitch))));
    std::vector<int16_t> out(outFrames * width);
    for (size_t i = 0; i < outFrames; ++i) {
        const double position = i * double(pitch);
        const size_t before = std::min(static_cast<size_t>(position), frames - 1);
        // At pitch 1.5, output frame 1 sits at 1.5, halfway between input frames 1 and 2. The last
        // frame has no successor and is blended with itself.
        const size_t after = std::min(before + 1, frames - 1);
        const double fraction = position - double(before);
        for (size_t c = 0; c < width; ++c) {
            const double a = samples[before * width + c];
            const double b = samples[after * width + c];
            out[i * width + c] = static_cast<int16_t>(std::lround(a + (b - a) * fraction));
        }
    }
    return out;
}

}  // namespace engine
