// The shared state of a VM family and the per-thread execution state.
#pragma once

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
    MemberCacheEntry memberCache[256];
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
    Value closure; // closure or native closure
    const Instr *ip = nullptr;
    uint32_t base = 0;   // register 0 (this)
    uint32_t target = 0; // caller register receiving the result (absolute slot)
    uint32_t nargs = 0;
    bool entry = false; // returning from it leaves execute()
    // frames this one replaced by tail calls, each owing the debug hook a return (counted up to
    // 65535; kept in the padding so that frames stay small)
    uint16_t tailCalls = 0;
    Generator *generator = nullptr;
};

struct ThreadTrap : Trap {
    uint32_t frame; // index into frames
};

} // namespace sq

struct SQVM : SQCollectable {
    sq::SharedState *ss;
    std::vector<sq::Value> stack;
    uint32_t top = 0; // API stack top (absolute)
    std::vector<sq::Frame> frames;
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
