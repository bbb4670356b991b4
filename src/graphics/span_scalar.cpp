// Plain per-pixel kernels: the reference the vector kernels are tested against.
#include "graphics/blend.h"
#include "graphics/span.h"

namespace tovrak::span {
namespace {

template <typename Op> void fillRun(RGBA *dst, size_t n, RGBA colour) {
    for (size_t i = 0; i < n; ++i)
        Op::apply(dst[i], colour);
}

template <typename Op> void copyRun(RGBA *dst, const RGBA *src, size_t n) {
    for (size_t i = 0; i < n; ++i)
        Op::apply(dst[i], src[i]);
}

} // namespace

const Kernels &scalarKernels() {
    static const Kernels k{
        "scalar",
        {fillRun<blend::Replace>, fillRun<blend::Alpha>, fillRun<blend::Add>,
         fillRun<blend::Subtract>, fillRun<blend::Multiply>},
        {copyRun<blend::Replace>, copyRun<blend::Alpha>, copyRun<blend::Add>,
         copyRun<blend::Subtract>, copyRun<blend::Multiply>},
        1,
    };
    return k;
}

const Kernels &bestKernels() {
    static const Kernels &k = avx2Kernels() ? *avx2Kernels() : sse2Kernels();
    return k;
}

} // namespace tovrak::span
