// AVX2 kernels: the SSE2 algorithm on eight pixels per step. Compiled for AVX2 function by
// function (not the whole file), so nothing shared with baseline code carries AVX2 code.
#include "graphics/blend.h"
#include "graphics/span.h"

#include <cstring>
#include <immintrin.h>

// Functions that use _mm256 intrinsics need this attribute: GCC and Clang refuse to inline such an
// intrinsic into a function whose target lacks AVX2.
#define TOVRAK_AVX2 __attribute__((target("avx2")))

namespace tovrak::span {
namespace {

constexpr size_t kLanes = 8;

// A run can start at any pixel, so loads and stores use the unaligned forms; the aligned ones
// fault on an address that is not a multiple of 32.
TOVRAK_AVX2 inline __m256i load(const RGBA *p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
}
TOVRAK_AVX2 inline void store(RGBA *p, __m256i v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(p), v);
}

// Copying the bytes keeps the colour in the same memory order that load() reads, so each 32-bit
// lane lines up with a destination pixel.
TOVRAK_AVX2 inline __m256i splat(RGBA c) {
    uint32_t v;
    std::memcpy(&v, &c, 4);
    return _mm256_set1_epi32(static_cast<int>(v));
}

// Keeps the low 16 bits as a pattern: 255 * 256 = 65280 becomes the short -256, which the unsigned
// lane arithmetic still treats as 65280.
inline short lane(unsigned v) {
    return static_cast<short>(static_cast<uint16_t>(v));
}

// One word per channel in the byte order of a pixel, repeated for the four pixels that a widened
// register holds.
TOVRAK_AVX2 inline __m256i lanes16(unsigned r, unsigned g, unsigned b, unsigned a) {
    return _mm256_setr_epi16(lane(r), lane(g), lane(b), lane(a), lane(r), lane(g), lane(b), lane(a),
                             lane(r), lane(g), lane(b), lane(a), lane(r), lane(g), lane(b),
                             lane(a));
}

inline RGBA noAlpha(RGBA c) {
    return RGBA{c.red, c.green, c.blue, 0};
}

// Unpack and pack both work within 128-bit halves, so the pixel order survives the round trip.
TOVRAK_AVX2 inline __m256i mulAddShift(__m256i x, __m256i mul, __m256i add) {
    const __m256i zero = _mm256_setzero_si256();
    // Interleaving with zero widens bytes to words. lo receives pixels 0, 1, 4 and 5, hi receives
    // 2, 3, 6 and 7.
    __m256i lo = _mm256_unpacklo_epi8(x, zero), hi = _mm256_unpackhi_epi8(x, zero);
    // mullo keeps only the low 16 bits, so callers must choose mul and add such that x * mul + add
    // stays within 65535. The shifted words are then at most 255 and the pack does not clamp.
    lo = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(lo, mul), add), 8);
    hi = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(hi, mul), add), 8);
    return _mm256_packus_epi16(lo, hi);
}

struct FillReplace {
    using Scalar = blend::Replace;
    __m256i c;
    TOVRAK_AVX2 explicit FillReplace(RGBA s) : c(splat(s)) {}
    TOVRAK_AVX2 __m256i operator()(__m256i) const { return c; }
};

struct FillAlpha {
    using Scalar = blend::Alpha;
    __m256i mul, add;
    TOVRAK_AVX2 explicit FillAlpha(RGBA s) {
        // The weights sum to 257, so the largest sum is 255 * 257 = 65535. Source 200 at alpha 127
        // over 100 gives (200 * 128 + 100 * 129) >> 8 = 150. Alpha 255 yields exactly the source,
        // alpha 0 exactly the destination.
        const unsigned ws = s.alpha + 1u, wd = 256u - s.alpha;
        // The alpha lane computes (d * 256 + 0) >> 8 = d, so the destination keeps its alpha.
        mul = lanes16(wd, wd, wd, 256);
        add = lanes16(s.red * ws, s.green * ws, s.blue * ws, 0);
    }
    TOVRAK_AVX2 __m256i operator()(__m256i d) const { return mulAddShift(d, mul, add); }
};

struct FillAdd {
    using Scalar = blend::Add;
    __m256i c;
    // With zero in the alpha byte the saturating add leaves destination alpha alone, while colours
    // stop at 255: 200 + 100 gives 255.
    TOVRAK_AVX2 explicit FillAdd(RGBA s) : c(splat(noAlpha(s))) {}
    TOVRAK_AVX2 __m256i operator()(__m256i d) const { return _mm256_adds_epu8(d, c); }
};

struct FillSubtract {
    using Scalar = blend::Subtract;
    __m256i c;
    // Zero alpha again protects the destination's alpha; colours stop at 0 instead of wrapping.
    TOVRAK_AVX2 explicit FillSubtract(RGBA s) : c(splat(noAlpha(s))) {}
    TOVRAK_AVX2 __m256i operator()(__m256i d) const { return _mm256_subs_epu8(d, c); }
};

struct FillMultiply {
    using Scalar = blend::Multiply;
    __m256i mul, add;
    // Using s + 1 makes 255 the identity, since d * 256 >> 8 = d, and 0 gives black. For d = 200
    // and s = 127 the result is 200 * 128 >> 8 = 100.
    TOVRAK_AVX2 explicit FillMultiply(RGBA s)
        : mul(lanes16(s.red + 1u, s.green + 1u, s.blue + 1u, 256)), add(_mm256_setzero_si256()) {}
    TOVRAK_AVX2 __m256i operator()(__m256i d) const { return mulAddShift(d, mul, add); }
};

template <typename Op> TOVRAK_AVX2 void fillRun(RGBA *dst, size_t n, RGBA colour) {
    const Op op(colour);
    size_t i = 0;
    // Written as i + kLanes <= n because n - kLanes would wrap around for runs shorter than eight
    // pixels.
    for (; i + kLanes <= n; i += kLanes)
        store(dst + i, op(load(dst + i)));
    // The last n % 8 pixels go one by one, as a full load or store would reach past the run: 19
    // pixels take two steps and three scalar calls. Scalar must therefore use the same formula as
    // Op, or run ends would show.
    for (; i < n; ++i)
        Op::Scalar::apply(dst[i], colour);
}

struct CopyReplace {
    using Scalar = blend::Replace;
    TOVRAK_AVX2 static __m256i apply(__m256i, __m256i s) { return s; }
};

// s(a + 1) + d(256 - a) = 256d + a(s - d) + s: one multiply per half instead of two. The sum
// lies in 0..65535, so 16-bit wrap-around in between does not matter. With a = 0 in the alpha
// lane that lane gives (256d + s) >> 8 = d, since s < 256.
struct CopyAlpha {
    using Scalar = blend::Alpha;
    TOVRAK_AVX2 static __m256i half(__m256i d, __m256i s, __m256i a) {
        // For d = 200, s = 10, a = 128 the product is -24320 and t wraps to 41226; adding 51200
        // wraps again to 26890, and >> 8 gives 105, the same as (10 * 129 + 200 * 128) >> 8.
        const __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(a, _mm256_sub_epi16(s, d)), s);
        return _mm256_srli_epi16(_mm256_add_epi16(_mm256_slli_epi16(d, 8), t), 8);
    }
    TOVRAK_AVX2 static __m256i apply(__m256i d, __m256i s) {
        // Each pixel's alpha byte spread to its three colour words, zero in its alpha word.
        const __m256i loMask =
            _mm256_setr_epi8(3, -1, 3, -1, 3, -1, -1, -1, 7, -1, 7, -1, 7, -1, -1, -1, 3, -1, 3, -1,
                             3, -1, -1, -1, 7, -1, 7, -1, 7, -1, -1, -1);
        const __m256i hiMask =
            _mm256_setr_epi8(11, -1, 11, -1, 11, -1, -1, -1, 15, -1, 15, -1, 15, -1, -1, -1, 11, -1,
                             11, -1, 11, -1, -1, -1, 15, -1, 15, -1, 15, -1, -1, -1);
        const __m256i zero = _mm256_setzero_si256();
        // The byte shuffle works inside each 128-bit half, which is why the masks repeat their
        // indexes, and a -1 index writes zero. The alpha words thus match the pixels that the
        // unpack puts in the same half.
        const __m256i lo = half(_mm256_unpacklo_epi8(d, zero), _mm256_unpacklo_epi8(s, zero),
                                _mm256_shuffle_epi8(s, loMask));
        const __m256i hi = half(_mm256_unpackhi_epi8(d, zero), _mm256_unpackhi_epi8(s, zero),
                                _mm256_shuffle_epi8(s, hiMask));
        return _mm256_packus_epi16(lo, hi);
    }
};

struct CopyAdd {
    using Scalar = blend::Add;
    // The mask clears the source's alpha byte, so only colours are added.
    TOVRAK_AVX2 static __m256i apply(__m256i d, __m256i s) {
        return _mm256_adds_epu8(d, _mm256_and_si256(s, _mm256_set1_epi32(0x00FFFFFF)));
    }
};

struct CopySubtract {
    using Scalar = blend::Subtract;
    TOVRAK_AVX2 static __m256i apply(__m256i d, __m256i s) {
        return _mm256_subs_epu8(d, _mm256_and_si256(s, _mm256_set1_epi32(0x00FFFFFF)));
    }
};

struct CopyMultiply {
    using Scalar = blend::Multiply;
    TOVRAK_AVX2 static __m256i half(__m256i d, __m256i s) {
        // The multiplier becomes s + 1 in the colour words and 256 in the alpha word, which
        // returns destination alpha unchanged.
        const __m256i m = _mm256_add_epi16(_mm256_and_si256(s, lanes16(0xFFFF, 0xFFFF, 0xFFFF, 0)),
                                           lanes16(1, 1, 1, 256));
        return _mm256_srli_epi16(_mm256_mullo_epi16(d, m), 8);
    }
    TOVRAK_AVX2 static __m256i apply(__m256i d, __m256i s) {
        const __m256i zero = _mm256_setzero_si256();
        const __m256i lo = half(_mm256_unpacklo_epi8(d, zero), _mm256_unpacklo_epi8(s, zero));
        const __m256i hi = half(_mm256_unpackhi_epi8(d, zero), _mm256_unpackhi_epi8(s, zero));
        return _mm256_packus_epi16(lo, hi);
    }
};

template <typename Op> TOVRAK_AVX2 void copyRun(RGBA *dst, const RGBA *src, size_t n) {
    size_t i = 0;
    for (; i + kLanes <= n; i += kLanes)
        store(dst + i, Op::apply(load(dst + i), load(src + i)));
    for (; i < n; ++i)
        Op::Scalar::apply(dst[i], src[i]);
}

} // namespace

// Gives null on a CPU without AVX2, so callers must test the result. This function carries no AVX2
// attribute itself and can run on such a CPU.
const Kernels *avx2Kernels() {
    static const Kernels k{"avx2",
                           {TOVRAK_BLEND_MODES(TOVRAK_SPAN_FILL)},
                           {TOVRAK_BLEND_MODES(TOVRAK_SPAN_COPY)},
                           kLanes};
    static const bool supported = __builtin_cpu_supports("avx2");
    return supported ? &k : nullptr;
}

} // namespace tovrak::span
