// The failure-injecting allocator: replaces every form of the global operator new and delete,
// counts allocations and fails the ones the environment or the test asks for (see failalloc.h).
#include "failalloc.h"

#include <execinfo.h>
#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

std::atomic<uint64_t> g_count{0};
std::atomic<uint64_t> g_failures{0};
std::atomic<uint64_t> g_failAt{0}; // absolute allocation number; 0: none
std::atomic<uint64_t> g_every{0};
std::atomic<size_t> g_maxMemory{0};
std::atomic<size_t> g_live{0};
bool g_trace = false;
bool g_printCount = false;
bool g_ready = false;

uint64_t EnvNumber(const char *name) {
    const char *s = std::getenv(name);
    return s ? std::strtoull(s, nullptr, 10) : 0;
}

// Runs on the first allocation, which happens before main while there is one thread.
void ReadEnvironment() {
    g_ready = true;
    g_failAt = EnvNumber("SQ_FAIL_ALLOC_AT");
    g_every = EnvNumber("SQ_FAIL_ALLOC_EVERY");
    g_maxMemory = EnvNumber("SQ_MAX_MEMORY");
    g_trace = EnvNumber("SQ_FAIL_ALLOC_TRACE") != 0;
    g_printCount = EnvNumber("SQ_FAIL_ALLOC_COUNT") != 0;
}

void Say(const char *text) {
    ssize_t ignored = write(2, text, std::strlen(text));
    (void)ignored;
}

bool ShouldFail(uint64_t n, size_t size) {
    const uint64_t at = g_failAt.load(std::memory_order_relaxed);
    if (at && n >= at) {
        const uint64_t every = g_every.load(std::memory_order_relaxed);
        if (n == at || (every && (n - at) % every == 0)) return true;
    }
    const size_t cap = g_maxMemory.load(std::memory_order_relaxed);
    return cap && g_live.load(std::memory_order_relaxed) + size > cap;
}

void Report(uint64_t n) {
    g_failures.fetch_add(1, std::memory_order_relaxed);
    if (!g_trace) return;
    char line[64];
    std::snprintf(line, sizeof line, "failalloc: failing allocation %llu\n", (unsigned long long)n);
    Say(line);
    void *frames[64];
    backtrace_symbols_fd(frames, backtrace(frames, 64), 2);
}

// Null when the allocation is to fail (`injected`) or memory is really out.
void *Allocate(size_t size, size_t align, bool &injected) {
    if (!g_ready) ReadEnvironment();
    const uint64_t n = g_count.fetch_add(1, std::memory_order_relaxed) + 1;
    injected = ShouldFail(n, size);
    if (injected) {
        Report(n);
        return nullptr;
    }
    if (size == 0) size = 1;
    void *p = nullptr;
    if (align <= alignof(std::max_align_t)) {
        p = std::malloc(size);
    } else if (posix_memalign(&p, align, size) != 0) {
        p = nullptr;
    }
    if (p && g_maxMemory.load(std::memory_order_relaxed))
        g_live.fetch_add(malloc_usable_size(p), std::memory_order_relaxed);
    return p;
}

void Release(void *p) {
    if (!p) return;
    if (g_maxMemory.load(std::memory_order_relaxed)) {
        // blocks from before the cap was set were never added
        const size_t size = malloc_usable_size(p);
        size_t live = g_live.load(std::memory_order_relaxed);
        while (!g_live.compare_exchange_weak(live, live > size ? live - size : 0))
            ;
    }
    std::free(p);
}

void *AllocateOrThrow(size_t size, size_t align) {
    for (;;) {
        bool injected = false;
        if (void *p = Allocate(size, align, injected)) return p;
        // an injected failure does not consult the new handler: it stands for memory that
        // no handler could free
        if (injected) throw std::bad_alloc();
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

void *AllocateNoThrow(size_t size, size_t align) noexcept {
    try {
        return AllocateOrThrow(size, align);
    } catch (...) {
        return nullptr;
    }
}

__attribute__((destructor)) void PrintCount() {
    if (!g_printCount) return;
    char line[64];
    std::snprintf(line, sizeof line, "failalloc: %llu allocations\n",
                  (unsigned long long)g_count.load());
    Say(line);
}

} // namespace

namespace failalloc {

uint64_t Count() {
    return g_count.load();
}
uint64_t Failures() {
    return g_failures.load();
}

void FailAfter(uint64_t after, uint64_t every) {
    g_every = every;
    g_failAt = g_count.load() + after;
}

void SetMaxMemory(size_t bytes) {
    g_live = 0;
    g_maxMemory = bytes;
}

void Disarm() {
    g_failAt = 0;
    g_every = 0;
    g_maxMemory = 0;
}

} // namespace failalloc

void *operator new(size_t size) {
    return AllocateOrThrow(size, 0);
}
void *operator new[](size_t size) {
    return AllocateOrThrow(size, 0);
}
void *operator new(size_t size, const std::nothrow_t &) noexcept {
    return AllocateNoThrow(size, 0);
}
void *operator new[](size_t size, const std::nothrow_t &) noexcept {
    return AllocateNoThrow(size, 0);
}
void *operator new(size_t size, std::align_val_t align) {
    return AllocateOrThrow(size, static_cast<size_t>(align));
}
void *operator new[](size_t size, std::align_val_t align) {
    return AllocateOrThrow(size, static_cast<size_t>(align));
}
void *operator new(size_t size, std::align_val_t align, const std::nothrow_t &) noexcept {
    return AllocateNoThrow(size, static_cast<size_t>(align));
}
void *operator new[](size_t size, std::align_val_t align, const std::nothrow_t &) noexcept {
    return AllocateNoThrow(size, static_cast<size_t>(align));
}

void operator delete(void *p) noexcept {
    Release(p);
}
void operator delete[](void *p) noexcept {
    Release(p);
}
void operator delete(void *p, size_t) noexcept {
    Release(p);
}
void operator delete[](void *p, size_t) noexcept {
    Release(p);
}
void operator delete(void *p, const std::nothrow_t &) noexcept {
    Release(p);
}
void operator delete[](void *p, const std::nothrow_t &) noexcept {
    Release(p);
}
void operator delete(void *p, std::align_val_t) noexcept {
    Release(p);
}
void operator delete[](void *p, std::align_val_t) noexcept {
    Release(p);
}
void operator delete(void *p, size_t, std::align_val_t) noexcept {
    Release(p);
}
void operator delete[](void *p, size_t, std::align_val_t) noexcept {
    Release(p);
}
void operator delete(void *p, std::align_val_t, const std::nothrow_t &) noexcept {
    Release(p);
}
void operator delete[](void *p, std::align_val_t, const std::nothrow_t &) noexcept {
    Release(p);
}
