#include "devserver/AvatarImage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "devserver/PngWriter.h"

namespace devserver {

namespace {

// Coverage of a pixel by a shape whose signed distance (negative inside) is d: one pixel of soft edge.
float coverage(float d) {
    return std::clamp(0.5f - d, 0.f, 1.f);
}

}  // namespace

std::string AvatarImage::png(const std::string& facebookId) {
    // FNV-1a of the id picks the badge's hue, so two test identities look different.
    uint32_t hash = 2166136261u;
    for (unsigned char c : facebookId)
        hash = (hash ^ c) * 16777619u;
    const float hue = static_cast<float>(hash % 360);
    auto channel = [&](float n) {
        const float k = std::fmod(n + hue / 60.f, 6.f);
        return 0.62f - 0.42f * std::max(0.f, std::min({k, 4.f - k, 1.f}));
    };
    const float base[3] = {channel(5), channel(3), channel(1)};

    const float centre = kSize / 2.f;
    std::vector<uint8_t> pixels(static_cast<size_t>(kSize) * kSize * 4);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            const float badge = std::hypot(px - centre, py - centre) - (centre - 1);
            const float head = std::hypot(px - centre, py - 40.f) - 17.f;
            // Shoulders: the top of an ellipse, cut by the badge.
            const float sx = (px - centre) / 34.f, sy = (py - 92.f) / 30.f;
            const float shoulders = (std::sqrt(sx * sx + sy * sy) - 1.f) * 30.f;
            const float figure = std::max(coverage(head), coverage(shoulders));
            const float inside = coverage(badge);
            uint8_t* out = &pixels[(static_cast<size_t>(y) * kSize + x) * 4];
            for (int c = 0; c < 3; ++c) {
                const float shade = base[c] * (1.f - 0.25f * py / kSize);
                out[c] = static_cast<uint8_t>(std::lround(255.f * (shade + (0.96f - shade) * figure)));
            }
            out[3] = static_cast<uint8_t>(std::lround(255.f * inside));
        }
    return encodePng(kSize, kSize, 4, pixels);
}

}  // namespace devserver
