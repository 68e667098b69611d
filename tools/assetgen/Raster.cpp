/*
 * Turns vector outlines into antialiased pixels on the CPU. Curves are flattened into points as
 * soon as they are added to a Path; Mask::fill scans the closed contours into coverage from 0 to
 * 1, and an Image lays a Paint down through that coverage. Colours and paints carry straight
 * alpha, while stored pixels are premultiplied, so blending, blurring and scaling work on the
 * stored values directly and colorAt() and rgba8() divide the alpha out again. Masks can be
 * blurred, grown, shrunk and combined between the two steps.
 */
#include "Raster.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace assetgen {

// ---- 1. Geometry ---------------------------------------------------------------------------------
Affine Affine::rotate(float r) {
    float c = std::cos(r), s = std::sin(r);
    return {c, s, -s, c, 0, 0};
}

// The product applies `o` first and then this matrix: the translation of `o` is itself carried
// through a, b, c and d before e and f are added.
Affine Affine::operator*(const Affine& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b,     a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.e + c * o.f + e, b * o.e + d * o.f + f};
}

Affine Affine::inverse() const {
    float det = a * d - b * c;
    // The limit is absolute, not relative to the entries: a uniform scale of 1e-7 has a
    // determinant of 1e-14 and counts as singular. The result is then a default Affine rather than
    // a division by almost zero.
    if (std::fabs(det) < 1e-12f) return {};
    float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return {ia, ib, ic, id, -(ia * e + ic * f), -(ib * e + id * f)};
}

// Reads 0xRRGGBB and ignores the top eight bits, so alpha comes from its own argument. 0xFF8000
// gives 1, 0.502, 0, not multiplied by alpha.
Color hex(uint32_t rgb, float alpha) {
    return {((rgb >> 16) & 255) / 255.f, ((rgb >> 8) & 255) / 255.f, (rgb & 255) / 255.f, alpha};
}

// `t` is not clamped, so values outside 0 to 1 extrapolate. The channels are blended as straight
// colour: an end with zero alpha still pulls the colours in between towards its own r, g and b.
Color mix(Color x, Color y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

// ---- 2. Paths ------------------------------------------------------------------------------------
namespace {

// Paths are often built in unit coordinates and scaled afterwards, so the minimum counts are high
// enough for a curve a few hundred pixels across.
int segmentsFor(float length) {
    // One segment for each 1.5 units of length within the limits: 300 units give 200 segments, 30
    // units are raised from 20 to 24, and anything from 600 up stays at 400.
    return std::clamp(int(length / 1.5f), 24, 400);
}

}  // namespace

// Starts a contour lazily, on the first point after m_open was cleared. The reference points into
// m_contours, so finish using it before another contour is begun.
std::vector<Vec>& Path::current() {
    if (!m_open) {
        m_contours.emplace_back();
        m_open = true;
    }
    return m_contours.back();
}

Path& Path::moveTo(float x, float y) {
    // Clearing the flag is what makes current() start a new contour. The earlier one needs no
    // closing point, because Mask::fill joins the last point of every contour to its first.
    m_open = false;
    current().push_back({x, y});
    return *this;
}

Path& Path::lineTo(float x, float y) {
    current().push_back({x, y});
    return *this;
}

Path& Path::quadTo(float cx, float cy, float x, float y) {
    auto& c = current();
    // Copied by value, since the push_back calls below may move the points. Without a current
    // point the curve starts from its own end point.
    Vec p0 = c.empty() ? Vec{x, y} : c.back();
    // The control polygon is never shorter than the curve, so the segment count errs on the fine
    // side.
    float len = std::hypot(cx - p0.x, cy - p0.y) + std::hypot(x - cx, y - cy);
    int n = segmentsFor(len);
    // Starts at 1 because t = 0 is the point already in the contour; t = 1 lands on the end point.
    for (int i = 1; i <= n; ++i) {
        float t = float(i) / n, u = 1 - t;
        c.push_back({u * u * p0.x + 2 * u * t * cx + t * t * x, u * u * p0.y + 2 * u * t * cy + t * t * y});
    }
    return *this;
}

Path& Path::cubicTo(float c1x, float c1y, float c2x, float c2y, float x, float y) {
    auto& c = current();
    Vec p0 = c.empty() ? Vec{x, y} : c.back();
    float len =
        std::hypot(c1x - p0.x, c1y - p0.y) + std::hypot(c2x - c1x, c2y - c1y) + std::hypot(x - c2x, y - c2y);
    int n = segmentsFor(len);
    for (int i = 1; i <= n; ++i) {
        float t = float(i) / n, u = 1 - t;
        float w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
        c.push_back({w0 * p0.x + w1 * c1x + w2 * c2x + w3 * x, w0 * p0.y + w1 * c1y + w2 * c2y + w3 * y});
    }
    return *this;
}

// Adds no point. A lineTo() after this begins a new contour and does not continue from the start
// of the closed one.
Path& Path::close() {
    m_open = false;
    return *this;
}

Path& Path::rect(float x, float y, float w, float h) {
    return moveTo(x, y).lineTo(x + w, y).lineTo(x + w, y + h).lineTo(x, y + h).close();
}

Path& Path::roundRect(float x, float y, float w, float h, float r) {
    // Keeps opposite corners from overlapping: a 100 by 20 box with r = 30 gets r = 10, which
    // makes its short sides half circles.
    r = std::min({r, w / 2, h / 2});
    if (r <= 0) return rect(x, y, w, h);
    moveTo(x + r, y);
    auto corner = [&](float cx, float cy, float a0) {
        int n = std::max(12, segmentsFor(r * kPi / 2) / 2);
        for (int i = 0; i <= n; ++i) {
            float a = a0 + (kPi / 2) * i / n;
            lineTo(cx + r * std::cos(a), cy + r * std::sin(a));
        }
    };
    // The quarter turns follow the outline in order, with angles growing from -90 degrees to 270.
    // The straight sides come from the lineTo() between the end of one corner and the start of the
    // next.
    corner(x + w - r, y + r, -kPi / 2);
    corner(x + w - r, y + h - r, 0);
    corner(x + r, y + h - r, kPi / 2);
    corner(x + r, y + r, kPi);
    return close();
}

Path& Path::ellipse(float cx, float cy, float rx, float ry) {
    // Sized by the larger radius, so a flat ellipse has points enough along its long side. Radii
    // of 10 and 5 would give 41 segments and are raised to 96.
    int n = std::max(96, segmentsFor(2 * kPi * std::max(rx, ry)));
    m_open = false;
    auto& c = current();
    // Stops before n, as that angle would repeat the first point.
    for (int i = 0; i < n; ++i) {
        float a = 2 * kPi * i / n;
        c.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
    }
    return close();
}

Path& Path::polygon(const std::vector<Vec>& points) {
    m_open = false;
    auto& c = current();
    c.insert(c.end(), points.begin(), points.end());
    return close();
}

// Tips and notches alternate every pi / points: five points make ten vertices 36 degrees apart.
// The quarter turn taken off puts the first tip at the smallest y when rotation is 0.
Path& Path::star(float cx, float cy, float outer, float inner, int points, float rotation) {
    std::vector<Vec> p;
    for (int i = 0; i < points * 2; ++i) {
        float r = (i % 2) ? inner : outer;
        float a = rotation - kPi / 2 + kPi * i / points;
        p.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return polygon(p);
}

Path& Path::sector(float cx, float cy, float inner, float outer, float a0, float a1) {
    int n = std::max(4, segmentsFor(outer * std::fabs(a1 - a0)));
    std::vector<Vec> p;
    for (int i = 0; i <= n; ++i) {
        float a = a0 + (a1 - a0) * i / n;
        p.push_back({cx + outer * std::cos(a), cy + outer * std::sin(a)});
    }
    if (inner <= 0) {
        p.push_back({cx, cy});
    } else {
        // The inner arc runs backwards so that the outline goes round the band without crossing
        // itself. With no inner radius the centre closes the slice instead.
        for (int i = n; i >= 0; --i) {
            float a = a0 + (a1 - a0) * i / n;
            p.push_back({cx + inner * std::cos(a), cy + inner * std::sin(a)});
        }
    }
    return polygon(p);
}

namespace {

// Shoelace formula. The sign gives the direction: positive when the angle grows along the contour,
// as in ellipse().
float signedArea(const std::vector<Vec>& c) {
    float s = 0;
    for (size_t i = 0; i < c.size(); ++i) {
        const Vec& p = c[i];
        const Vec& q = c[(i + 1) % c.size()];
        s += p.x * q.y - q.x * p.y;
    }
    return s / 2;
}

}  // namespace

// Builds the line from separate overlapping pieces, one rectangle for each segment and one disc
// for each point, which gives round joints and round ends.
Path& Path::stroke(const std::vector<Vec>& pts, float width, bool closed) {
    float r = width / 2;
    auto addOriented = [&](std::vector<Vec> c) {
        // Every piece must turn the same way. Mask::fill sums winding, so where a +1 piece
        // overlapped a -1 piece the sum would be 0 and a hole would appear at the joint.
        if (signedArea(c) < 0) std::reverse(c.begin(), c.end());
        polygon(c);
    };
    size_t n = pts.size();
    // A closed line has one more segment, from the last point back to the first. The test for n =
    // 0 keeps the unsigned n - 1 from wrapping round.
    size_t segs = closed ? n : (n ? n - 1 : 0);
    for (size_t i = 0; i < segs; ++i) {
        Vec a = pts[i], b = pts[(i + 1) % n];
        float dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
        // Too short to give a direction to divide by; the discs at its ends cover the spot.
        if (len < 1e-4f) continue;
        float nx = -dy / len * r, ny = dx / len * r;
        addOriented({{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}});
    }
    for (size_t i = 0; i < n; ++i) {
        Path joint;
        joint.circle(pts[i].x, pts[i].y, r);
        addOriented(joint.contours()[0]);
    }
    return *this;
}

Path& Path::append(const Path& other) {
    // Ends the open contour, so that a later lineTo() cannot extend one of the copied contours.
    m_open = false;
    for (const auto& c : other.m_contours)
        m_contours.push_back(c);
    return *this;
}

// Moves the flattened points and adds none, so enlarging a path also enlarges its segments. A
// mirroring matrix reverses all contours together, so holes and overlaps keep their meaning.
Path Path::transformed(const Affine& m) const {
    Path out;
    for (const auto& c : m_contours) {
        std::vector<Vec> t;
        t.reserve(c.size());
        for (const auto& p : c)
            t.push_back(m.apply(p));
        out.m_contours.push_back(std::move(t));
    }
    return out;
}

// ---- 3. Masks ------------------------------------------------------------------------------------
Mask Mask::fill(int w, int h, const Path& path) {
    // An edge always runs from its smaller y0 to its larger y1. `dir` keeps the direction it had
    // in the contour, and `slope` is the change of x for one step of y.
    struct Edge {
        float x0, y0, x1, y1;
        float slope;
        int dir;
    };
    std::vector<Edge> edges;
    for (const auto& c : path.contours()) {
        if (c.size() < 3) continue;
        for (size_t i = 0; i < c.size(); ++i) {
            Vec p = c[i], q = c[(i + 1) % c.size()];
            // A horizontal edge has no height for a sample line to cross, and would divide by zero
            // in the slope.
            if (p.y == q.y) continue;
            int dir = 1;
            if (p.y > q.y) {
                std::swap(p, q);
                dir = -1;
            }
            edges.push_back({p.x, p.y, q.x, q.y, (q.x - p.x) / (q.y - p.y), dir});
        }
    }
    Mask m(w, h);
    if (edges.empty()) return m;
    // Sorted by start, so that the sweep down the rows can take in new edges with the single
    // cursor `next`.
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });

    // Each pixel row is sampled on five lines, at 0.1, 0.3, 0.5, 0.7 and 0.9 of its height.
    // Coverage across is computed exactly from the span ends; only coverage down the row comes in
    // steps of a fifth.
    constexpr int kSub = 5;
    constexpr float kWeight = 1.f / kSub;
    std::vector<float> acc(size_t(w) + 2);
    // Holds pointers into `edges`, which must not grow or be reordered from here on.
    std::vector<const Edge*> active;
    std::vector<std::pair<float, int>> xs;
    size_t next = 0;
    for (int py = 0; py < h; ++py) {
        float rowTop = float(py), rowBottom = float(py + 1);
        while (next < edges.size() && edges[next].y0 < rowBottom)
            active.push_back(&edges[next++]);
        active.erase(
            std::remove_if(active.begin(), active.end(), [&](const Edge* e) { return e->y1 <= rowTop; }),
            active.end());
        if (active.empty()) continue;
        std::fill(acc.begin(), acc.end(), 0.f);
        bool any = false;
        for (int s = 0; s < kSub; ++s) {
            float sy = rowTop + (s + 0.5f) / kSub;
            xs.clear();
            for (const Edge* e : active) {
                // The range is half open, so a vertex shared by two edges on a sample line is
                // counted for one of them and not for both.
                if (sy < e->y0 || sy >= e->y1) continue;
                xs.push_back({e->x0 + (sy - e->y0) * e->slope, e->dir});
            }
            if (xs.size() < 2) continue;
            std::sort(xs.begin(), xs.end());
            int winding = 0;
            for (size_t i = 0; i + 1 < xs.size(); ++i) {
                // Nonzero rule: the span up to the next crossing is filled unless the directions
                // so far cancel out. An inner contour makes a hole only if it runs against the
                // outer one.
                winding += xs[i].second;
                if (winding == 0) continue;
                // Clamped only after the winding was counted, so a shape that begins left of the
                // mask still fills from column 0.
                float x0 = std::clamp(xs[i].first, 0.f, float(w));
                float x1 = std::clamp(xs[i + 1].first, 0.f, float(w));
                if (x1 <= x0) continue;
                any = true;
                // A span from 2.25 to 5.5 adds 0.15 to pixel 2, 0.2 to pixels 3 and 4, and 0.1 to
                // pixel 5.
                int i0 = int(x0), i1 = int(x1);
                if (i0 == i1) {
                    acc[i0] += (x1 - x0) * kWeight;
                } else {
                    acc[i0] += (i0 + 1 - x0) * kWeight;
                    for (int k = i0 + 1; k < i1; ++k)
                        acc[k] += kWeight;
                    // A span that reaches the right border has i1 == w, which is no pixel of the
                    // row.
                    if (i1 < w) acc[i1] += (x1 - i1) * kWeight;
                }
            }
        }
        if (!any) continue;
        float* row = &m.m_v[size_t(py) * w];
        // The limit takes off what rounding may add when five weights are summed.
        for (int x = 0; x < w; ++x)
            row[x] = std::min(1.f, acc[x]);
    }
    return m;
}

// Cells are paired by their flat index, here and in intersect() and subtract(), so both masks need
// the same width for their rows to line up.
Mask& Mask::unite(const Mask& o) {
    for (size_t i = 0; i < m_v.size() && i < o.m_v.size(); ++i)
        m_v[i] = std::max(m_v[i], o.m_v[i]);
    return *this;
}

Mask& Mask::intersect(const Mask& o) {
    // Cells that `o` does not have count as empty and clear this mask there, whereas unite() and
    // subtract() leave such cells alone.
    for (size_t i = 0; i < m_v.size(); ++i)
        m_v[i] *= i < o.m_v.size() ? o.m_v[i] : 0.f;
    return *this;
}

Mask& Mask::subtract(const Mask& o) {
    for (size_t i = 0; i < m_v.size() && i < o.m_v.size(); ++i)
        m_v[i] *= 1.f - o.m_v[i];
    return *this;
}

// A factor above 1 hardens a soft mask: with s = 4 everything from 0.25 up becomes full.
Mask& Mask::multiply(float s) {
    for (auto& v : m_v)
        v = std::clamp(v * s, 0.f, 1.f);
    return *this;
}

namespace {

// One box pass along rows (stride 1) or columns (stride w), zero outside.
void boxPass(float* data, int count, int lines, int lineStride, int step, int radius,
             std::vector<float>& tmp) {
    if (radius <= 0) return;
    // The line is copied first, because results are written over the input while the window still
    // needs the old values.
    tmp.resize(size_t(count));
    // The divisor stays the full window width near the ends too, so edges fade: in a row of ones
    // with radius 1, the first cell becomes 2/3.
    float inv = 1.f / float(2 * radius + 1);
    for (int l = 0; l < lines; ++l) {
        float* p = data + size_t(l) * lineStride;
        for (int i = 0; i < count; ++i)
            tmp[i] = p[size_t(i) * step];
        float sum = 0;
        for (int i = -radius; i <= radius; ++i)
            if (i >= 0 && i < count) sum += tmp[i];
        for (int i = 0; i < count; ++i) {
            p[size_t(i) * step] = sum * inv;
            // Slides the window to cell i + 1 with one addition and one subtraction, so the cost
            // does not depend on the radius.
            int add = i + radius + 1, sub = i - radius;
            if (add < count) sum += tmp[add];
            if (sub >= 0) sum -= tmp[sub];
        }
    }
}

// Box radii of three passes that approximate a Gaussian of the given sigma.
std::vector<int> boxRadii(float sigma) {
    // Picks two neighbouring odd widths, odd so that each window has a centre, and uses the
    // narrower one m times. For sigma 2 the ideal is 4.12, the widths are 3 and 5, and m is 1.5
    // rounded to 2, giving radii 1, 1 and 2.
    float ideal = std::sqrt(12 * sigma * sigma / 3 + 1);
    int wl = int(std::floor(ideal));
    if (wl % 2 == 0) --wl;
    int wu = wl + 2;
    float mIdeal = (12 * sigma * sigma - 3 * wl * wl - 12 * wl - 9) / (-4.f * wl - 4);
    int m = int(std::round(mIdeal));
    std::vector<int> r;
    for (int i = 0; i < 3; ++i)
        r.push_back(((i < m ? wl : wu) - 1) / 2);
    return r;
}

// `stride` is the number of floats from one pixel to the next: 1 for a mask, 4 for one channel of
// an image. The same pass serves rows and columns by swapping the line stride and the step.
void blurPlane(float* data, int w, int h, int stride, float sigma) {
    if (sigma <= 0.3f) return;
    std::vector<float> tmp;
    for (int r : boxRadii(sigma)) {
        boxPass(data, w, h, w * stride, stride, r, tmp);
        boxPass(data, h, w, stride, w * stride, r, tmp);
    }
}

// Squared distance transform along one line (Felzenszwalb and Huttenlocher).
void edt1d(const std::vector<double>& f, std::vector<double>& d, int n, std::vector<int>& v,
           std::vector<double>& z) {
    // Each sample is a parabola of height f[q] standing at q, and the result is their lower
    // envelope. v lists the parabolas that form it, and z[k] to z[k + 1] is the stretch where v[k]
    // is lowest.
    const double inf = std::numeric_limits<double>::infinity();
    v.assign(size_t(n), 0);
    z.assign(size_t(n) + 1, 0);
    int k = 0;
    z[0] = -inf;
    z[1] = inf;
    // Position where the parabolas standing at q and p cross.
    auto meet = [&](int q, int p) {
        return ((f[q] + double(q) * q) - (f[p] + double(p) * p)) / (2.0 * (q - p));
    };
    for (int q = 1; q < n; ++q) {
        double s = meet(q, v[k]);
        // The new parabola hides the last one entirely if it crosses at or before that one's
        // start. z[0] is minus infinity, so the loop ends before k falls below 0.
        while (s <= z[k]) {
            --k;
            s = meet(q, v[k]);
        }
        ++k;
        v[k] = q;
        z[k] = s;
        z[k + 1] = inf;
    }
    k = 0;
    for (int q = 0; q < n; ++q) {
        // k only moves forward as q grows, which keeps this scan linear.
        while (z[k + 1] < q)
            ++k;
        double dq = double(q - v[k]);
        d[q] = dq * dq + f[v[k]];
    }
}

// Distance from every pixel to the nearest pixel where `inside` holds.
std::vector<float> distanceTo(int w, int h, const std::function<bool(size_t)>& inside) {
    // Large but finite: with real infinities meet() would subtract one from another and yield NaN.
    // If no pixel is inside, every distance comes out as a million.
    const double big = 1e12;
    std::vector<double> grid(size_t(w) * h);
    for (size_t i = 0; i < grid.size(); ++i)
        grid[i] = inside(i) ? 0.0 : big;
    std::vector<double> f, d;
    std::vector<int> v;
    std::vector<double> z;
    f.resize(size_t(std::max(w, h)));
    d.resize(f.size());
    // Columns first, then rows over the column results, still squared so that they add up. A
    // nearest pixel 3 across and 4 down gives 16 after the first pass, 25 after the second, and
    // the root is 5.
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y)
            f[y] = grid[size_t(y) * w + x];
        edt1d(f, d, h, v, z);
        for (int y = 0; y < h; ++y)
            grid[size_t(y) * w + x] = d[y];
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            f[x] = grid[size_t(y) * w + x];
        edt1d(f, d, w, v, z);
        for (int x = 0; x < w; ++x)
            grid[size_t(y) * w + x] = std::sqrt(d[x]);
    }
    return std::vector<float>(grid.begin(), grid.end());
}

}  // namespace

// `radius` is the sigma of the blur, so the softness reaches further out than that many pixels.
// Whatever spreads past the border is lost, so the shape needs a margin.
Mask Mask::blurred(float radius) const {
    Mask out = *this;
    if (m_w && m_h) blurPlane(out.m_v.data(), m_w, m_h, 1, radius);
    return out;
}

Mask Mask::grown(float radius) const {
    Mask out = *this;
    if (!m_w || !m_h) return out;
    auto dist = distanceTo(m_w, m_h, [&](size_t i) { return m_v[i] >= 0.5f; });
    // The half pixel gives a soft edge: with radius 2, a pixel 1 away from the shape is full, 2
    // away is 0.5 and 3 away is 0. The maximum keeps coverage that was there before.
    for (size_t i = 0; i < m_v.size(); ++i)
        out.m_v[i] = std::max(m_v[i], std::clamp(radius + 0.5f - dist[i], 0.f, 1.f));
    return out;
}

Mask Mask::shrunk(float radius) const {
    Mask out = *this;
    if (!m_w || !m_h) return out;
    auto dist = distanceTo(m_w, m_h, [&](size_t i) { return m_v[i] < 0.5f; });
    // With radius 2, a pixel 1 away from the nearest empty one is cleared, 2 away is capped at 0.5
    // and 3 away is kept. Distances are taken inside the mask only, so a shape touching the border
    // is not eaten from that side.
    for (size_t i = 0; i < m_v.size(); ++i)
        out.m_v[i] = std::min(m_v[i], std::clamp(dist[i] - radius + 0.5f, 0.f, 1.f));
    return out;
}

Mask Mask::shifted(int dx, int dy) const {
    return placed(m_w, m_h, dx, dy);
}

Mask Mask::rotated180() const {
    Mask out = *this;
    // Reversing the flat array mirrors x and y at once, which is a half turn.
    std::reverse(out.m_v.begin(), out.m_v.end());
    return out;
}

// Puts this mask's top left corner at (dx, dy) of a w by h mask. Offsets may be negative; cells
// that fall outside are dropped, not wrapped.
Mask Mask::placed(int w, int h, int dx, int dy) const {
    Mask out(w, h);
    for (int y = 0; y < m_h; ++y) {
        int ty = y + dy;
        if (ty < 0 || ty >= h) continue;
        for (int x = 0; x < m_w; ++x) {
            int tx = x + dx;
            if (tx < 0 || tx >= w) continue;
            out.m_v[size_t(ty) * w + tx] = m_v[size_t(y) * m_w + x];
        }
    }
    return out;
}

Rect Mask::bounds(float threshold) const {
    int x0 = m_w, y0 = m_h, x1 = -1, y1 = -1;
    for (int y = 0; y < m_h; ++y)
        for (int x = 0; x < m_w; ++x)
            if (m_v[size_t(y) * m_w + x] > threshold) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    // x1 is still -1 when no cell was above the threshold. Otherwise both ends are inclusive,
    // hence the + 1: columns 3 to 7 have width 5.
    if (x1 < 0) return {};
    return {float(x0), float(y0), float(x1 - x0 + 1), float(y1 - y0 + 1)};
}

// ---- 4. Paints -----------------------------------------------------------------------------------
Color sampleStops(const Stops& stops, float t) {
    // Stops must be in ascending order, and positions beyond the ends take the end colours.
    // Between stops at 0.2 and 0.6, t = 0.3 mixes a quarter of the second. Two stops at one
    // position make a hard edge.
    if (stops.empty()) return kClear;
    if (t <= stops.front().first) return stops.front().second;
    for (size_t i = 1; i < stops.size(); ++i) {
        if (t <= stops[i].first) {
            float span = stops[i].first - stops[i - 1].first;
            float u = span > 0 ? (t - stops[i - 1].first) / span : 1.f;
            return mix(stops[i - 1].second, stops[i].second, u);
        }
    }
    return stops.back().second;
}

namespace {

class SolidPaint : public Paint {
public:
    explicit SolidPaint(Color c) : m_c(c) {}
    Color at(float, float) const override { return m_c; }

private:
    Color m_c;
};

// t is the projection of the point on the line from p0 to p1, as a share of its length. From (0,
// 0) to (0, 200), a point at y = 50 gives 50 * 200 / 40000 = 0.25.
class LinearPaint : public Paint {
public:
    LinearPaint(Vec p0, Vec p1, Stops s) : m_p0(p0), m_d(p1 - p0), m_stops(std::move(s)) {
        float l2 = m_d.x * m_d.x + m_d.y * m_d.y;
        // With both ends equal, t is 0 everywhere and the paint becomes one flat colour.
        m_inv = l2 > 0 ? 1.f / l2 : 0.f;
    }
    Color at(float x, float y) const override {
        float t = ((x - m_p0.x) * m_d.x + (y - m_p0.y) * m_d.y) * m_inv;
        return sampleStops(m_stops, t);
    }

private:
    Vec m_p0, m_d;
    float m_inv;
    Stops m_stops;
};

// t is the distance from the centre divided by r, so r must be above zero. Beyond the last stop
// the last colour goes on.
class RadialPaint : public Paint {
public:
    RadialPaint(Vec c, float r, Stops s) : m_c(c), m_r(r), m_stops(std::move(s)) {}
    Color at(float x, float y) const override {
        return sampleStops(m_stops, std::hypot(x - m_c.x, y - m_c.y) / m_r);
    }

private:
    Vec m_c;
    float m_r;
    Stops m_stops;
};

// Image calls the function at pixel centres, such as (0.5, 0.5) for the first pixel, and in fill()
// only where the mask lets something through.
class FnPaint : public Paint {
public:
    explicit FnPaint(std::function<Color(float, float)> f) : m_f(std::move(f)) {}
    Color at(float x, float y) const override { return m_f(x, y); }

private:
    std::function<Color(float, float)> m_f;
};

}  // namespace

PaintPtr solid(Color c) {
    return std::make_shared<SolidPaint>(c);
}
PaintPtr linear(Vec p0, Vec p1, Stops stops) {
    return std::make_shared<LinearPaint>(p0, p1, std::move(stops));
}
PaintPtr vertical(float y0, float y1, Stops stops) {
    return linear({0, y0}, {0, y1}, std::move(stops));
}
PaintPtr radial(Vec c, float r, Stops stops) {
    return std::make_shared<RadialPaint>(c, r, std::move(stops));
}
PaintPtr paintFn(std::function<Color(float, float)> fn) {
    return std::make_shared<FnPaint>(std::move(fn));
}

// ---- 5. Images -----------------------------------------------------------------------------------
Image::Image(int w, int h, Color fill) : m_w(w), m_h(h), m_p(size_t(w) * h) {
    // The fill colour is straight, so it is multiplied by its alpha once here for storage.
    Pixel p{fill.r * fill.a, fill.g * fill.a, fill.b * fill.a, fill.a};
    std::fill(m_p.begin(), m_p.end(), p);
}

Color Image::colorAt(int x, int y) const {
    const Pixel& p = at(x, y);
    if (p.a <= 0) return kClear;
    return {p.r / p.a, p.g / p.a, p.b / p.a, p.a};
}

namespace {

// Source-over blending of a straight colour on a premultiplied pixel, with coverage scaling the
// alpha. Half-transparent white at full cover on opaque black gives 0.5 grey with alpha 1.
inline void over(Pixel& d, Color c, float cover) {
    float a = c.a * cover;
    if (a <= 0) return;
    float k = 1 - a;
    d.r = c.r * a + d.r * k;
    d.g = c.g * a + d.g * k;
    d.b = c.b * a + d.b * k;
    d.a = a + d.a * k;
}

}  // namespace

// Mask and image are aligned at their top left corners, and only the area they share is painted.
void Image::fill(const Mask& mask, const Paint& paint, float opacity) {
    int w = std::min(m_w, mask.width()), h = std::min(m_h, mask.height());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float m = mask.at(x, y) * opacity;
            if (m <= 0) continue;
            over(m_p[size_t(y) * m_w + x], paint.at(x + 0.5f, y + 0.5f), m);
        }
}

void Image::fill(const Mask& mask, Color c, float opacity) {
    // The paint may live on the stack, as it is used only during this call.
    fill(mask, SolidPaint(c), opacity);
}

void Image::fill(const Path& path, Color c, float opacity) {
    // Path coordinates are pixels of this image. The path is scanned again on each call, so a
    // shape painted several times is cheaper through one Mask.
    fill(Mask::fill(m_w, m_h, path), c, opacity);
}

void Image::fill(const Path& path, const PaintPtr& paint, float opacity) {
    fill(Mask::fill(m_w, m_h, path), *paint, opacity);
}

// Blends over what is there and does not replace it: a translucent paint leaves the old pixels
// showing.
void Image::fillAll(const Paint& paint) {
    for (int y = 0; y < m_h; ++y)
        for (int x = 0; x < m_w; ++x)
            over(m_p[size_t(y) * m_w + x], paint.at(x + 0.5f, y + 0.5f), 1.f);
}

void Image::draw(const Image& src, int ox, int oy, float opacity) {
    for (int y = 0; y < src.m_h; ++y) {
        int ty = y + oy;
        if (ty < 0 || ty >= m_h) continue;
        for (int x = 0; x < src.m_w; ++x) {
            int tx = x + ox;
            if (tx < 0 || tx >= m_w) continue;
            const Pixel& s = src.m_p[size_t(y) * src.m_w + x];
            Pixel& d = m_p[size_t(ty) * m_w + tx];
            // Source pixels are already premultiplied, so opacity scales their colour and alpha
            // alike, and the colour is not multiplied by alpha again as in over().
            float a = s.a * opacity, k = 1 - a;
            d.r = s.r * opacity + d.r * k;
            d.g = s.g * opacity + d.g * k;
            d.b = s.b * opacity + d.b * k;
            d.a = a + d.a * k;
        }
    }
}

// Walks the target pixels and maps each back into the source, so enlarging leaves no gaps. Each
// reads just four source pixels, so shrinking to well under half size skips some of them.
void Image::drawTransformed(const Image& src, const Affine& m, float opacity) {
    Affine inv = m.inverse();
    // Bounding box of the mapped source.
    Vec corners[4] = {m.apply({0, 0}), m.apply({float(src.m_w), 0}), m.apply({0, float(src.m_h)}),
                      m.apply({float(src.m_w), float(src.m_h)})};
    float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const auto& c : corners) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    int ix0 = std::max(0, int(std::floor(x0))), ix1 = std::min(m_w, int(std::ceil(x1)));
    int iy0 = std::max(0, int(std::floor(y0))), iy1 = std::min(m_h, int(std::ceil(y1)));
    auto fetch = [&](int x, int y) -> Pixel {
        // Outside the source counts as clear, which softens the picture's edges instead of
        // smearing its border pixels outwards.
        if (x < 0 || y < 0 || x >= src.m_w || y >= src.m_h) return {};
        return src.m_p[size_t(y) * src.m_w + x];
    };
    for (int y = iy0; y < iy1; ++y)
        for (int x = ix0; x < ix1; ++x) {
            Vec s = inv.apply({x + 0.5f, y + 0.5f});
            // Converts from pixel centres to indices. With the identity matrix fx equals x, the
            // fractions are 0 and the source is copied unchanged.
            float fx = s.x - 0.5f, fy = s.y - 0.5f;
            int sx = int(std::floor(fx)), sy = int(std::floor(fy));
            float tx = fx - sx, ty = fy - sy;
            Pixel p00 = fetch(sx, sy), p10 = fetch(sx + 1, sy), p01 = fetch(sx, sy + 1),
                  p11 = fetch(sx + 1, sy + 1);
            auto lerp = [&](float a, float b, float c, float d) {
                return (a * (1 - tx) + b * tx) * (1 - ty) + (c * (1 - tx) + d * tx) * ty;
            };
            Pixel s2{lerp(p00.r, p10.r, p01.r, p11.r), lerp(p00.g, p10.g, p01.g, p11.g),
                     lerp(p00.b, p10.b, p01.b, p11.b), lerp(p00.a, p10.a, p01.a, p11.a)};
            if (s2.a <= 0) continue;
            Pixel& d = m_p[size_t(y) * m_w + x];
            float a = s2.a * opacity, k = 1 - a;
            d.r = s2.r * opacity + d.r * k;
            d.g = s2.g * opacity + d.g * k;
            d.b = s2.b * opacity + d.b * k;
            d.a = a + d.a * k;
        }
}

// Treats the blurred mask as a height map lit from the upper left: slopes facing left and up get
// lighter, those facing right and down darker.
void Image::bevel(const Mask& shape, float radius, float strength) {
    Mask h = shape.blurred(radius);
    const float lx = -0.55f, ly = -0.7f, lz = 0.45f;
    for (int y = 0; y < m_h; ++y)
        for (int x = 0; x < m_w; ++x) {
            float s = shape.at(x, y);
            if (s <= 0) continue;
            // A wider blur has a gentler slope, and multiplying by the radius evens that out.
            // Border pixels read one step outside the mask, which Mask::at() has to accept.
            float gx = (h.at(x + 1, y) - h.at(x - 1, y)) * radius;
            float gy = (h.at(x, y + 1) - h.at(x, y - 1)) * radius;
            float nx = -gx, ny = -gy, nz = 1;
            float len = std::sqrt(nx * nx + ny * ny + nz * nz);
            // Subtracting lz makes level ground come out as 0, so the flat middle of the shape
            // keeps its colour.
            float shade = (nx * lx + ny * ly + nz * lz) / len - lz;
            Pixel& d = m_p[size_t(y) * m_w + x];
            float t = std::clamp(shade * strength, -1.f, 1.f) * s;
            // In premultiplied form white is d.a, not 1, so lightening moves towards that. Alpha
            // is unchanged either way.
            if (t > 0) {
                d.r += (d.a - d.r) * t;
                d.g += (d.a - d.g) * t;
                d.b += (d.a - d.b) * t;
            } else {
                d.r *= 1 + t;
                d.g *= 1 + t;
                d.b *= 1 + t;
            }
        }
}

// Scales all four channels together, so a pixel keeps its colour and only becomes more
// transparent.
void Image::clip(const Mask& mask) {
    for (int y = 0; y < m_h; ++y)
        for (int x = 0; x < m_w; ++x) {
            float m = mask.at(x, y);
            Pixel& d = m_p[size_t(y) * m_w + x];
            d.r *= m;
            d.g *= m;
            d.b *= m;
            d.a *= m;
        }
}

Image Image::blurred(float radius) const {
    Image out = *this;
    if (m_w && m_h)
        for (int c = 0; c < 4; ++c)
            blurPlane(reinterpret_cast<float*>(out.m_p.data()) + c, m_w, m_h, 4, radius);
    return out;
}

Mask Image::alpha() const {
    Mask m(m_w, m_h);
    for (int y = 0; y < m_h; ++y)
        for (int x = 0; x < m_w; ++x)
            m.ref(x, y) = m_p[size_t(y) * m_w + x].a;
    return m;
}

// The rectangle may reach past the image, even with a negative x or y; that part stays as a new
// Image starts, so this can also add a margin.
Image Image::cropped(int x, int y, int w, int h) const {
    Image out(w, h);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            int sx = x + i, sy = y + j;
            if (sx >= 0 && sy >= 0 && sx < m_w && sy < m_h) out.m_p[size_t(j) * w + i] = at(sx, sy);
        }
    return out;
}

Image Image::downscaled(int f) const {
    // Averages blocks of f by f pixels. Columns and rows that do not fill a block are dropped: 101
    // pixels at f = 2 give 50.
    Image out(m_w / f, m_h / f);
    float inv = 1.f / float(f * f);
    for (int y = 0; y < out.m_h; ++y)
        for (int x = 0; x < out.m_w; ++x) {
            Pixel s;
            for (int j = 0; j < f; ++j)
                for (int i = 0; i < f; ++i) {
                    const Pixel& p = at(x * f + i, y * f + j);
                    s.r += p.r;
                    s.g += p.g;
                    s.b += p.b;
                    s.a += p.a;
                }
            out.m_p[size_t(y) * out.m_w + x] = {s.r * inv, s.g * inv, s.b * inv, s.a * inv};
        }
    return out;
}

std::vector<uint8_t> Image::rgba8() const {
    std::vector<uint8_t> out(size_t(m_w) * m_h * 4);
    auto q = [](float v) { return uint8_t(std::clamp(int(std::lround(v * 255.f)), 0, 255)); };
    for (size_t i = 0; i < m_p.size(); ++i) {
        const Pixel& p = m_p[i];
        float a = std::clamp(p.a, 0.f, 1.f);
        uint8_t qa = q(a);
        // Alpha that rounds to 0 writes four zero bytes, which also keeps the division below away
        // from zero alpha.
        if (qa == 0) {
            out[i * 4 + 0] = out[i * 4 + 1] = out[i * 4 + 2] = out[i * 4 + 3] = 0;
            continue;
        }
        // Divides the alpha out again: a stored red of 0.25 at alpha 0.5 is 0.5, written as 128.
        out[i * 4 + 0] = q(p.r / p.a);
        out[i * 4 + 1] = q(p.g / p.a);
        out[i * 4 + 2] = q(p.b / p.a);
        out[i * 4 + 3] = qa;
    }
    return out;
}

// ---- 6. Random numbers ---------------------------------------------------------------------------
uint64_t Rng::next() {
    // SplitMix64: the state advances by a fixed step and the mixing works on a copy, so the same
    // starting state always gives the same sequence.
    uint64_t z = (m_s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

float Rng::uniform() {
    // Keeps the top 24 bits, as many as a float holds exactly. The largest result is therefore
    // just below 1, and 1 itself never occurs.
    return float(next() >> 40) / float(1 << 24);
}

}  // namespace assetgen
