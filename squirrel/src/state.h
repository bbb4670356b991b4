// The shared state of a VM family and the per-thread execution state.
#pragma once

#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "objects.h"
#include "opcodes.h"

namespace sq {

// Limits that turn runaway programs into script errors instead of native crashes.
constexpr uint32_t kMaxFrames = 500000;       // script frames per thread
constexpr int kMaxNativeDepth = 100;          // nested native calls and re-entries
constexpr uint32_t kMaxStackSlots = 1u << 24; // values per thread stack

struct SharedState {
    // intern table
    // a string's address and its whole hash: a lookup touches the string only when the hashes
    // match. Without an address, a hash of 1 marks the place of a removed string (probes go on
    // past it), 0 a place never used since the last rebuild (probes stop there).
    struct StringSlot {
        uint64_t bits = 0;
        uint32_t hash = 0;
        String *str() const { return reinterpret_cast<String *>(static_cast<uintptr_t>(bits)); }
        bool unused() const { return bits == 0 && hash == 0; }
        static StringSlot Of(String *s, uint32_t hash) {
            return StringSlot{reinterpret_cast<uintptr_t>(s), hash};
        }
    };
    std::vector<StringSlot> strings;
    uint32_t stringSlotsUsed = 0; // strings and removed places together
    std::unordered_map<const String *, WeakRef *> stringWeaks;
    // instance member lookups of locked classes (whose members keep their places)
    struct MemberCacheEntry {
        uint64_t classUid = 0;
        const String *key = nullptr;
        SQInteger member = 0;
    };
    static constexpr uint32_t kMemberCacheSize = 256;
    MemberCacheEntry memberCache[kMemberCacheSize];
    uint32_t stringCount = 0;
    // every tracked object, for the cycle collector
    Collectable gcHead{OT_NULL};

    Value registry;
    Value constTable;
    Value rootTable; // initial root, for new threads
    Value delegates[16];
    Value metaNames[MT_LAST];
    Value constructorName;
    Value outOfMemory; // interned at open, so that reporting it needs no memory
    Value errorHandler;
    Value debugHook;
    SQDEBUGHOOK nativeDebugHook = nullptr;
    SQPRINTFUNCTION printFn = nullptr;
    SQPRINTFUNCTION errorFn = nullptr;
    SQCOMPILERERROR compilerErrorFn = nullptr;
    SQUserPointer sharedForeign = nullptr;
    bool debugInfo = false;
    bool notifyAll = false;
    std::string scratch;
    SQVM *mainThread = nullptr;
    int64_t budget = -1;                    // calls and backward jumps left; negative: unlimited
    uint32_t maxStringLength = 0x7FFFFFFFu; // concatenation refuses to build more
    // nested native calls of all threads together: they share one native stack
    int nativeDepth = 0;

    // sq_interrupt sets it and zeroes the budget, from any thread or a signal handler: both are
    // read atomically
    bool interrupted = false;
    SQERRORHOOK errorHook = nullptr;

    SharedState();
    ~SharedState();
    String *intern(const char *s, uint32_t len);
    String *intern(std::string_view s) { return intern(s.data(), (uint32_t)s.size()); }
    String *internJoin(const char *a, uint32_t la, const char *b, uint32_t lb);
    String *findString(const char *s, uint32_t len, uint32_t h, uint32_t *slot) const;
    String *addString(String *str, uint32_t h, uint32_t slot);
    uint32_t makeRoom(uint32_t h, uint32_t slot);
    void removeString(String *s);
};

struct Frame {
    Frame() = default;
    Frame(const Value &c, const Instr *i, uint32_t b, uint32_t t, uint32_t n)
        : closure(c), ip(i), base(b), target(t), nargs(n) {}
    Frame(Value &&c, const Instr *i, uint32_t b, uint32_t t, uint32_t n)
        : closure(std::move(c)), ip(i), base(b), target(t), nargs(n) {}
    Frame(const Frame &) = delete;
    Frame &operator=(const Frame &) = delete;
    Frame(Frame &&) = default;
    Frame &operator=(Frame &&) = default;
    ~Frame() {
        if (borrowed) closure._bits = 0;
    }
    Value closure; // closure or native closure
    const Instr *ip = nullptr;
    uint32_t base = 0;   // register 0 (this)
    uint32_t target = 0; // caller register receiving the result (absolute slot)
    uint32_t nargs = 0;
    bool entry = false; // returning from it leaves execute()
    // the closure is the caller's register just below base, which holds it for the whole call:
    // the frame keeps no count of its own (the collector does not see it twice)
    bool borrowed = false;
    // frames this one replaced by tail calls, each owing the debug hook a return (counted up to
    // 65535; kept in the padding so that frames stay small)
    uint16_t tailCalls = 0;
    Generator *generator = nullptr;
};

// A thread's call frames, innermost last: a vector's interface, plus a push for the
// interpreter's call path that neither zeroes the frame first nor checks the room again.
class FrameStack {
  public:
    FrameStack() = default;
    FrameStack(const FrameStack &) = delete;
    FrameStack &operator=(const FrameStack &) = delete;
    ~FrameStack() {
        clear();
        ::operator delete(begin_);
    }
    size_t size() const { return size_t(end_ - begin_); }
    bool empty() const { return end_ == begin_; }
    bool full() const { return end_ == cap_; }
    Frame &back() { return end_[-1]; }
    const Frame &back() const { return end_[-1]; }
    Frame &operator[](size_t i) { return begin_[i]; }
    const Frame &operator[](size_t i) const { return begin_[i]; }
    Frame *begin() { return begin_; }
    Frame *end() { return end_; }
    const Frame *begin() const { return begin_; }
    const Frame *end() const { return end_; }
    void reserve(size_t n) {
        if (n > size_t(cap_ - begin_)) regrow(n);
    }
    void push_back(Frame &&f) {
        if (full()) regrow(GrownSize(size()));
        new (end_) Frame(std::move(f));
        ++end_;
    }
    // Only when not full(): the caller constructs the frame in the slot it gets.
    Frame *claim() { return end_++; }
    void pop_back() {
        --end_;
        end_->~Frame();
    }
    void clear() {
        while (end_ != begin_)
            pop_back();
    }

  private:
    // doubling, but not past the frame limit, so that a full stack at the limit is the
    // interpreter's one test for both
    static size_t GrownSize(size_t n) {
        if (n < 16) return 32;
        if (n >= kMaxFrames) return n + 1;
        return n * 2 < kMaxFrames ? n * 2 : kMaxFrames;
    }
    void regrow(size_t n) {
        Frame *nb = static_cast<Frame *>(::operator new(n * sizeof(Frame)));
        Frame *d = nb;
        for (Frame *f = begin_; f != end_; ++f, ++d) {
            new (d) Frame(std::move(*f));
            f->~Frame();
        }
        ::operator delete(begin_);
        end_ = nb + (end_ - begin_);
        begin_ = nb;
        cap_ = nb + n;
    }
    Frame *begin_ = nullptr;
    Frame *end_ = nullptr;
    Frame *cap_ = nullptr;
};

struct ThreadTrap : Trap {
    uint32_t frame; // index into frames
};

} // namespace sq

struct SQVM : SQCollectable {
    sq::SharedState *ss;
    std::vector<sq::Value> stack;
    uint32_t top = 0; // API stack top (absolute)
    sq::FrameStack frames;
    std::vector<sq::ThreadTrap> traps;
    sq::Outer *openOuters = nullptr;
    sq::Value root;
    sq::Value lastError;
    sq::Value suspendValue;
    SQUserPointer foreign = nullptr;
    int executeDepth = 0; // nested execute() on this thread
    int vmState = SQ_VMSTATE_IDLE;
    bool inErrorHandler = false;
    bool inDebugHook = false;
    uint32_t suspendTarget = 0; // slot receiving the wakeup value
    bool suspendWantsResult = false;
    bool suspendInTail = false; // suspended by a native called in tail position
    uint32_t apiBase = 0;       // base of the API stack window for the running native
    uint32_t callTarget = 0;    // a suspended thread's result slot and what it held
    sq::Value callSaved;

    explicit SQVM(sq::SharedState *s);
    ~SQVM();

    void ensureStack(uint32_t n) {
        if (n > stack.size()) growStack(n);
    }
    void growStack(uint32_t n);
    void push(const sq::Value &v) {
        ensureStack(top + 1);
        stack[top++] = v;
    }
    void pop(uint32_t n = 1) {
        while (n-- && top > apiBase)
            stack[--top].setNull();
    }
    sq::Value &at(SQInteger idx) { return idx >= 0 ? stack[apiBase + idx - 1] : stack[top + idx]; }
    uint32_t absIndex(SQInteger idx) const {
        return idx >= 0 ? apiBase + (uint32_t)idx - 1 : (uint32_t)((SQInteger)top + idx);
    }
};
