// Contents
//   1. Where the copy lands: SDL's placement of a stretched copy, clipped
//   2. The blend: SDL's arithmetic, two channels at a time or in vector lanes; opaque runs copied
//   3. The copy
#include "engine/render/BlendCopy.h"
#include "engine/render/BlendLanes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {
namespace sdl {
namespace {

// ---- 1. Where the copy lands -------------------------------------------------------------------
// SDL 2.26's software renderer (SW_RunCommandQueue, SDL_PrivateUpperBlitScaled, the nearest-pixel
// blitters), followed step by step so that every picture lands on the same pixels as with SDL.

int roundHalfAway(double value) {
    return static_cast<int>(std::round(value));
}

// The pixels of `target` take their colour from `source`, stepped in 16.16 fixed point from pixel
// centres; only those in `area` (inside `target`) are written.
struct Stretch {
    SDL_Rect source;
    SDL_Rect target;
    SDL_Rect area;
};

// A stretched copy that stays inside the frame is clipped before stepping: the target is cut to the
// clip, the source in proportion, both rounded to whole pixels (so the clipped part may sample a
// little differently from the whole, as SDL's does).
Stretch clippedStretch(const SDL_Rect& from, const SDL_Rect& to, const SDL_Rect& clip, int pictureWidth,
                       int pictureHeight) {
    const double scaleX = static_cast<double>(to.w) / from.w;
    const double scaleY = static_cast<double>(to.h) / from.h;
    double srcX0 = from.x, srcY0 = from.y, srcX1 = from.x + from.w, srcY1 = from.y + from.h;
    double dstX0 = to.x - clip.x, dstY0 = to.y - clip.y;
    double dstX1 = dstX0 + to.w, dstY1 = dstY0 + to.h;
    if (dstX0 < 0) {
        srcX0 -= dstX0 / scaleX;
        dstX0 = 0;
    }
    if (dstX1 > clip.w) {
        srcX1 -= (dstX1 - clip.w) / scaleX;
        dstX1 = clip.w;
    }
    if (dstY0 < 0) {
        srcY0 -= dstY0 / scaleY;
        dstY0 = 0;
    }
    if (dstY1 > clip.h) {
        srcY1 -= (dstY1 - clip.h) / scaleY;
        dstY1 = clip.h;
    }
    dstX0 += clip.x;
    dstX1 += clip.x;
    dstY0 += clip.y;
    dstY1 += clip.y;
    const SDL_Rect source = intersect({0, 0, pictureWidth, pictureHeight},
                                      {roundHalfAway(srcX0), roundHalfAway(srcY0),
                                       roundHalfAway(srcX1 - srcX0), roundHalfAway(srcY1 - srcY0)});
    const SDL_Rect target = intersect(clip, {roundHalfAway(dstX0), roundHalfAway(dstY0),
                                             roundHalfAway(dstX1 - dstX0), roundHalfAway(dstY1 - dstY0)});
    return {source, target, target};
}

Stretch placement(int frameWidth, int frameHeight, const SDL_Rect& clip, int pictureWidth, int pictureHeight,
                  const SDL_Rect& from, const SDL_Rect& to) {
    // Unstretched: a plain blit, cut by the clip pixel for pixel.
    if (from.w == to.w && from.h == to.h) return {from, to, intersect(to, clip)};
    // Reaching out of the frame: SDL stretches the whole picture first, then blits it clipped.
    if (to.x < 0 || to.y < 0 || to.x + to.w > frameWidth || to.y + to.h > frameHeight)
        return {from, to, intersect(to, clip)};
    return clippedStretch(from, to, clip, pictureWidth, pictureHeight);
}

Stretch placement(const SDL_Surface& frame, const SDL_Rect& clip, const SDL_Surface& picture,
                  const SDL_Rect& from, const SDL_Rect& to) {
    return placement(frame.w, frame.h, clip, picture.w, picture.h, from, to);
}

// ---- 2. The blend --------------------------------------------------------------------------------
// SDL's two blitters' arithmetic, so that the frame is the one SDL makes.
//
// Scaled (its stretching blitter, which also tints): tint (c = c * m / 255), premultiply
// (c = c * a / 255), then over the frame (d = d * (255 - a) / 255 + c, alpha likewise), every
// division by 255 rounded down. For a = 0 this leaves the frame pixel as it is and for a = 255 it
// gives the picture's, so one formula serves every pixel.
//
// Blit (its blitter of pictures unstretched and untinted): d = c * a / 256 + d * (255 - a) / 256,
// each quotient rounded down, the picture's alpha taken as colour 255 for the frame's alpha; a = 0
// leaves the frame pixel and a = 255 copies the picture's, unlike the formula.
//
// One pixel at a time a word holds two channels 16 bits apart (0x00RR00BB or 0x00AA00GG), worked
// on whole: no lane overflows, as x * y <= 255 * 255. In vector lanes (BlendLanes.h) four or eight
// pixels go at once, a channel in each 16-bit lane.

constexpr uint32_t kPairMask = 0x00FF00FF;

// x / 255 rounded down, exact for x up to 255 * 255 + 255.
uint32_t divide255(uint32_t x) {
    x += 1;
    return (x + (x >> 8)) >> 8;
}

// The same for both channels of a pair.
uint32_t dividePair255(uint32_t pair) {
    pair += 0x00010001;
    return ((pair + ((pair >> 8) & kPairMask)) >> 8) & kPairMask;
}

const Uint32* constRow(const SDL_Surface& surface, int y) {
    return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface.pixels) +
                                           static_cast<ptrdiff_t>(y) * surface.pitch);
}

Uint32* row(SDL_Surface& surface, int y) {
    return reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface.pixels) +
                                     static_cast<ptrdiff_t>(y) * surface.pitch);
}

// Tinting colour and alpha are separate steps of SDL's; each is skipped when it would change
// nothing.
template <bool kTintColour, bool kTintAlpha>
void blendScaled(Uint32& to, uint32_t pixel, const Tint& tint) {
    uint32_t alpha = pixel >> 24;
    if constexpr (kTintAlpha) alpha = divide255(alpha * tint.a);
    if (alpha == 0) return;
    uint32_t redBlue = pixel & kPairMask;
    uint32_t green = (pixel >> 8) & 0xFF;
    if constexpr (kTintColour) {
        redBlue = (divide255((redBlue >> 16) * tint.r) << 16) | divide255((redBlue & 0xFF) * tint.b);
        green = divide255(green * tint.g);
    }
    if (alpha == 255) {
        to = 0xFF000000u | redBlue | (green << 8);
        return;
    }
    redBlue = dividePair255(redBlue * alpha);
    green = divide255(green * alpha);
    const uint32_t keep = 255 - alpha;
    const uint32_t below = to;
    const uint32_t newRedBlue = dividePair255((below & kPairMask) * keep) + redBlue;
    const uint32_t newAlphaGreen = dividePair255(((below >> 8) & kPairMask) * keep) + ((alpha << 16) | green);
    to = (newAlphaGreen << 8) | newRedBlue;
}

void blendBlit(Uint32& to, uint32_t pixel) {
    const uint32_t alpha = pixel >> 24;
    if (alpha == 0) return;
    if (alpha == 255) {
        to = pixel;
        return;
    }
    const uint32_t keep = 255 - alpha;
    const uint32_t below = to;
    const uint32_t redBlue =
        (((pixel & kPairMask) * alpha >> 8) & kPairMask) + (((below & kPairMask) * keep >> 8) & kPairMask);
    const uint32_t alphaGreen = ((((pixel >> 8) & 0xFF) | 0x00FF0000u) * alpha >> 8 & kPairMask) +
                                (((below >> 8) & kPairMask) * keep >> 8 & kPairMask);
    to = (alphaGreen << 8) | redBlue;
}

template <Arithmetic kArithmetic, bool kTintColour, bool kTintAlpha>
void blendScalar(const Span& span, const Tint& tint) {
    uint32_t position = span.position;
    for (int x = 0; x < span.count; ++x, position += span.step) {
        if constexpr (kArithmetic == Arithmetic::Blit) {
            blendBlit(span.to[x], span.from[position >> 16]);
        } else {
            blendScaled<kTintColour, kTintAlpha>(span.to[x], span.from[position >> 16], tint);
        }
    }
}

#if defined(__SSE2__)
struct Sse2 {
    using V = __m128i;
    static constexpr int kPixels = 4;
    static V load(const Uint32* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static void store(Uint32* p, V v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
    static V gather(const Uint32* from, uint32_t position, uint32_t step) {
        return _mm_setr_epi32(static_cast<int>(from[position >> 16]),
                              static_cast<int>(from[(position + step) >> 16]),
                              static_cast<int>(from[(position + 2 * step) >> 16]),
                              static_cast<int>(from[(position + 3 * step) >> 16]));
    }
    static V zero() { return _mm_setzero_si128(); }
    static V set16(int v) { return _mm_set1_epi16(static_cast<short>(v)); }
    static V set32(uint32_t v) { return _mm_set1_epi32(static_cast<int>(v)); }
    static V set64(uint64_t v) { return _mm_set1_epi64x(static_cast<long long>(v)); }
    static V unpackLow8(V a, V b) { return _mm_unpacklo_epi8(a, b); }
    static V unpackHigh8(V a, V b) { return _mm_unpackhi_epi8(a, b); }
    static V pack16(V a, V b) { return _mm_packus_epi16(a, b); }
    static V mulLow16(V a, V b) { return _mm_mullo_epi16(a, b); }
    static V mulHigh16(V a, V b) { return _mm_mulhi_epu16(a, b); }
    static V add16(V a, V b) { return _mm_add_epi16(a, b); }
    static V sub16(V a, V b) { return _mm_sub_epi16(a, b); }
    static V shiftRight16(V a, int n) { return _mm_srli_epi16(a, n); }
    static V bitAnd(V a, V b) { return _mm_and_si128(a, b); }
    static V bitOr(V a, V b) { return _mm_or_si128(a, b); }
    static V bitXor(V a, V b) { return _mm_xor_si128(a, b); }
    static V andNot(V a, V b) { return _mm_andnot_si128(a, b); }
    static V equal32(V a, V b) { return _mm_cmpeq_epi32(a, b); }
    static V spreadAlpha(V a) {
        return _mm_shufflehi_epi16(_mm_shufflelo_epi16(a, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    }
    static bool all(V mask) { return _mm_movemask_epi8(mask) == 0xFFFF; }
    static bool any(V mask) { return _mm_movemask_epi8(mask) != 0; }
};
#endif

// Whether this CPU runs the AVX2 lanes, where they are built.
bool wideLanes() {
#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
    static const bool has = kWideLanesBuilt && __builtin_cpu_supports("avx2");
    return has;
#else
    return false;
#endif
}

// A span: as many pixels as can go through the widest lanes asked for, the rest through narrower
// ones (short spans skip the calls).
template <Arithmetic kArithmetic, bool kTintColour, bool kTintAlpha>
void blendSpan(Span span, const Tint& tint, Lanes lanes) {
    constexpr bool kTinted = kTintColour || kTintAlpha;
    int done = 0;
    if (lanes == Lanes::Widest && span.count >= 8 && wideLanes())
        done = blendWide(kArithmetic, kTinted, span, tint);
#if defined(__SSE2__)
    if (lanes != Lanes::One && span.count - done >= 4) {
        span = {span.to + done, span.from, span.position + static_cast<uint32_t>(done) * span.step, span.step,
                span.count - done};
        done = blendLanes<Sse2, kArithmetic, kTinted>(span, tint);
    }
#endif
    blendScalar<kArithmetic, kTintColour, kTintAlpha>(
        {span.to + done, span.from, span.position + static_cast<uint32_t>(done) * span.step, span.step,
         span.count - done},
        tint);
}

// The loop is made once for each arithmetic and tint case.
template <Arithmetic kArithmetic, bool kTintColour, bool kTintAlpha>
void blendRows(SDL_Surface& frame, const Picture& picture, const Stretch& s, Color4B colour, Lanes lanes) {
    const uint32_t stepX = (static_cast<uint32_t>(s.source.w) << 16) / static_cast<uint32_t>(s.target.w);
    const uint32_t stepY = (static_cast<uint32_t>(s.source.h) << 16) / static_cast<uint32_t>(s.target.h);
    const uint32_t startX = stepX / 2 + static_cast<uint32_t>(s.area.x - s.target.x) * stepX;
    uint32_t positionY = stepY / 2 + static_cast<uint32_t>(s.area.y - s.target.y) * stepY;
    const Tint tint{colour.r, colour.g, colour.b, colour.a};
    const size_t runsPerRow = (static_cast<size_t>(picture.pixels.w) + kRun - 1) / kRun;
    const bool unstretched = stepX == 1u << 16;
    for (int y = s.area.y; y < s.area.y + s.area.h; ++y, positionY += stepY) {
        const int sourceY = s.source.y + static_cast<int>(positionY >> 16);
        const Uint32* from = constRow(picture.pixels, sourceY) + s.source.x;
        const uint8_t* runs =
            picture.runs.empty() ? nullptr : picture.runs.data() + static_cast<size_t>(sourceY) * runsPerRow;
        Uint32* to = row(frame, y) + s.area.x;
        uint32_t positionX = startX;
        int x = 0;
        while (x < s.area.w) {
            // The frame pixels up to the end of the picture's run under this one.
            int count = s.area.w - x;
            if (runs) {
                // This run and those of the same kind after it: one step for all of them.
                int run = (s.source.x + static_cast<int>(positionX >> 16)) / kRun;
                const uint8_t kind = runs[run];
                while (run + 1 < static_cast<int>(runsPerRow) && runs[run + 1] == kind)
                    ++run;
                const int runEnd = (run + 1) * kRun - s.source.x;
                count =
                    std::min(count, unstretched ? runEnd - static_cast<int>(positionX >> 16)
                                                : static_cast<int>(((static_cast<uint32_t>(runEnd) << 16) -
                                                                    positionX + stepX - 1) /
                                                                   stepX));
                if (kind == kClearRun) {
                    x += count;
                    positionX += static_cast<uint32_t>(count) * stepX;
                    continue;
                }
                if (!kTintColour && !kTintAlpha && kind == kOpaqueRun) {
                    // Opaque and untinted: the picture's pixels are the frame's.
                    if (unstretched) {
                        std::memcpy(to + x, from + (positionX >> 16),
                                    static_cast<size_t>(count) * sizeof(Uint32));
                        x += count;
                        positionX += static_cast<uint32_t>(count) * stepX;
                    } else {
                        for (const int end = x + count; x < end; ++x, positionX += stepX)
                            to[x] = from[positionX >> 16];
                    }
                    continue;
                }
            }
            blendSpan<kArithmetic, kTintColour, kTintAlpha>({to + x, from, positionX, stepX, count}, tint,
                                                            lanes);
            x += count;
            positionX += static_cast<uint32_t>(count) * stepX;
        }
    }
}

}  // namespace

// ---- 3. The copy ---------------------------------------------------------------------------------

Runs findRuns(const SDL_Surface& picture) {
    const int runsPerRow = (picture.w + kRun - 1) / kRun;
    Runs runs;
    runs.kinds.resize(static_cast<size_t>(runsPerRow) * static_cast<size_t>(picture.h));
    for (int y = 0; y < picture.h; ++y) {
        const Uint32* pixels = constRow(picture, y);
        for (int run = 0; run < runsPerRow; ++run) {
            Uint32 any = 0, all = 0xFFFFFFFFu;
            for (int x = run * kRun; x < std::min(picture.w, (run + 1) * kRun); ++x) {
                any |= pixels[x];
                all &= pixels[x];
            }
            const RunKind kind = (any >> 24) == 0 ? kClearRun : (all >> 24) == 0xFF ? kOpaqueRun : kMixedRun;
            runs.kinds[static_cast<size_t>(y) * runsPerRow + run] = kind;
            runs.opaque += kind == kOpaqueRun;
        }
    }
    return runs;
}

void blendCopy(SDL_Surface& frame, const SDL_Rect& clip, const Picture& picture, const SDL_Rect& from,
               const SDL_Rect& to, Color4B tint, Arithmetic arithmetic, Lanes lanes) {
    blendCopy(frame, clip, clip, picture, from, to, tint, arithmetic, lanes);
}

void blendCopy(SDL_Surface& frame, const SDL_Rect& clip, const SDL_Rect& area, const Picture& picture,
               const SDL_Rect& from, const SDL_Rect& to, Color4B tint, Arithmetic arithmetic, Lanes lanes) {
    if (from.w <= 0 || from.h <= 0 || to.w <= 0 || to.h <= 0) return;
    Stretch s = placement(frame, clip, picture.pixels, from, to);
    s.area = intersect(s.area, area);
    if (s.area.w <= 0 || s.area.h <= 0 || s.source.w <= 0 || s.source.h <= 0) return;
    const bool tintColour = tint.r != 255 || tint.g != 255 || tint.b != 255;
    const bool tintAlpha = tint.a != 255;
    if (arithmetic == Arithmetic::Blit && !tintColour && !tintAlpha && s.source.w == s.target.w &&
        s.source.h == s.target.h) {
        blendRows<Arithmetic::Blit, false, false>(frame, picture, s, tint, lanes);
    } else if (tintColour && tintAlpha) {
        blendRows<Arithmetic::Scaled, true, true>(frame, picture, s, tint, lanes);
    } else if (tintColour) {
        blendRows<Arithmetic::Scaled, true, false>(frame, picture, s, tint, lanes);
    } else if (tintAlpha) {
        blendRows<Arithmetic::Scaled, false, true>(frame, picture, s, tint, lanes);
    } else {
        blendRows<Arithmetic::Scaled, false, false>(frame, picture, s, tint, lanes);
    }
}

void plainCopy(SDL_Surface& frame, const SDL_Rect& area, const SDL_Surface& picture, const SDL_Rect& from,
               const SDL_Rect& to) {
    const SDL_Rect cut = intersect(to, area);
    for (int y = cut.y; y < cut.y + cut.h; ++y) {
        std::memcpy(row(frame, y) + cut.x, constRow(picture, from.y + y - to.y) + from.x + cut.x - to.x,
                    static_cast<size_t>(cut.w) * sizeof(Uint32));
    }
}

bool vectorBlendLoop(Lanes lanes) {
#if defined(__SSE2__)
    if (lanes == Lanes::Four) return true;
#endif
    return lanes == Lanes::Widest && wideLanes();
}

Sampling samplingOf(int frameWidth, int frameHeight, const SDL_Rect& clip, int pictureWidth,
                    int pictureHeight, const SDL_Rect& from, const SDL_Rect& to) {
    const Stretch s = placement(frameWidth, frameHeight, clip, pictureWidth, pictureHeight, from, to);
    // Frame pixel i of the target takes the picture pixel source + (step / 2 + i * step) >> 16. A
    // sampler at pixel centres, u = u0 + (i + 0.5) * du, takes the same pixels for du = step / 65536
    // and u0 = source + (step / 2 rounded down - step / 2) / 65536, plus a quarter of the fixed
    // point's unit so that a position on a pixel's edge falls into the same pixel.
    auto axis = [](int source, int sourceLength, int targetLength, float& start, float& length) {
        const uint32_t step =
            (static_cast<uint32_t>(sourceLength) << 16) / static_cast<uint32_t>(targetLength);
        start = static_cast<float>(source + (static_cast<double>(step / 2) - step / 2.0 + 0.25) / 65536.0);
        length = static_cast<float>(static_cast<double>(step) * targetLength / 65536.0);
    };
    Sampling out;
    out.target = s.target;
    if (s.target.w <= 0 || s.target.h <= 0 || s.source.w <= 0 || s.source.h <= 0) return out;
    axis(s.source.x, s.source.w, s.target.w, out.u0, out.width);
    axis(s.source.y, s.source.h, s.target.h, out.v0, out.height);
    return out;
}

}  // namespace sdl
}  // namespace engine
