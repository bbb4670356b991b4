// Plain per-pixel kernels: the reference the vector kernels are tested against.
#include "graphics/blend.h"
#include "graphics/span.h"

namespace tovrak::span {
namespace {

// The operator changes the destination pixel in place; a zero n touches nothing.
template <typename Op> void fillRun(RGBA *dst, size_t n, RGBA colour) {
    for (size_t i = 0; i < n; ++i)
        Op::apply(dst[i], colour);
}

template <typename Op> void copyRun(RGBA *dst, const RGBA *src, size_t n) {
    for (size_t i = 0; i < n; ++i)
        Op::apply(dst[i], src[i]);
}

// The scalar operators serve both kernel kinds.
#define TOVRAK_SCALAR_OPS(NAME, Op, ...)                                                           \
    using Fill##Op = blend::Op;                                                                    \
    using Copy##Op = blend::Op;
// Gives the blend operators the Fill and Copy names that the vector files define as structs, so
// the same table macros work here.
TOVRAK_BLEND_MODES(TOVRAK_SCALAR_OPS)
#undef TOVRAK_SCALAR_OPS

} // namespace

const Kernels &scalarKernels() {
    static const Kernels k{"scalar",
                           {TOVRAK_BLEND_MODES(TOVRAK_SPAN_FILL)},
                           {TOVRAK_BLEND_MODES(TOVRAK_SPAN_COPY)},
                           1};
    return k;
}

const Kernels &bestKernels() {
    // The choice is made on the first call and kept. It falls back to SSE2 when AVX2 is absent and
    // never picks the scalar table.
    static const Kernels &k = avx2Kernels() ? *avx2Kernels() : sse2Kernels();
    return k;
}

} // namespace tovrak::span
