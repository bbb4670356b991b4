// Control of the failure-injecting allocator that the checking test build links in place of
// the global operator new. Programs that link it read the environment at start:
//   SQ_FAIL_ALLOC_AT=N     the N-th allocation from start fails (counting from 1)
//   SQ_FAIL_ALLOC_EVERY=K  after that, every K-th allocation fails too
//   SQ_MAX_MEMORY=BYTES    an allocation that would take the live total past BYTES fails
//   SQ_FAIL_ALLOC_COUNT=1  the number of allocations is printed to stderr at exit
//   SQ_FAIL_ALLOC_TRACE=1  each injected failure prints a native backtrace to stderr
// A failing operator new throws std::bad_alloc; the nothrow forms return null.
#pragma once

#include <cstddef>
#include <cstdint>

namespace failalloc {

// Allocations counted since the program started.
uint64_t Count();
// Injected failures so far.
uint64_t Failures();
// Fails the allocation `after` allocations from now (1: the next one), then every `every`-th.
void FailAfter(uint64_t after, uint64_t every = 0);
// Caps live bytes (0: no cap). Only allocations made while a cap is set are measured.
void SetMaxMemory(size_t bytes);
// Stops injecting failures.
void Disarm();

} // namespace failalloc
