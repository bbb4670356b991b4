// Internal consistency checks, compiled in only by the checking test build (SQ_CHECKED).
#pragma once

#ifdef SQ_CHECKED
#include <cstdio>
#include <cstdlib>
#define SQ_ASSERT(cond)                                                                            \
    ((cond) ? (void)0                                                                              \
            : (std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond),       \
               std::abort()))
#else
// not evaluated, but still compiled
#define SQ_ASSERT(cond) ((void)sizeof(!(cond)))
#endif
