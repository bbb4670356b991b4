// The blend modes, one row each; every per-mode table (enumeration, kernels, GL state, script
// constants) is expanded from this list, so a new mode is a row here plus its operators.
#pragma once

// X(NAME, operator, GL source factor, GL destination factor, GL equation). A mode's value is
// its row number, which scripts see as BM_NAME: append rows only. The GL columns are bare
// names, expanded only where OpenGL is included.
#define TOVRAK_BLEND_MODES(X)                                                                      \
    X(REPLACE, Replace, GL_ONE, GL_ZERO, GL_FUNC_ADD_EXT)                                          \
    X(ALPHA, Alpha, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_FUNC_ADD_EXT)                         \
    X(ADD, Add, GL_ONE, GL_ONE, GL_FUNC_ADD_EXT)                                                   \
    X(SUBTRACT, Subtract, GL_ONE, GL_ONE, GL_FUNC_REVERSE_SUBTRACT_EXT)                            \
    X(MULTIPLY, Multiply, GL_DST_COLOR, GL_ZERO, GL_FUNC_ADD_EXT)

namespace tovrak {

#define TOVRAK_BLEND_ENUM(NAME, ...) BM_##NAME,
enum BlendMode { TOVRAK_BLEND_MODES(TOVRAK_BLEND_ENUM) };
#undef TOVRAK_BLEND_ENUM

#define TOVRAK_BLEND_COUNT(...) +1
constexpr int kBlendModeCount = 0 TOVRAK_BLEND_MODES(TOVRAK_BLEND_COUNT);
#undef TOVRAK_BLEND_COUNT

constexpr bool IsBlendMode(long long mode) {
    return mode >= 0 && mode < kBlendModeCount;
}

} // namespace tovrak
