// A small software rasterizer: anti-aliased paths into coverage masks, paints, and premultiplied
// float RGBA images. Everything is deterministic: no threads inside, no time, no global state.
//
// Sections: 1. geometry  2. paths  3. masks  4. paints  5. images  6. random numbers
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace assetgen {

constexpr float kPi = 3.14159265358979f;

// ---- 1. Geometry ---------------------------------------------------------------------------------
struct Vec {
    float x = 0, y = 0;
};
inline Vec operator+(Vec a, Vec b) {
    return {a.x + b.x, a.y + b.y};
}
inline Vec operator-(Vec a, Vec b) {
    return {a.x - b.x, a.y - b.y};
}
inline Vec operator*(Vec a, float s) {
    return {a.x * s, a.y * s};
}

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    float cx() const { return x + w / 2; }
    float cy() const { return y + h / 2; }
    float right() const { return x + w; }
    float bottom() const { return y + h; }
    bool empty() const { return w <= 0 || h <= 0; }
};

// x' = a x + c y + e, y' = b x + d y + f.
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    static Affine translate(float x, float y) { return {1, 0, 0, 1, x, y}; }
    static Affine scale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
    static Affine rotate(float radians);
    // this after other: (this * other)(p) = this(other(p)).
    Affine operator*(const Affine& o) const;
    Vec apply(Vec p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
    Affine inverse() const;
};

// Straight (not premultiplied) colour, channels 0..1.
struct Color {
    float r = 0, g = 0, b = 0, a = 0;
};
Color hex(uint32_t rgb, float alpha = 1.f);
Color mix(Color x, Color y, float t);
inline Color withAlpha(Color c, float a) {
    return {c.r, c.g, c.b, a};
}
inline Color lighter(Color c, float t) {
    return mix(c, {1, 1, 1, c.a}, t);
}
inline Color darker(Color c, float t) {
    return mix(c, {0, 0, 0, c.a}, t);
}
constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kBlack{0, 0, 0, 1};
constexpr Color kClear{0, 0, 0, 0};

// ---- 2. Paths ------------------------------------------------------------------------------------
// Closed contours of straight segments; curves are flattened finely when they are added.
class Path {
public:
    Path& moveTo(float x, float y);
    Path& lineTo(float x, float y);
    Path& quadTo(float cx, float cy, float x, float y);
    Path& cubicTo(float c1x, float c1y, float c2x, float c2y, float x, float y);
    Path& close();

    Path& rect(float x, float y, float w, float h);
    Path& roundRect(float x, float y, float w, float h, float r);
    Path& roundRect(const Rect& r, float radius) { return roundRect(r.x, r.y, r.w, r.h, radius); }
    Path& ellipse(float cx, float cy, float rx, float ry);
    Path& circle(float cx, float cy, float r) { return ellipse(cx, cy, r, r); }
    Path& polygon(const std::vector<Vec>& points);
    // A star of `points` tips; the first tip points along `rotation` (0 = straight up).
    Path& star(float cx, float cy, float outer, float inner, int points, float rotation = 0);
    // A pie slice or ring sector between two angles (radians, clockwise from the x axis).
    Path& sector(float cx, float cy, float inner, float outer, float a0, float a1);
    // A thick polyline with round joins and caps, added as clockwise pieces so that the union of
    // the pieces is what a nonzero fill shows.
    Path& stroke(const std::vector<Vec>& points, float width, bool closed = false);
    Path& append(const Path& other);

    Path transformed(const Affine& m) const;
    const std::vector<std::vector<Vec>>& contours() const { return m_contours; }

private:
    std::vector<Vec>& current();
    std::vector<std::vector<Vec>> m_contours;
    bool m_open = false;
};

// ---- 3. Masks ------------------------------------------------------------------------------------
// Coverage 0..1 per pixel.
class Mask {
public:
    Mask() = default;
    Mask(int w, int h, float value = 0.f) : m_w(w), m_h(h), m_v(size_t(w) * h, value) {}

    // Nonzero fill with anti-aliased edges (exact horizontal coverage, 5 sub-scanlines).
    static Mask fill(int w, int h, const Path& path);

    int width() const { return m_w; }
    int height() const { return m_h; }
    float at(int x, int y) const {
        return (x < 0 || y < 0 || x >= m_w || y >= m_h) ? 0.f : m_v[size_t(y) * m_w + x];
    }
    float& ref(int x, int y) { return m_v[size_t(y) * m_w + x]; }
    std::vector<float>& values() { return m_v; }
    const std::vector<float>& values() const { return m_v; }

    Mask& unite(const Mask& o);      // max
    Mask& intersect(const Mask& o);  // product
    Mask& subtract(const Mask& o);   // this * (1 - o)
    Mask& multiply(float s);

    Mask blurred(float radius) const;
    // Everything within `radius` pixels of the shape (an outline's outer edge).
    Mask grown(float radius) const;
    Mask shrunk(float radius) const;
    Mask shifted(int dx, int dy) const;
    Mask rotated180() const;
    // The mask pasted into a larger (or smaller) canvas at an offset.
    Mask placed(int w, int h, int dx, int dy) const;
    // Bounding box of the pixels above the threshold; empty when there are none.
    Rect bounds(float threshold = 0.02f) const;

private:
    int m_w = 0, m_h = 0;
    std::vector<float> m_v;
};

// ---- 4. Paints -----------------------------------------------------------------------------------
class Paint {
public:
    virtual ~Paint() = default;
    virtual Color at(float x, float y) const = 0;
};
using PaintPtr = std::shared_ptr<const Paint>;
using Stops = std::vector<std::pair<float, Color>>;

PaintPtr solid(Color c);
PaintPtr linear(Vec p0, Vec p1, Stops stops);
PaintPtr vertical(float y0, float y1, Stops stops);
PaintPtr radial(Vec centre, float radius, Stops stops);
PaintPtr paintFn(std::function<Color(float, float)> fn);
Color sampleStops(const Stops& stops, float t);

// ---- 5. Images -----------------------------------------------------------------------------------
struct Pixel {
    float r = 0, g = 0, b = 0, a = 0;  // premultiplied
};

class Image {
public:
    Image() = default;
    Image(int w, int h, Color fill = kClear);

    int width() const { return m_w; }
    int height() const { return m_h; }
    const Pixel& at(int x, int y) const { return m_p[size_t(y) * m_w + x]; }
    Pixel& ref(int x, int y) { return m_p[size_t(y) * m_w + x]; }
    Color colorAt(int x, int y) const;  // straight

    // Source-over the paint through the mask.
    void fill(const Mask& mask, const Paint& paint, float opacity = 1.f);
    void fill(const Mask& mask, Color c, float opacity = 1.f);
    void fill(const Path& path, Color c, float opacity = 1.f);
    void fill(const Path& path, const PaintPtr& paint, float opacity = 1.f);
    void fillAll(const Paint& paint);
    // Source-over another image, its top-left corner at (x, y) (whole pixels).
    void draw(const Image& src, int x, int y, float opacity = 1.f);
    // Source-over another image mapped by m (source pixel space -> this image), bilinear.
    void drawTransformed(const Image& src, const Affine& m, float opacity = 1.f);
    // Lights the shape as if raised: highlight towards the top-left, shade towards the bottom-right.
    void bevel(const Mask& shape, float radius, float strength);
    // Multiplies every pixel by the mask (clips to it).
    void clip(const Mask& mask);

    Image blurred(float radius) const;
    Mask alpha() const;
    Image cropped(int x, int y, int w, int h) const;
    // Box-filtered downscale by an integer factor.
    Image downscaled(int factor) const;

    // 8-bit straight RGBA rows, top row first.
    std::vector<uint8_t> rgba8() const;

private:
    int m_w = 0, m_h = 0;
    std::vector<Pixel> m_p;
};

// ---- 6. Random numbers ---------------------------------------------------------------------------
// splitmix64: the same numbers on every platform and standard library.
class Rng {
public:
    explicit Rng(uint64_t seed) : m_s(seed) {}
    uint64_t next();
    float uniform();  // [0, 1)
    float range(float lo, float hi) { return lo + (hi - lo) * uniform(); }
    int below(int n) { return int(next() % uint64_t(n)); }

private:
    uint64_t m_s;
};

}  // namespace assetgen
