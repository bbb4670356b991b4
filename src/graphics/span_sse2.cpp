// SSE2 kernels (every x86-64 CPU has SSE2): four pixels per step in 16-bit lanes. The alpha
// formula never exceeds 255 * 257 = 65535 before the shift, so 16 bits are exact.
#include "graphics/blend.h"
#include "graphics/span.h"

#include <cstring>
#include <emmintrin.h>

namespace tovrak::span {
namespace {

constexpr size_t kLanes = 4;

inline __m128i load(const RGBA *p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
}
inline void store(RGBA *p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i *>(p), v);
}

inline __m128i splat(RGBA c) {
    uint32_t v;
    std::memcpy(&v, &c, 4);
    return _mm_set1_epi32(static_cast<int>(v));
}

inline short lane(unsigned v) {
    return static_cast<short>(static_cast<uint16_t>(v));
}

// Four 16-bit lanes per pixel, repeated for the two pixels of a half register.
inline __m128i lanes16(unsigned r, unsigned g, unsigned b, unsigned a) {
    return _mm_setr_epi16(lane(r), lane(g), lane(b), lane(a), lane(r), lane(g), lane(b), lane(a));
}

inline RGBA noAlpha(RGBA c) {
    return RGBA{c.red, c.green, c.blue, 0};
}

// (x * mul + add) >> 8 on all 16 bytes, widening to 16 bits and back.
inline __m128i mulAddShift(__m128i x, __m128i mul, __m128i add) {
    const __m128i zero = _mm_setzero_si128();
    __m128i lo = _mm_unpacklo_epi8(x, zero), hi = _mm_unpackhi_epi8(x, zero);
    lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(lo, mul), add), 8);
    hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(hi, mul), add), 8);
    return _mm_packus_epi16(lo, hi);
}

// Constant-colour operators, prepared once per run.
struct FillReplace {
    using Scalar = blend::Replace;
    __m128i c;
    explicit FillReplace(RGBA s) : c(splat(s)) {}
    __m128i operator()(__m128i) const { return c; }
};

struct FillAlpha {
    using Scalar = blend::Alpha;
    __m128i mul, add;
    explicit FillAlpha(RGBA s) {
        const unsigned ws = s.alpha + 1u, wd = 256u - s.alpha;
        mul = lanes16(wd, wd, wd, 256);
        add = lanes16(s.red * ws, s.green * ws, s.blue * ws, 0);
    }
    __m128i operator()(__m128i d) const { return mulAddShift(d, mul, add); }
};

struct FillAdd {
    using Scalar = blend::Add;
    __m128i c;
    explicit FillAdd(RGBA s) : c(splat(noAlpha(s))) {}
    __m128i operator()(__m128i d) const { return _mm_adds_epu8(d, c); }
};

struct FillSubtract {
    using Scalar = blend::Subtract;
    __m128i c;
    explicit FillSubtract(RGBA s) : c(splat(noAlpha(s))) {}
    __m128i operator()(__m128i d) const { return _mm_subs_epu8(d, c); }
};

struct FillMultiply {
    using Scalar = blend::Multiply;
    __m128i mul, add;
    explicit FillMultiply(RGBA s)
        : mul(lanes16(s.red + 1u, s.green + 1u, s.blue + 1u, 256)), add(_mm_setzero_si128()) {}
    __m128i operator()(__m128i d) const { return mulAddShift(d, mul, add); }
};

template <typename Op> void fillRun(RGBA *dst, size_t n, RGBA colour) {
    const Op op(colour);
    size_t i = 0;
    for (; i + kLanes <= n; i += kLanes)
        store(dst + i, op(load(dst + i)));
    for (; i < n; ++i)
        Op::Scalar::apply(dst[i], colour);
}

// Per-pixel source operators.
const __m128i kRgbBytes = _mm_set1_epi32(0x00FFFFFF);

struct CopyReplace {
    using Scalar = blend::Replace;
    static __m128i apply(__m128i, __m128i s) { return s; }
};

// s(a + 1) + d(256 - a) = 256d + a(s - d) + s: one multiply per half instead of two. The sum
// lies in 0..65535, so 16-bit wrap-around in between does not matter. With a = 0 in the alpha
// lane that lane gives (256d + s) >> 8 = d, since s < 256.
struct CopyAlpha {
    using Scalar = blend::Alpha;
    static __m128i half(__m128i d, __m128i s) {
        __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
        a = _mm_and_si128(a, lanes16(0xFFFF, 0xFFFF, 0xFFFF, 0));
        const __m128i t = _mm_add_epi16(_mm_mullo_epi16(a, _mm_sub_epi16(s, d)), s);
        return _mm_srli_epi16(_mm_add_epi16(_mm_slli_epi16(d, 8), t), 8);
    }
    static __m128i apply(__m128i d, __m128i s) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i lo = half(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(s, zero));
        const __m128i hi = half(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(s, zero));
        return _mm_packus_epi16(lo, hi);
    }
};

struct CopyAdd {
    using Scalar = blend::Add;
    static __m128i apply(__m128i d, __m128i s) {
        return _mm_adds_epu8(d, _mm_and_si128(s, kRgbBytes));
    }
};

struct CopySubtract {
    using Scalar = blend::Subtract;
    static __m128i apply(__m128i d, __m128i s) {
        return _mm_subs_epu8(d, _mm_and_si128(s, kRgbBytes));
    }
};

struct CopyMultiply {
    using Scalar = blend::Multiply;
    static __m128i half(__m128i d, __m128i s) {
        const __m128i m = _mm_add_epi16(_mm_and_si128(s, lanes16(0xFFFF, 0xFFFF, 0xFFFF, 0)),
                                        lanes16(1, 1, 1, 256));
        return _mm_srli_epi16(_mm_mullo_epi16(d, m), 8);
    }
    static __m128i apply(__m128i d, __m128i s) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i lo = half(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(s, zero));
        const __m128i hi = half(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(s, zero));
        return _mm_packus_epi16(lo, hi);
    }
};

template <typename Op> void copyRun(RGBA *dst, const RGBA *src, size_t n) {
    size_t i = 0;
    for (; i + kLanes <= n; i += kLanes)
        store(dst + i, Op::apply(load(dst + i), load(src + i)));
    for (; i < n; ++i)
        Op::Scalar::apply(dst[i], src[i]);
}

} // namespace

const Kernels &sse2Kernels() {
    static const Kernels k{"sse2",
                           {TOVRAK_BLEND_MODES(TOVRAK_SPAN_FILL)},
                           {TOVRAK_BLEND_MODES(TOVRAK_SPAN_COPY)},
                           kLanes};
    return k;
}

} // namespace tovrak::span
