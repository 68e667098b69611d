// The blend loop's vector lanes, written once for any register width: each translation unit that
// includes this (BlendCopy.cpp with SSE2, BlendCopyAvx2.cpp built for AVX2) makes its own copy
// (internal linkage), from a type `L` giving the register and its operations. The arithmetic is the
// scalar loop's (BlendCopy.cpp), a channel in each 16-bit lane: the same bytes. Internal to
// engine/render.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "engine/render/BlendCopy.h"

namespace engine {
namespace sdl {

// The tint, a channel in each word; 255 where it changes nothing.
struct Tint {
    uint32_t r, g, b, a;
};

// A stretch of frame pixels taking picture pixels from + (position >> 16), position going by step.
struct Span {
    Uint32* to;
    const Uint32* from;
    uint32_t position;
    uint32_t step;
    int count;
};

// Whether the AVX2 lanes are built (data, not code: BlendCopyAvx2.cpp's code runs only on CPUs
// with AVX2).
extern const bool kWideLanesBuilt;
// The first pixels of `span` blended with AVX2 (a multiple of 8 of them): how many.
int blendWide(Arithmetic arithmetic, bool tinted, const Span& span, const Tint& tint);

namespace {

// Channel lanes of a pixel, lowest first: blue, green, red, alpha.
constexpr uint64_t kAlphaLane = 0xFFFF000000000000ull;
constexpr uint64_t kAlpha255 = 0x00FF000000000000ull;

// x / 255 rounded down in each lane, exact for every 16-bit x.
template <class L>
typename L::V divideLanes255(typename L::V x) {
    return L::shiftRight16(L::mulHigh16(x, L::set16(0x8081)), 7);
}

// Pixels of the picture (tinted when kTinted) over pixels of the frame, a channel in each lane, by
// the stretching blitter's arithmetic.
template <class L, bool kTinted>
typename L::V overScaled(typename L::V picture, typename L::V below, typename L::V tint) {
    using V = typename L::V;
    if constexpr (kTinted) picture = divideLanes255<L>(L::mulLow16(picture, tint));
    const V alpha = L::spreadAlpha(picture);
    // Colour premultiplied, alpha kept: its lanes are multiplied by 255.
    const V factor = L::bitOr(L::andNot(L::set64(kAlphaLane), alpha), L::set64(kAlpha255));
    const V premultiplied = divideLanes255<L>(L::mulLow16(picture, factor));
    const V keep = L::sub16(L::set16(255), alpha);
    return L::add16(divideLanes255<L>(L::mulLow16(below, keep)), premultiplied);
}

// The same by the blitter of plain blends, before its cases for alpha 0 and 255, with each channel
// in the high byte of its lane (c * 256): the high half of the product with alpha is c * alpha / 256.
template <class L>
typename L::V overBlit(typename L::V picture, typename L::V below) {
    using V = typename L::V;
    const V alpha = L::shiftRight16(L::spreadAlpha(picture), 8);
    const V keep = L::bitXor(alpha, L::set16(255));
    const V colour = L::bitOr(picture, L::set64(kAlpha255 << 8));
    return L::add16(L::mulHigh16(colour, alpha), L::mulHigh16(below, keep));
}

// The first pixels of `span`, L::kPixels at a time: how many.
template <class L, Arithmetic kArithmetic, bool kTinted>
int blendLanes(const Span& span, const Tint& tint) {
    using V = typename L::V;
    const V tints = L::set64(static_cast<uint64_t>(tint.a) << 48 | static_cast<uint64_t>(tint.r) << 32 |
                             static_cast<uint64_t>(tint.g) << 16 | tint.b);
    const V zero = L::zero();
    const V alphaMask = L::set32(0xFF000000u);
    const bool unstretched = span.step == 1u << 16;
    uint32_t position = span.position;
    int x = 0;
    for (; x + L::kPixels <= span.count; x += L::kPixels, position += L::kPixels * span.step) {
        const V pixels =
            unstretched ? L::load(span.from + (position >> 16)) : L::gather(span.from, position, span.step);
        const V pictureAlpha = L::bitAnd(pixels, alphaMask);
        const V clear = L::equal32(pictureAlpha, zero);
        // Clear pixels leave the frame as it is, tinted or not; opaque ones untinted replace it.
        if (L::all(clear)) continue;
        Uint32* to = span.to + x;
        const V opaque = L::equal32(pictureAlpha, alphaMask);
        if (!kTinted && L::all(opaque)) {
            L::store(to, pixels);
            continue;
        }
        const V below = L::load(to);
        V blended;
        if constexpr (kArithmetic == Arithmetic::Blit) {
            blended = L::pack16(overBlit<L>(L::unpackLow8(zero, pixels), L::unpackLow8(zero, below)),
                                overBlit<L>(L::unpackHigh8(zero, pixels), L::unpackHigh8(zero, below)));
            if (L::any(L::bitOr(clear, opaque))) {
                blended =
                    L::bitOr(L::bitAnd(opaque, pixels),
                             L::andNot(opaque, L::bitOr(L::bitAnd(clear, below), L::andNot(clear, blended))));
            }
        } else {
            blended = L::pack16(
                overScaled<L, kTinted>(L::unpackLow8(pixels, zero), L::unpackLow8(below, zero), tints),
                overScaled<L, kTinted>(L::unpackHigh8(pixels, zero), L::unpackHigh8(below, zero), tints));
        }
        L::store(to, blended);
    }
    return x;
}

// The three kinds of span the vector lanes take (the scalar loop tells colour from alpha tints).
template <class L>
int blendLanes(Arithmetic arithmetic, bool tinted, const Span& span, const Tint& tint) {
    if (arithmetic == Arithmetic::Blit) return blendLanes<L, Arithmetic::Blit, false>(span, tint);
    if (tinted) return blendLanes<L, Arithmetic::Scaled, true>(span, tint);
    return blendLanes<L, Arithmetic::Scaled, false>(span, tint);
}

}  // namespace
}  // namespace sdl
}  // namespace engine
