// The blend loop's lanes eight pixels wide, for CPUs with AVX2 (chosen at run time). This file alone
// is built for AVX2 (CMakeLists.txt); it uses nothing but its own code and the intrinsics, so that
// no shared inline function is made here with AVX2 instructions.
#include "engine/render/BlendLanes.h"

#if defined(__AVX2__)
#include <immintrin.h>
#endif

namespace engine {
namespace sdl {

#if defined(__AVX2__)
namespace {

// The byte interleaves and the pack work inside each 128-bit half, so pack16 puts back in frame
// order what unpackLow8 and unpackHigh8 split.
struct Avx2 {
    using V = __m256i;
    static constexpr int kPixels = 8;
    static V load(const Uint32* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static void store(Uint32* p, V v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
    // The index is the high half of a 16.16 position: from 0x18000 by 0x8000 the first four pixels
    // read are 1, 2, 2, 3.
    static V gather(const Uint32* from, uint32_t position, uint32_t step) {
        int pixels[kPixels];
        for (int i = 0; i < kPixels; ++i, position += step)
            pixels[i] = static_cast<int>(from[position >> 16]);
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels));
    }
    static V zero() { return _mm256_setzero_si256(); }
    static V set16(int v) { return _mm256_set1_epi16(static_cast<short>(v)); }
    static V set32(uint32_t v) { return _mm256_set1_epi32(static_cast<int>(v)); }
    static V set64(uint64_t v) { return _mm256_set1_epi64x(static_cast<long long>(v)); }
    static V unpackLow8(V a, V b) { return _mm256_unpacklo_epi8(a, b); }
    static V unpackHigh8(V a, V b) { return _mm256_unpackhi_epi8(a, b); }
    static V pack16(V a, V b) { return _mm256_packus_epi16(a, b); }
    static V mulLow16(V a, V b) { return _mm256_mullo_epi16(a, b); }
    // The product must be unsigned, as a channel times alpha reaches 65025, which a signed lane
    // would take as negative.
    static V mulHigh16(V a, V b) { return _mm256_mulhi_epu16(a, b); }
    static V add16(V a, V b) { return _mm256_add_epi16(a, b); }
    static V sub16(V a, V b) { return _mm256_sub_epi16(a, b); }
    static V shiftRight16(V a, int n) { return _mm256_srli_epi16(a, n); }
    static V bitAnd(V a, V b) { return _mm256_and_si256(a, b); }
    static V bitOr(V a, V b) { return _mm256_or_si256(a, b); }
    static V bitXor(V a, V b) { return _mm256_xor_si256(a, b); }
    // The first operand is the inverted one: ~a & b.
    static V andNot(V a, V b) { return _mm256_andnot_si256(a, b); }
    static V equal32(V a, V b) { return _mm256_cmpeq_epi32(a, b); }
    // Copies word 3 of each pixel, its alpha, over that pixel's four words; one shuffle does the
    // lower pixel of each 128-bit half, the other the upper.
    static V spreadAlpha(V a) {
        return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(a, _MM_SHUFFLE(3, 3, 3, 3)),
                                      _MM_SHUFFLE(3, 3, 3, 3));
    }
    // The mask has a bit for each of the 32 bytes, so -1 means that every byte is set.
    static bool all(V mask) { return _mm256_movemask_epi8(mask) == -1; }
    static bool any(V mask) { return _mm256_movemask_epi8(mask) != 0; }
};

}  // namespace

extern const bool kWideLanesBuilt = true;

// Whole groups of eight only: a span of 21 pixels returns 16 and leaves the last 5 untouched.
int blendWide(Arithmetic arithmetic, bool tinted, const Span& span, const Tint& tint) {
    return blendLanes<Avx2>(arithmetic, tinted, span, tint);
}
#else
extern const bool kWideLanesBuilt = false;

// Zero reports no pixel as blended, so the whole span is still to do.
int blendWide(Arithmetic, bool, const Span&, const Tint&) {
    return 0;
}
#endif

}  // namespace sdl
}  // namespace engine
