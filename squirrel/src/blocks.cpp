// Per-thread free lists by 16-byte size class. A block from one thread may be freed on another
// and then serves that one: every block is an ordinary allocation of its class's size.
#include "blocks.h"

#include <cstdint>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SQ_PLAIN_BLOCKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define SQ_PLAIN_BLOCKS 1
#endif
#endif

namespace sq {

#if defined(SQ_PLAIN_BLOCKS)

void *AllocBlock(size_t size) {
    return ::operator new(size);
}
void FreeBlock(void *block, size_t) {
    ::operator delete(block);
}
void FlushBlocks() {}

#else

namespace {

constexpr size_t kGrain = 16;
constexpr size_t kClasses = 64; // blocks up to 1 KiB

struct FreeNode {
    FreeNode *next;
};

struct Cache {
    FreeNode *lists[kClasses + 1] = {};
    size_t bytes = 0;
    ~Cache() { flush(); }
    void flush() {
        for (FreeNode *&list : lists)
            while (FreeNode *n = list) {
                list = n->next;
                ::operator delete(n);
            }
        bytes = 0;
    }
};

thread_local Cache t_cache;

size_t ClassOf(size_t size) {
    return size ? (size + kGrain - 1) / kGrain : 1; // a free block holds a pointer
}

} // namespace

void *AllocBlock(size_t size) {
    const size_t c = ClassOf(size);
    if (c > kClasses) return ::operator new(size);
    Cache &cache = t_cache;
    if (FreeNode *n = cache.lists[c]) {
        cache.lists[c] = n->next;
        // the next block of the class is asked for now: a freed block is seldom still cached
        if (n->next) __builtin_prefetch(n->next, 1);
        cache.bytes -= c * kGrain;
        return n;
    }
    return ::operator new(c *kGrain);
}

void FreeBlock(void *block, size_t size) {
    const size_t c = ClassOf(size);
    Cache &cache = t_cache;
    if (c > kClasses || cache.bytes + c * kGrain > kMaxCachedBytes) {
        ::operator delete(block);
        return;
    }
    FreeNode *n = static_cast<FreeNode *>(block);
    n->next = cache.lists[c];
    cache.lists[c] = n;
    cache.bytes += c * kGrain;
}

void FlushBlocks() {
    t_cache.flush();
}

#endif

} // namespace sq
