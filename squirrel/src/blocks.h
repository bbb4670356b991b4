// Memory for the VM's small objects (strings, tables with their first nodes, arrays): freed
// blocks are kept per size class and thread and handed out again, which spares the C
// allocator's free path, its costliest part, for the many objects a script or a document makes
// and drops together. At most kMaxCachedBytes stay cached per thread; closing a VM returns them.
// Sanitizer builds go straight to the allocator, so that freed objects stay poisoned.
#pragma once

#include <cstddef>

namespace sq {

constexpr size_t kMaxCachedBytes = size_t(64) << 20;

// A block of at least size bytes; throws std::bad_alloc like operator new.
void *AllocBlock(size_t size);
// A block from AllocBlock, with the size it was asked for.
void FreeBlock(void *block, size_t size);
// Gives this thread's cached blocks back to the allocator.
void FlushBlocks();

} // namespace sq
