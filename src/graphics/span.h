// Blending of whole pixel runs, the inner loops of fills, rectangles, circles and image copies.
// A kernel set exists per instruction set; the widest the CPU supports is chosen once.
#pragma once

#include "graphics/color.h"

#include <cstddef>

namespace tovrak::span {

// Blends one colour into n pixels.
using FillFn = void (*)(RGBA *dst, size_t n, RGBA colour);
// Blends n source pixels into n destination pixels, left to right.
using CopyFn = void (*)(RGBA *dst, const RGBA *src, size_t n);

struct Kernels {
    const char *name;
    FillFn fill[kBlendModeCount];
    CopyFn copy[kBlendModeCount];
    // Pixels a copy loads before storing any of them. A copy within one buffer gives the
    // same result as a pixel-by-pixel loop unless dst is ahead of src by fewer than this.
    size_t lookahead;
};

// A kernel set lists, in mode order, fillRun<Fill##Op> and copyRun<Copy##Op> for each row's
// operator name Op: {name, {TOVRAK_BLEND_MODES(TOVRAK_SPAN_FILL)}, ..., lookahead}.
#define TOVRAK_SPAN_FILL(NAME, Op, ...) fillRun<Fill##Op>,
#define TOVRAK_SPAN_COPY(NAME, Op, ...) copyRun<Copy##Op>,

const Kernels &scalarKernels();
const Kernels &sse2Kernels();
// Null when the CPU lacks AVX2.
const Kernels *avx2Kernels();
// The widest set this CPU runs.
const Kernels &bestKernels();

// True when a copy kernel may run on these runs of one buffer without changing the result
// of the pixel-by-pixel order.
inline bool copyIsOrderSafe(const Kernels &k, const RGBA *dst, const RGBA *src) {
    return src >= dst || static_cast<size_t>(dst - src) >= k.lookahead;
}

} // namespace tovrak::span
