// The bytes that end a plain run of JSON string text, both ways: a quote, a backslash or a
// control byte.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tovrak {

inline bool JsonStringStop(unsigned char c) {
    return c == '"' || c == '\\' || c < 0x20;
}

// The first stop byte in [s, end), or end.
inline const char *JsonPlainRunEnd(const char *s, const char *end) {
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i control = _mm_set1_epi8(0x1F);
    for (; end - s >= 16; s += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s));
        const __m128i stop = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)),
            _mm_cmpeq_epi8(_mm_min_epu8(bytes, control), bytes));
        if (const int mask = _mm_movemask_epi8(stop)) return s + __builtin_ctz(unsigned(mask));
    }
#endif
    for (; s < end; ++s)
        if (JsonStringStop(static_cast<unsigned char>(*s))) return s;
    return end;
}

} // namespace tovrak
