// Tai Xiu dice: the six resting faces "MiniGames/dices/%d.png" and the 37-frame roll
// "MiniGames/dices/dice%d.png" (0 to 36), three real cubes tumbling in the bowl and settling.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "../Jobs.h"
#include "Art.h"

namespace assetgen {

namespace {

// Pip positions on a face, in face coordinates -1..1.
std::vector<Vec> pipLayout(int value) {
    const float a = 0.52f;
    switch (value) {
        case 1:
            return {{0, 0}};
        case 2:
            return {{-a, -a}, {a, a}};
        case 3:
            return {{-a, -a}, {0, 0}, {a, a}};
        case 4:
            return {{-a, -a}, {a, -a}, {-a, a}, {a, a}};
        case 5:
            return {{-a, -a}, {a, -a}, {0, 0}, {-a, a}, {a, a}};
        default:
            return {{-a, -a}, {a, -a}, {-a, 0}, {a, 0}, {-a, a}, {a, a}};
    }
}

// Asian dice: the one and the four are red.
Color pipColor(int value) {
    return (value == 1 || value == 4) ? hex(0xd0101c) : hex(0x1a1a2a);
}
float pipRadius(int value) {
    return value == 1 ? 0.3f : 0.19f;
}

struct V3 {
    float x, y, z;
};
V3 operator+(V3 a, V3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
V3 operator*(V3 a, float s) {
    return {a.x * s, a.y * s, a.z * s};
}

struct Mat3 {
    float m[3][3];
    V3 apply(V3 v) const {
        return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
    }
    Mat3 operator*(const Mat3& o) const {
        Mat3 r{};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                for (int k = 0; k < 3; ++k)
                    r.m[i][j] += m[i][k] * o.m[k][j];
        return r;
    }
};

Mat3 rotX(float a) {
    return {{{1, 0, 0}, {0, std::cos(a), -std::sin(a)}, {0, std::sin(a), std::cos(a)}}};
}
Mat3 rotY(float a) {
    return {{{std::cos(a), 0, std::sin(a)}, {0, 1, 0}, {-std::sin(a), 0, std::cos(a)}}};
}
Mat3 rotZ(float a) {
    return {{{std::cos(a), -std::sin(a), 0}, {std::sin(a), std::cos(a), 0}, {0, 0, 1}}};
}

struct CubeFace {
    V3 normal, u, v;  // u, v span the face; pips sit at normal + u * px + v * py
    int value;
};
// Opposite faces add up to seven.
const CubeFace kFaces[6] = {
    {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, 1},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}, 6},
    {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}, 3}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}, 4},
    {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}, 2}, {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}, 5},
};

// One die in 3D: orthographic view along -z, y down, light from the top-left front.
void drawCube(Image& img, Vec centre, float half, const Mat3& rot) {
    int w = img.width(), h = img.height();
    const V3 light{-0.45f, -0.65f, 0.62f};
    Image die(w, h);
    Mask silhouette(w, h);
    auto project = [&](V3 p) { return Vec{centre.x + p.x * half, centre.y + p.y * half}; };
    for (const auto& f : kFaces) {
        V3 n = rot.apply(f.normal);
        if (n.z <= 0.02f) continue;
        V3 u = rot.apply(f.u), v = rot.apply(f.v);
        std::vector<Vec> quad;
        for (auto [a, b] : {std::pair{-1.f, -1.f}, {1.f, -1.f}, {1.f, 1.f}, {-1.f, 1.f}})
            quad.push_back(project(n + u * a + v * b));
        Mask faceMask = Mask::fill(w, h, Path().polygon(quad));
        silhouette.unite(faceMask);
        float shade = 0.58f + 0.42f * std::max(0.f, n.x * light.x + n.y * light.y + n.z * light.z);
        die.fill(faceMask, mix(hex(0x8f8a80), hex(0xfffdf6), shade));
        Path pips;
        for (Vec p : pipLayout(f.value)) {
            std::vector<Vec> ring;
            float r = pipRadius(f.value);
            for (int i = 0; i < 20; ++i) {
                float a = 2 * kPi * i / 20;
                float px = p.x + r * std::cos(a), py = p.y + r * std::sin(a);
                ring.push_back(project(n + u * px + v * py));
            }
            pips.polygon(ring);
        }
        die.fill(pips, mix(darker(pipColor(f.value), 0.5f), pipColor(f.value), shade));
        Path edge;
        edge.stroke(quad, 1.0f, true);
        die.fill(edge, hex(0xb8b0a0), 0.6f);
    }
    // Rounded edges: an opening of the silhouette.
    Mask round = silhouette.shrunk(half * 0.18f).grown(half * 0.18f);
    die.clip(round);
    dropShadow(img, round, 3, {2, 4}, 0.5f);
    img.draw(die, 0, 0);
}

}  // namespace

Image drawDieFace(int value, int size) {
    Image img(size, size);
    float s = float(size);
    Rect body{s * 0.05f, s * 0.04f, s * 0.9f, s * 0.9f};
    Mask m = Mask::fill(size, size, Path().roundRect(body, s * 0.2f));
    dropShadow(img, m, 2, {0, 2}, 0.5f);
    img.fill(m, *radial({s * 0.35f, s * 0.3f}, s * 0.85f,
                        {{0.f, hex(0xffffff)}, {0.7f, hex(0xf1ede4)}, {1.f, hex(0xc9c2b4)}}));
    img.bevel(m, s * 0.06f, 0.45f);
    for (Vec p : pipLayout(value)) {
        float cx = body.cx() + p.x * body.w * 0.36f, cy = body.cy() + p.y * body.h * 0.36f;
        float r = pipRadius(value) * body.w * 0.36f;
        Mask pip = Mask::fill(size, size, Path().circle(cx, cy, r));
        Color c = pipColor(value);
        img.fill(pip, *radial({cx + r * 0.3f, cy + r * 0.35f}, r * 1.2f,
                              {{0.f, lighter(c, 0.25f)}, {1.f, darker(c, 0.45f)}}));
        // A pip is a hollow: its upper rim is in shadow.
        Mask rim = pip;
        rim.subtract(Mask::fill(size, size, Path().circle(cx + r * 0.12f, cy + r * 0.18f, r * 0.9f)));
        img.fill(rim, kBlack, 0.4f);
    }
    return img;
}

void genDice(Output& out) {
    for (int v = 1; v <= 6; ++v) {
        char name[64];
        std::snprintf(name, sizeof name, "MiniGames/dices/%d.png", v);
        out.png(name, drawDieFace(v, 72));
    }
}

void genDiceRoll(Output& out) {
    constexpr int kFrames = 37, W = 220, H = 160;
    struct Die {
        Vec p0, p1;  // start and rest position
        V3 spin;     // total turn, radians about x, y, z
        Mat3 rest;   // orientation at rest
        float bounceX, bounceY, phase;
    };
    Rng rng(0x7a1f0d1ce);
    std::array<Die, 3> dice;
    const Vec rests[3] = {{72, 62}, {146, 64}, {110, 112}};
    for (int i = 0; i < 3; ++i) {
        Die& d = dice[i];
        d.p0 = {W / 2.f + rng.range(-25, 25), H / 2.f + rng.range(-20, 20)};
        d.p1 = rests[i];
        d.spin = {rng.range(5, 9) * kPi, rng.range(4, 8) * kPi, rng.range(-3, 3) * kPi};
        // Each die comes to rest on a different face, tipped towards the viewer.
        const Mat3 faceUp[6] = {rotY(0),       rotY(kPi / 2),  rotY(-kPi / 2),
                                rotX(kPi / 2), rotX(-kPi / 2), rotY(kPi)};
        // In sequence: the operands of * are evaluated in no set order (the compilers differ).
        const float tiltX = rng.range(-0.5f, -0.25f), tiltY = rng.range(-0.5f, 0.5f),
                    tiltZ = rng.range(-0.3f, 0.3f);
        const int face = (i * 2 + 1 + rng.below(2)) % 6;
        d.rest = rotX(tiltX) * rotY(tiltY) * rotZ(tiltZ) * faceUp[face];
        d.bounceX = rng.range(30, 45);
        d.bounceY = rng.range(18, 28);
        d.phase = rng.range(0, 2 * kPi);
    }
    for (int f = 0; f < kFrames; ++f) {
        float t = f / float(kFrames - 1);
        float left = 1 - t, ease = 1 - left * left * left;  // fast at first, settling at the end
        Image img(W, H);
        // Draw the farther (higher) dice first.
        std::array<int, 3> order = {0, 1, 2};
        std::array<Vec, 3> pos;
        std::array<Mat3, 3> rot;
        for (int i = 0; i < 3; ++i) {
            const Die& d = dice[i];
            float wobble = left * left;
            pos[i] = {
                d.p0.x + (d.p1.x - d.p0.x) * ease + d.bounceX * wobble * std::sin(d.phase + t * 9 * kPi),
                d.p0.y + (d.p1.y - d.p0.y) * ease -
                    d.bounceY * wobble * std::fabs(std::sin(d.phase + t * 7 * kPi))};
            float turn = 1 - ease;
            rot[i] = d.rest * rotX(d.spin.x * turn) * rotY(d.spin.y * turn) * rotZ(d.spin.z * turn);
        }
        std::sort(order.begin(), order.end(), [&](int a, int b) { return pos[a].y < pos[b].y; });
        for (int i : order)
            drawCube(img, pos[i], 19, rot[i]);
        char name[64];
        std::snprintf(name, sizeof name, "MiniGames/dices/dice%d.png", f);
        out.png(name, img);
    }
}

}  // namespace assetgen
