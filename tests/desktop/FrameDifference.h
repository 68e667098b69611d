// How far two frames of the same size are apart, channel by channel (red, green, blue, alpha).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>

namespace testsupport {

// How far the accelerated renderer's frames may be from the software renderer's in one channel of
// one pixel: the GPU rounds its blends and tints in its own way. Where a stretched picture's
// sampling position falls on the edge between two picture pixels, the GPU's float arithmetic may
// take the neighbour that SDL's fixed point does not: such a pixel shows what the software frame
// shows one pixel over, and is told apart (FrameDifference::shifted); where that pixel is a
// translucent edge blended anew it is not even that, and a few of those are let through: at most
// 1 in 5000 of the frame's pixels (184 at 1280 x 720; the gallery has 106, the lobby 4, the slot
// screen mid-roll none). A label or a picture gone or misplaced is thousands.
inline constexpr int kGpuTolerance = 8;
inline constexpr size_t gpuStrayPixels(size_t framePixels) {
    return framePixels / 5000;
}

struct FrameDifference {
    int largest = 0;           // the largest difference of one channel of one pixel
    size_t differing = 0;      // pixels with any channel apart
    size_t overTolerance = 0;  // pixels with a channel apart by more than the tolerance
    // Of those, the pixels within the tolerance of a neighbour of their place in the second frame
    // (when shifts are allowed; they are not counted in overTolerance then).
    size_t shifted = 0;
    size_t pixels = 0;

    std::string describe() const {
        return std::to_string(differing) + " of " + std::to_string(pixels) + " pixels differ, " +
               std::to_string(overTolerance) + " by more than the tolerance (and " + std::to_string(shifted) +
               " more as their neighbour's pixel); the largest difference is " + std::to_string(largest);
    }
};

inline int channelDistance(uint32_t a, uint32_t b) {
    int largest = 0;
    for (int shift = 0; shift < 32; shift += 8)
        largest = std::max(largest, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return largest;
}

// `pixel(x, y)` of each frame as 0xAARRGGBB. With `allowShifts`, a pixel of the first frame that
// matches one of the eight neighbours of its place in the second is counted as shifted.
inline FrameDifference compareFrames(int width, int height, const std::function<uint32_t(int, int)>& first,
                                     const std::function<uint32_t(int, int)>& second, int tolerance,
                                     bool allowShifts = false) {
    FrameDifference result;
    result.pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    auto matchesNeighbour = [&](int x, int y, uint32_t a) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = x + dx, ny = y + dy;
                if ((dx || dy) && nx >= 0 && ny >= 0 && nx < width && ny < height &&
                    channelDistance(a, second(nx, ny)) <= tolerance)
                    return true;
            }
        return false;
    };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t a = first(x, y), b = second(x, y);
            if (a == b) continue;
            const int largest = channelDistance(a, b);
            ++result.differing;
            result.largest = std::max(result.largest, largest);
            if (largest <= tolerance) continue;
            if (allowShifts && matchesNeighbour(x, y, a))
                ++result.shifted;
            else
                ++result.overTolerance;
        }
    }
    return result;
}

}  // namespace testsupport
