/*
 * Builds, combines and inverts 2D transforms. Products apply the right-hand operand first, so a
 * chain of them reads from the outer space inwards.
 */
#include "engine/scene/Affine.h"

#include <cmath>
#include <numbers>

namespace engine {

Affine Affine::translation(Vec2 offset) {
    return {1, 0, 0, 1, offset.x, offset.y};
}

Affine Affine::rotation(float degrees) {
    double sine = 0;
    double cosine = 1;
    const double quarterTurns = degrees / 90.0;
    if (quarterTurns == std::floor(quarterTurns)) {
        // Exact for the right angles that layouts use, where sin(pi/2) would leave 6e-17 behind.
        static constexpr int kSin[] = {0, 1, 0, -1};
        // The double fmod also brings negative turns into 0 to 3: -90 degrees gives -1, then 3, so
        // the sine is -1 and the cosine kSin[0] = 0.
        const int quarter = static_cast<int>(std::fmod(std::fmod(quarterTurns, 4.0) + 4.0, 4.0));
        sine = kSin[quarter];
        cosine = kSin[(quarter + 1) % 4];
    } else {
        const double radians = degrees * std::numbers::pi / 180.0;
        sine = std::sin(radians);
        cosine = std::cos(radians);
    }
    // Clockwise in a y-up space: (1, 0) turns towards (0, -1).
    const auto s = static_cast<float>(sine);
    const auto c = static_cast<float>(cosine);
    return {c, -s, s, c, 0, 0};
}

Affine Affine::scale(float sx, float sy) {
    return {sx, 0, 0, sy, 0, 0};
}

Affine Affine::operator*(const Affine& inner) const {
    return {
        a * inner.a + c * inner.b, b * inner.a + d * inner.b,        a * inner.c + c * inner.d,
        b * inner.c + d * inner.d, a * inner.tx + c * inner.ty + tx, b * inner.tx + d * inner.ty + ty,
    };
}

std::optional<Affine> Affine::inverse() const {
    // The products are taken in double, so that small or large float factors do not underflow or
    // overflow to a false result.
    const double det = static_cast<double>(a) * d - static_cast<double>(b) * c;
    if (det == 0 || !std::isfinite(det)) return std::nullopt;
    const double ia = d / det;
    const double ib = -b / det;
    const double ic = -c / det;
    const double id = a / det;
    // The offset is taken back through the inverted linear part: a scale of 2 with tx 10 gives ia
    // 0.5 and a new tx of -5.
    return Affine{
        static_cast<float>(ia),
        static_cast<float>(ib),
        static_cast<float>(ic),
        static_cast<float>(id),
        static_cast<float>(-(ia * tx + ic * ty)),
        static_cast<float>(-(ib * tx + id * ty)),
    };
}

}  // namespace engine
