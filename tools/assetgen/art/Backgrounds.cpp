// Full-screen backgrounds (1280 x 720, JPEG): the slot rooms and the lobby. Each room repeats the
// tile colour of its symbols, so a player knows the room at a glance.
#include <algorithm>
#include <cmath>
#include <string>

#include "../Jobs.h"
#include "Art.h"

namespace assetgen {

namespace {

constexpr int W = 1280, H = 720;

struct Scene {
    Color centre, edge, accent;
    Vec light;  // where the glow and the rays come from
    uint64_t seed;
};

Image drawScene(const Scene& s) {
    Image img(W, H);
    const float maxR = std::hypot(float(W), float(H)) * 0.6f;
    img.fillAll(*paintFn([&](float x, float y) {
        float dx = x - s.light.x, dy = (y - s.light.y) * 1.25f;
        float r = std::sqrt(dx * dx + dy * dy) / maxR;
        Color c = mix(s.centre, s.edge, std::clamp(r, 0.f, 1.f));
        // Art-deco rays.
        float a = std::atan2(dy, dx);
        float ray = 0.5f + 0.5f * std::cos(a * 24);
        c = mix(c, s.accent, 0.06f * ray * std::clamp(1.2f - r, 0.f, 1.f));
        // A faint diamond lattice.
        float u = (x + y) / 64.f, v = (x - y) / 64.f;
        float lattice = std::min(std::fabs(u - std::round(u)), std::fabs(v - std::round(v)));
        if (lattice < 0.03f) c = mix(c, s.accent, 0.05f * (1 - lattice / 0.03f));
        // Vignette.
        float vx = (x / W - 0.5f) * 2, vy = (y / H - 0.5f) * 2;
        float vig = std::clamp(1 - 0.35f * (vx * vx * 0.6f + vy * vy), 0.f, 1.f);
        return Color{c.r * vig, c.g * vig, c.b * vig, 1};
    }));
    // Soft out-of-focus lights.
    Rng rng(s.seed);
    Mask bokeh(W, H);
    Path dots;
    for (int i = 0; i < 40; ++i) {
        // One draw after the other: a call's arguments are evaluated in no set order (GCC and clang
        // differ), which would give each compiler its own art.
        const float x = rng.range(0, float(W)), y = rng.range(0, float(H)), r = rng.range(6, 26);
        dots.circle(x, y, r);
    }
    img.fill(Mask::fill(W, H, dots).blurred(5), s.accent, 0.12f);
    Path sparks;
    for (int i = 0; i < 60; ++i) {
        float x = rng.range(0, float(W)), y = rng.range(0, float(H)), r = rng.range(1.5f, 4.5f);
        sparks.star(x, y, r * 2.5f, r * 0.4f, 4);
    }
    img.fill(Mask::fill(W, H, sparks), lighter(s.accent, 0.6f), 0.5f);
    return img;
}

}  // namespace

void genBackgrounds(Output& out) {
    const Vec reel{640, 330};
    out.jpg("bgRoomFree.jpg", drawScene({hex(0x1c8a66), hex(0x021a14), hex(0x9dffd8), reel, 11}));
    out.jpg("bgRoom100.jpg", drawScene({hex(0x2a56c0), hex(0x040a26), hex(0xaecbff), reel, 12}));
    out.jpg("bgRoom1K.jpg", drawScene({hex(0x7a2ec0), hex(0x12031f), hex(0xf0b0ff), reel, 13}));
    out.jpg("bgRoom10K.jpg", drawScene({hex(0xb81c2a), hex(0x200206), hex(0xffd66a), reel, 14}));

    // The lobby: night purple under a golden light from above.
    Image lobby = drawScene({hex(0x5a2a9a), hex(0x0c0420), hex(0xffd06a), {640, -80}, 15});
    Mask floor = Mask::fill(W, H, Path().rect(0, H * 0.78f, float(W), H * 0.22f)).blurred(30);
    lobby.fill(floor, hex(0x05010c), 0.55f);
    out.jpg("ui/bg_home.jpg", lobby);
}

}  // namespace assetgen
