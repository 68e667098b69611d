// 2D affine transforms between node spaces (y up).
#pragma once

#include <optional>

#include "engine/base/Types.h"

namespace engine {

// Maps (x, y) to (a*x + c*y + tx, b*x + d*y + ty).
struct Affine {
    float a = 1, b = 0, c = 0, d = 1;
    float tx = 0, ty = 0;

    static Affine translation(Vec2 offset);
    // Clockwise by `degrees`, as screen games count angles; multiples of 90 are exact.
    static Affine rotation(float degrees);
    static Affine scale(float sx, float sy);

    Vec2 apply(Vec2 point) const { return {a * point.x + c * point.y + tx, b * point.x + d * point.y + ty}; }

    // The transform that applies `inner` first, then this one.
    Affine operator*(const Affine& inner) const;

    // Empty for a singular transform: a node scaled to zero has no inside to map back to.
    std::optional<Affine> inverse() const;

    bool operator==(const Affine&) const = default;
};

}  // namespace engine
