// The failure-injecting allocator: replaces every form of the global operator new and delete,
// counts allocations and fails the ones the environment or the test asks for (see failalloc.h).
//
// Counting starts at main (the link wraps it): a failure in a static constructor cannot be
// handled by anyone. Only allocations made for the program's own code fail: when the nearest
// caller outside this file and the C++ runtime is a shared library (GL drivers, decoders), the
// failure moves on to the next allocation, as those libraries are not ours to make safe.
#include "failalloc.h"

#include <dlfcn.h>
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
std::atomic<bool> g_started{false};

} // namespace

// The functions on the allocation path live in a section of their own, so that a backtrace
// can tell their frames from the caller's.
#define FAILALLOC_TEXT __attribute__((section("failalloc_text"), noinline))
extern "C" char __start_failalloc_text[], __stop_failalloc_text[];

extern "C" int __real_main(int argc, char **argv, char **envp);
extern "C" int __wrap_main(int argc, char **argv, char **envp) {
    g_started = true;
    return __real_main(argc, argv, envp);
}

namespace {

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

const void *ObjectBase(const void *address) {
    Dl_info info;
    return dladdr(address, &info) ? info.dli_fbase : nullptr;
}

// Standard-library templates instantiated in the program are exported by it when a library
// uses them too; they count as the runtime, not as the program's own code.
bool InStandardLibrary(const void *address) {
    Dl_info info;
    if (!dladdr(address, &info) || !info.dli_sname) return false;
    const char *name = info.dli_sname;
    return std::strncmp(name, "_ZNSt", 5) == 0 || std::strncmp(name, "_ZNKSt", 6) == 0 ||
           std::strncmp(name, "_ZSt", 4) == 0;
}

// Whether the allocation is made for the program's own code (see the top of the file).
FAILALLOC_TEXT bool ForOwnCode() {
    static const void *const program = ObjectBase(reinterpret_cast<void *>(&__wrap_main));
    static const void *const runtime = ObjectBase(reinterpret_cast<void *>(&std::get_new_handler));
    // the C library, or the sanitizer runtime that intercepts backtrace
    static const void *const tracer = ObjectBase(reinterpret_cast<void *>(&backtrace));
    void *frames[48];
    const int n = backtrace(frames, 48);
    for (int i = 0; i < n; ++i) {
        const char *pc = static_cast<const char *>(frames[i]);
        if (pc >= __start_failalloc_text && pc < __stop_failalloc_text) continue;
        const void *base = ObjectBase(pc);
        if (base == runtime || base == tracer) continue;
        if (base == program && InStandardLibrary(pc)) continue;
        return base == program;
    }
    return false;
}

FAILALLOC_TEXT bool ShouldFail(uint64_t n, size_t size) {
    const uint64_t at = g_failAt.load(std::memory_order_relaxed);
    if (at && n >= at) {
        const uint64_t every = g_every.load(std::memory_order_relaxed);
        if (n == at || (every && (n - at) % every == 0)) {
            if (ForOwnCode()) return true;
            uint64_t expected = n;
            if (n == at) g_failAt.compare_exchange_strong(expected, n + 1);
            return false;
        }
    }
    const size_t cap = g_maxMemory.load(std::memory_order_relaxed);
    return cap && g_live.load(std::memory_order_relaxed) + size > cap && ForOwnCode();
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
FAILALLOC_TEXT void *Allocate(size_t size, size_t align, bool &injected) {
    if (!g_ready) ReadEnvironment();
    injected = false;
    if (g_started.load(std::memory_order_relaxed)) {
        const uint64_t n = g_count.fetch_add(1, std::memory_order_relaxed) + 1;
        injected = ShouldFail(n, size);
        if (injected) {
            Report(n);
            return nullptr;
        }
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

FAILALLOC_TEXT void *AllocateOrThrow(size_t size, size_t align) {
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

FAILALLOC_TEXT void *AllocateNoThrow(size_t size, size_t align) noexcept {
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
    if (!g_ready) ReadEnvironment();
    g_every = every;
    g_failAt = g_count.load() + after;
}

void SetMaxMemory(size_t bytes) {
    if (!g_ready) ReadEnvironment();
    g_live = 0;
    g_maxMemory = bytes;
}

void Disarm() {
    g_failAt = 0;
    g_every = 0;
    g_maxMemory = 0;
}

} // namespace failalloc

FAILALLOC_TEXT void *operator new(size_t size) {
    return AllocateOrThrow(size, 0);
}
FAILALLOC_TEXT void *operator new[](size_t size) {
    return AllocateOrThrow(size, 0);
}
FAILALLOC_TEXT void *operator new(size_t size, const std::nothrow_t &) noexcept {
    return AllocateNoThrow(size, 0);
}
FAILALLOC_TEXT void *operator new[](size_t size, const std::nothrow_t &) noexcept {
    return AllocateNoThrow(size, 0);
}
FAILALLOC_TEXT void *operator new(size_t size, std::align_val_t align) {
    return AllocateOrThrow(size, static_cast<size_t>(align));
}
FAILALLOC_TEXT void *operator new[](size_t size, std::align_val_t align) {
    return AllocateOrThrow(size, static_cast<size_t>(align));
}
FAILALLOC_TEXT void *operator new(size_t size, std::align_val_t align,
                                  const std::nothrow_t &) noexcept {
    return AllocateNoThrow(size, static_cast<size_t>(align));
}
FAILALLOC_TEXT void *operator new[](size_t size, std::align_val_t align,
                                    const std::nothrow_t &) noexcept {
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
