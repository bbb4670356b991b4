// Compiled closure files: written and read back with full validation.
//
// Layout (little-endian): FA FA, "TVSQ", u32 format version, the prototype tree, "TAIL".
// A prototype: name, source (values), u32 nparams, u32 stackSize, u8 flags (1 varargs,
// 2 generator), then counted lists of constants, parameter names, outers, locals, lines,
// default-parameter registers, instructions and children. Counts are u32; values are a type
// byte followed by their payload.
#include <cstring>
#include <string>

#include "validate.h"
#include "vm.h"

using namespace sq;

namespace {

// 2: FOREACH reads the iterated local at every step; files of version 1 are refused.
constexpr uint32_t kFormatVersion = 2;
const unsigned char kHead[6] = {0xFA, 0xFA, 'T', 'V', 'S', 'Q'};
const char kTail[4] = {'T', 'A', 'I', 'L'};

// These numbers are the type bytes in the file, so reordering them changes the format. Inside this
// namespace they hide the VM's tags of the same name, such as TAG_STRING.
enum ValueTag : uint8_t { TAG_NULL, TAG_FALSE, TAG_TRUE, TAG_INT, TAG_FLOAT, TAG_STRING };

// Output gathers in buf and reaches fn only through flush(). A method that returns false has left
// the reason in err, and bytes flushed before that stay written.
struct Writer {
    SQWRITEFUNC fn;
    SQUserPointer up;
    std::string buf;
    std::string err;

    void u8(uint8_t x) { buf.push_back((char)x); }
    void u16(uint16_t x) {
        u8((uint8_t)x);
        u8((uint8_t)(x >> 8));
    }
    // Builds on u16, low half first: 0x01020304 goes out as 04 03 02 01 whatever the host's byte
    // order.
    void u32(uint32_t x) {
        u16((uint16_t)x);
        u16((uint16_t)(x >> 16));
    }
    bool value(const Value &v) {
        switch (v.type()) {
        case OT_NULL: u8(TAG_NULL); return true;
        case OT_BOOL: u8(v.i() ? TAG_TRUE : TAG_FALSE); return true;
        case OT_INTEGER:
            u8(TAG_INT);
            u32((uint32_t)v.i());
            return true;
        case OT_FLOAT: {
            uint32_t bits;
            SQFloat f = v.f();
            // Copies the bit pattern instead of converting the number, so the value reads back
            // exactly: 1.0f is 0x3F800000, stored as 00 00 80 3F.
            std::memcpy(&bits, &f, 4);
            u8(TAG_FLOAT);
            u32(bits);
            return true;
        }
        case OT_STRING:
            u8(TAG_STRING);
            // The length goes first and the terminating NUL is left out, so a string may itself
            // contain NUL bytes.
            u32(v.str()->len);
            buf.append(v.str()->data, v.str()->len);
            return true;
        default:
            err = std::string("cannot serialize a constant of type ") + TypeName(v.type());
            return false;
        }
    }
    // Flushes what is buffered so a large tree is not held twice.
    bool flush() {
        if (buf.empty()) return true;
        SQInteger n = (SQInteger)buf.size();
        // A short write counts as a failure; there is no retry for the remainder.
        if (fn(up, buf.data(), n) != n) {
            err = "io error";
            return false;
        }
        buf.clear();
        return true;
    }
    // Writes a function's own data, then its children recursively. The order of fields must match
    // Reader::proto step by step, since nothing in the file names them; a change here needs the
    // same change there and a new format version.
    bool proto(const FuncProto *p, uint32_t depth) {
        // The same limit, counted from the same 0 at the root, applies on reading, so a tree
        // accepted here is not refused there for its depth.
        if (depth >= kMaxProtoDepth) {
            err = "functions nested too deeply to serialize";
            return false;
        }
        if (!value(p->name) || !value(p->source)) return false;
        u32(p->nparams);
        u32(p->stackSize);
        u8((p->varargs ? 1 : 0) | (p->generator ? 2 : 0));
        u32((uint32_t)p->consts.size());
        for (const Value &k : p->consts)
            if (!value(k)) return false;
        u32((uint32_t)p->paramNames.size());
        for (const Value &k : p->paramNames)
            if (!value(k)) return false;
        u32((uint32_t)p->outers.size());
        for (const OuterInfo &o : p->outers) {
            u8((uint8_t)o.kind);
            u32(o.index);
            if (!value(o.name)) return false;
        }
        u32((uint32_t)p->locals.size());
        for (const LocalInfo &l : p->locals) {
            if (!value(l.name)) return false;
            u32(l.reg);
            u32(l.startPc);
            u32(l.endPc);
        }
        u32((uint32_t)p->lines.size());
        for (const LineInfo &l : p->lines) {
            u32(l.pc);
            u32((uint32_t)l.line);
        }
        u32((uint32_t)p->defaultParamRegs.size());
        for (uint32_t r : p->defaultParamRegs)
            u32(r);
        u32((uint32_t)p->code.size());
        for (const Instr &i : p->code) {
            u16(i.op);
            u16(i.a);
            u16(i.b);
            u16(i.c);
        }
        // Checked once per function, before its children: the buffer can pass 65536 bytes by the
        // size of one function's lists. Whatever remains at the end is left to the final flush in
        // sq_writeclosure.
        if (buf.size() > (1u << 16) && !flush()) return false;
        u32((uint32_t)p->children.size());
        for (const FuncProto *c : p->children)
            if (!proto(c, depth + 1)) return false;
        return true;
    }
};

// Asks fn for exactly the bytes each field needs and never reads ahead, so after a successful load
// the source stands just past the end marker. The first failure sets err and every caller passes
// the false upward.
struct Reader {
    SQVM *v;
    SQREADFUNC fn;
    SQUserPointer up;
    std::string err;

    bool bytes(void *dst, uint32_t n) {
        if (n == 0) return true;
        if (fn(up, dst, (SQInteger)n) != (SQInteger)n) {
            err = "invalid closure: unexpected end of data";
            return false;
        }
        return true;
    }
    bool u8(uint8_t &x) { return bytes(&x, 1); }
    bool u16(uint16_t &x) {
        unsigned char b[2];
        if (!bytes(b, 2)) return false;
        x = (uint16_t)(b[0] | (b[1] << 8));
        return true;
    }
    bool u32(uint32_t &x) {
        unsigned char b[4];
        if (!bytes(b, 4)) return false;
        // The casts come before the shifts because a byte promotes to int, where 0x80 << 24 would
        // not fit.
        x = (uint32_t)b[0] | ((uint32_t)b[1] << 8) | ((uint32_t)b[2] << 16) |
            ((uint32_t)b[3] << 24);
        return true;
    }
    // Reads a list's length and refuses it above max; max itself is allowed. The callers then grow
    // their lists one element at a time and reserve nothing, so a large count with little data
    // behind it ends at the first failed read.
    bool count(uint32_t &n, uint32_t max, const char *what) {
        if (!u32(n)) return false;
        if (n > max) {
            err = std::string("invalid closure: too many ") + what;
            return false;
        }
        return true;
    }
    // Strings are read in slices so a lying length costs no more memory than the data present.
    bool string(Value &out) {
        uint32_t len;
        if (!count(len, kMaxStringSize, "bytes in a string")) return false;
        std::string s;
        char chunk[4096];
        for (uint32_t got = 0; got < len;) {
            // Takes the smaller of what is left and one chunk: a length of 10000 is read as 4096,
            // 4096 and 1808 bytes.
            uint32_t step = len - got < sizeof chunk ? len - got : (uint32_t)sizeof chunk;
            if (!bytes(chunk, step)) return false;
            s.append(chunk, step);
            got += step;
        }
        out = Value(v->ss->intern(s.data(), (uint32_t)s.size()));
        return true;
    }
    // With constant false, numbers are refused before their payload is read; null, booleans and
    // strings still pass.
    bool value(Value &out, bool constant) {
        uint8_t tag;
        if (!u8(tag)) return false;
        uint32_t x;
        switch (tag) {
        case TAG_NULL: out.setNull(); return true;
        case TAG_FALSE:
        case TAG_TRUE: out = Value::Bool(tag == TAG_TRUE); return true;
        case TAG_INT:
        case TAG_FLOAT:
            if (!constant) break;
            if (!u32(x)) return false;
            if (tag == TAG_INT) {
                out = Value::Int((SQInteger)x);
            } else {
                SQFloat f;
                std::memcpy(&f, &x, 4);
                out = Value::Float(f);
            }
            return true;
        case TAG_STRING: return string(out);
        }
        // Reached by an unknown tag and by the break for a number where none is allowed.
        err = "invalid closure: bad value tag";
        return false;
    }
    // A name: a string or null.
    bool name(Value &out) {
        if (!value(out, false)) return false;
        // Still needed after value(), which lets booleans through even when constant is false.
        if (!out.isNull() && !out.isString()) {
            err = "invalid closure: bad name";
            return false;
        }
        return true;
    }

    // Reads and validates one prototype; `out` holds the only reference.
    bool proto(Value &out, uint32_t depth) {
        // Tested before anything is read or allocated, which bounds the recursion however deeply
        // the data nests.
        if (depth >= kMaxProtoDepth) {
            err = "invalid closure: functions nested too deeply";
            return false;
        }
        FuncProto *p = NewProto(v->ss);
        // From here on the half-filled prototype belongs to out, so an early return or an
        // exception needs no cleanup of its own.
        out = Value(p);
        uint32_t n;
        uint8_t flags;
        if (!name(p->name) || !name(p->source)) return false;
        if (!u32(p->nparams) || !u32(p->stackSize) || !u8(flags)) return false;
        // Only the low two bits are defined: 3 sets both flags, while 4 is refused.
        if (flags & ~3u) {
            err = "invalid closure: bad flags";
            return false;
        }
        p->varargs = (flags & 1) != 0;
        p->generator = (flags & 2) != 0;
        if (!count(n, kMaxTableSize, "constants")) return false;
        for (uint32_t i = 0; i < n; ++i) {
            // The slot is added first and filled in place, so the value belongs to the prototype
            // as soon as it is read.
            p->consts.emplace_back();
            if (!value(p->consts.back(), true)) return false;
        }
        if (!count(n, kMaxTableSize, "parameters")) return false;
        for (uint32_t i = 0; i < n; ++i) {
            p->paramNames.emplace_back();
            if (!name(p->paramNames.back())) return false;
        }
        if (!count(n, kMaxTableSize, "free variables")) return false;
        for (uint32_t i = 0; i < n; ++i) {
            uint8_t kind;
            OuterInfo o{OuterKind::Local, 0, Value()};
            if (!u8(kind) || !u32(o.index) || !name(o.name)) return false;
            // The byte is range-checked before the cast, so o.kind only ever holds one of the two
            // enumerators.
            if (kind > (uint8_t)OuterKind::Outer) {
                err = "invalid closure: bad free variable";
                return false;
            }
            o.kind = (OuterKind)kind;
            p->outers.push_back(std::move(o));
        }
        if (!count(n, kMaxTableSize, "locals")) return false;
        for (uint32_t i = 0; i < n; ++i) {
            LocalInfo l{Value(), 0, 0, 0};
            if (!name(l.name) || !u32(l.reg) || !u32(l.startPc) || !u32(l.endPc)) return false;
            p->locals.push_back(std::move(l));
        }
        if (!count(n, kMaxCodeSize + 1, "line entries")) return false;
        for (uint32_t i = 0; i < n; ++i) {
            LineInfo l;
            uint32_t line;
            if (!u32(l.pc) || !u32(line)) return false;
            l.line = (int32_t)line;
            p->lines.push_back(l);
        }
        if (!count(n, kMaxTableSize, "default parameters")) return false;
        for (uint32_t i = 0; i < n; ++i) {
            uint32_t r;
            if (!u32(r)) return false;
            p->defaultParamRegs.push_back(r);
        }
        if (!count(n, kMaxCodeSize, "instructions")) return false;
        for (uint32_t i = 0; i < n; ++i) {
            Instr ins;
            if (!u16(ins.op) || !u16(ins.a) || !u16(ins.b) || !u16(ins.c)) return false;
            // Instructions are stored as read; opcodes and operands wait for ValidateProto, once
            // the lists they refer to are complete.
            p->code.push_back(ins);
        }
        if (!count(n, kMaxTableSize, "functions")) return false;
        for (uint32_t i = 0; i < n; ++i) {
            Value child;
            // The recursive call ends with the child's own validation, so each child has passed it
            // before its parent is checked.
            if (!proto(child, depth + 1)) return false;
            FuncProto *c = child.proto();
            p->children.push_back(c);
            AddRef(c); // once it is in: a failed push_back keeps no reference
        }
        // The flag is true for the outermost function only, which is the one that becomes a
        // closure directly.
        return ValidateProto(p, depth == 0, err);
    }
};

// Stores the message as the VM's last error and returns SQ_ERROR, so that callers can fail in one
// statement.
SQRESULT Fail(SQVM *v, const std::string &msg) {
    v->lastError = Value(v->ss->intern(msg));
    return SQ_ERROR;
}

} // namespace

// Serializes the closure on top of the stack and leaves it there. Only its prototype is written,
// not its bound environment or evaluated default values. On an error writef may already have
// received part of the file.
SQRESULT sq_writeclosure(HSQUIRRELVM v, SQWRITEFUNC writef, SQUserPointer up) {
    if (v->top <= v->apiBase) return Fail(v, "not enough params in the stack");
    const Value &top = v->stack[v->top - 1];
    if (top.tag() != TAG_CLOSURE) return Fail(v, "closure expected");
    const FuncProto *p = top.closure()->proto;
    // Captured variables live in the closure and have no place in the format. Only the root is
    // tested: nested functions may have free variables, which are written as descriptions of where
    // to capture them.
    if (!p->outers.empty())
        return Fail(v, "a closure with free variables bound cannot be serialized");
    try {
        Writer w{writef, up, {}, {}};
        w.buf.append((const char *)kHead, sizeof kHead);
        w.u32(kFormatVersion);
        if (!w.proto(p, 0)) return Fail(v, w.err);
        w.buf.append(kTail, sizeof kTail);
        if (!w.flush()) return Fail(v, w.err);
        return SQ_OK;
    } catch (std::bad_alloc &) {
        return Fail(v, "out of memory");
    }
}

// Rebuilds a closure from the data and pushes it. The push comes last, after the end marker has
// matched, so a failed read leaves no closure on the stack.
SQRESULT sq_readclosure(HSQUIRRELVM v, SQREADFUNC readf, SQUserPointer up) {
    try {
        Reader r{v, readf, up, {}};
        unsigned char head[sizeof kHead];
        if (!r.bytes(head, sizeof head)) return Fail(v, r.err);
        if (std::memcmp(head, kHead, sizeof head) != 0)
            return Fail(v, "invalid closure: not a closure file");
        uint32_t version;
        if (!r.u32(version)) return Fail(v, r.err);
        // Compared before the tree is read, because another version may lay out its fields or
        // operands differently.
        if (version != kFormatVersion)
            return Fail(v, "invalid closure: unsupported format version");
        Value root;
        if (!r.proto(root, 0)) return Fail(v, r.err);
        char tail[sizeof kTail];
        if (!r.bytes(tail, sizeof tail)) return Fail(v, r.err);
        if (std::memcmp(tail, kTail, sizeof tail) != 0)
            return Fail(v, "invalid closure: bad end marker");
        Value c = MakeClosure(v, root.proto());
        v->push(c);
        return SQ_OK;
    } catch (std::bad_alloc &) {
        return Fail(v, "out of memory");
    } catch (ScriptError &) {
        // Unlike the other failures, this one sets no message of its own.
        return SQ_ERROR;
    }
}
