/*
 * Reads native-call arguments off the VM stack, converts and compares them, and pushes elements or
 * stack records back as results. Conversions share one rule: arg_int() sends floats through
 * float_to_int(), and slice_range() reads its bounds through arg_int(). Lookups by key or index
 * treat a miss as an answer, so they clear the VM error that the failed raw read left and push
 * null or false. Functions that take only a VM are script methods: their object is at stack index
 * 1 and their return value is the number of results on top.
 */
#include "baselib/util.h"
#include "baselib/vm_services.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace sqbase {

// A bool counts as 0 or 1 and a float is cut toward zero by float_to_int(), so 2.9 reads as 2 and
// -2.9 as -2. The remaining types go to sq_getinteger(), whose status is not looked at, so callers
// must have the type checked beforehand.
SQInteger arg_int(HSQUIRRELVM v, SQInteger idx) {
    if (sq_gettype(v, idx) == OT_BOOL) {
        SQBool b = SQFalse;
        sq_getbool(v, idx, &b);
        return b ? 1 : 0;
    }
    if (sq_gettype(v, idx) == OT_FLOAT) {
        SQFloat f = 0;
        sq_getfloat(v, idx, &f);
        return float_to_int(f);
    }
    SQInteger i = 0;
    sq_getinteger(v, idx, &i);
    return i;
}

// The range test is negated on purpose: both comparisons are false for NaN, which therefore takes
// the INT32_MIN branch as well. The upper bound is exclusive because 2147483648.0f is one past the
// largest integer.
SQInteger float_to_int(SQFloat f) {
    // cvttss2si answers the "integer indefinite" value for anything it cannot represent.
    if (!(f >= -2147483648.0f && f < 2147483648.0f)) return INT32_MIN;
    return static_cast<SQInteger>(f);
}

bool parse_number(const SQChar *s, SQInteger base, bool *isfloat, SQInteger *i, SQFloat *f) {
    // Above base 13 'e' is a digit, so only '.' marks a float there.
    bool float_text = false;
    // The scan covers the whole text, beyond the leading number too: "12 apples" in base 10 has an
    // 'e' and so gives the float 12.0, while "1e3" in base 16 is the integer 483.
    for (const SQChar *p = s; *p; ++p) {
        if (*p == '.' || (base <= 13 && (*p == 'e' || *p == 'E'))) {
            float_text = true;
            break;
        }
    }
    *isfloat = float_text;
    if (float_text) {
        char *end = nullptr;
        double d = std::strtod(s, &end);
        if (end == s) return false;
        *f = static_cast<SQFloat>(d);
        return true;
    }
    // strtol rejects such bases without consuming anything; the reference then reads 0.
    if (base < 0 || base == 1 || base > 36) {
        *i = 0;
        return true;
    }
    char *end = nullptr;
    errno = 0;
    // Base 0 lets the prefix decide, so "0x10" gives 16. Reading 64 bits first leaves room to
    // clamp: "3000000000" becomes 2147483647. Text after the digits is ignored.
    long long n = std::strtoll(s, &end, static_cast<int>(base));
    if (end == s) return false;
    // A 32-bit strtol clamps to its long range.
    if (n > INT32_MAX) n = INT32_MAX;
    if (n < INT32_MIN) n = INT32_MIN;
    *i = static_cast<SQInteger>(n);
    return true;
}

const SQChar *raw_type_name(SQObjectType t) {
    switch (t) {
    case OT_NULL: return "null";
    case OT_INTEGER: return "integer";
    case OT_FLOAT: return "float";
    case OT_BOOL: return "bool";
    case OT_STRING: return "string";
    case OT_TABLE: return "table";
    case OT_ARRAY: return "array";
    case OT_USERDATA: return "userdata";
    case OT_CLOSURE:
    case OT_NATIVECLOSURE:
    case OT_FUNCPROTO: return "function";
    case OT_GENERATOR: return "generator";
    case OT_USERPOINTER: return "userpointer";
    case OT_THREAD: return "thread";
    case OT_CLASS: return "class";
    case OT_INSTANCE: return "instance";
    case OT_WEAKREF: return "weakref";
    case OT_OUTER: return "outer";
    }
    return "unknown";
}

bool values_equal(HSQUIRRELVM v, SQInteger idx1, SQInteger idx2) {
    SQObjectType t1 = sq_gettype(v, idx1), t2 = sq_gettype(v, idx2);
    if (t1 != t2) {
        if ((t1 & SQOBJECT_NUMERIC) && (t2 & SQOBJECT_NUMERIC)) {
            // The x87 build compares an int with a float exactly; double holds both exactly.
            SQInteger i = 0;
            SQFloat f = 0;
            sq_getinteger(v, t1 == OT_INTEGER ? idx1 : idx2, &i);
            sq_getfloat(v, t1 == OT_FLOAT ? idx1 : idx2, &f);
            // In float arithmetic 16777217 would round to 16777216.0 and compare equal to it; in
            // double the two stay different.
            return static_cast<double>(i) == static_cast<double>(f);
        }
        return false;
    }
    switch (t1) {
    case OT_NULL: return true;
    case OT_INTEGER: {
        SQInteger a = 0, b = 0;
        sq_getinteger(v, idx1, &a);
        sq_getinteger(v, idx2, &b);
        return a == b;
    }
    case OT_FLOAT: {
        SQFloat a = 0, b = 0;
        sq_getfloat(v, idx1, &a);
        sq_getfloat(v, idx2, &b);
        return a == b;
    }
    case OT_BOOL: {
        SQBool a = 0, b = 0;
        sq_getbool(v, idx1, &a);
        sq_getbool(v, idx2, &b);
        return (a != 0) == (b != 0);
    }
    case OT_STRING: {
        const SQChar *a = nullptr, *b = nullptr;
        SQInteger la = 0, lb = 0;
        sq_getstringandsize(v, idx1, &a, &la);
        sq_getstringandsize(v, idx2, &b, &lb);
        // The lengths are compared first, so memcmp() stays within both strings, and embedded zero
        // bytes take part in the comparison.
        return la == lb && std::memcmp(a, b, static_cast<size_t>(la)) == 0;
    }
    default: {
        HSQOBJECT a, b;
        sq_getstackobj(v, idx1, &a);
        sq_getstackobj(v, idx2, &b);
        // Other types are equal when they are the same object: two tables with equal contents are
        // not.
        return a._bits == b._bits;
    }
    }
}

bool slice_range(HSQUIRRELVM v, SQInteger len, SQInteger *start, SQInteger *end) {
    SQInteger top = sq_gettop(v);
    SQInteger s = top >= 2 ? arg_int(v, 2) : 0;
    SQInteger e = top >= 3 ? arg_int(v, 3) : len;
    if (s < 0) s += len;
    if (e < 0) e += len;
    // With len 5, the arguments -3 and -1 resolve to 2 and 4. Once end >= start is known, the two
    // tests below are enough to give 0 <= start <= end <= len.
    if (e < s) {
        sq_throwerror(v, "wrong indexes");
        return false;
    }
    if (e > len || s < 0) {
        sq_throwerror(v, "slice out of range");
        return false;
    }
    *start = s;
    *end = e;
    return true;
}

void push_element(HSQUIRRELVM v, SQInteger array_idx, SQInteger i) {
    sq_pushinteger(v, i);
    if (SQ_FAILED(sq_rawget(v, array_idx))) {
        sq_reseterror(v);
        sq_pushnull(v);
    }
}

void push_stored_element(HSQUIRRELVM v, SQInteger array_idx, SQInteger i) {
    SQInteger n = 0;
    HSQOBJECT *items = sqi_arraydata(v, array_idx, &n);
    if (i >= 0 && i < n)
        sq_pushobject(v, items[i]);
    else
        sq_pushnull(v);
}

SQInteger callback_args(HSQUIRRELVM v, SQInteger idx) {
    SQInteger nparams = 0, nfree = 0;
    if (SQ_FAILED(sq_getclosureinfo(v, idx, &nparams, &nfree))) return 1;
    // A native without an exact count takes everything.
    if (sq_gettype(v, idx) == OT_NATIVECLOSURE && nparams <= 0) return 3;
    // nparams counts `this`: a callback with two declared parameters has 3 and gets 2 arguments.
    // One with just `this` still gets 1, and 5 or more are cut to 3.
    if (nparams < 2) return 1;
    if (nparams > 4) return 3;
    return nparams - 1;
}

bool push_stack_infos(HSQUIRRELVM v, SQInteger level) {
    SQStackInfos si;
    if (level < 0) {
        // no frame: a record that says so, as the reference gives
        si.funcname = nullptr;
        si.source = nullptr;
        si.line = 0;
    } else if (SQ_FAILED(sq_stackinfos(v, level, &si))) {
        return false;
    }
    sq_newtable(v);
    sq_pushstring(v, "func", -1);
    sq_pushstring(v, si.funcname ? si.funcname : "unknown", -1);
    sq_newslot(v, -3, SQFalse);
    sq_pushstring(v, "src", -1);
    sq_pushstring(v, si.source ? si.source : "unknown", -1);
    sq_newslot(v, -3, SQFalse);
    sq_pushstring(v, "line", -1);
    sq_pushinteger(v, si.line);
    sq_newslot(v, -3, SQFalse);
    sq_pushstring(v, "locals", -1);
    sq_newtable(v);
    for (SQUnsignedInteger seq = 0; level >= 0; ++seq) {
        const SQChar *name = sqi_stacklocal(v, static_cast<SQUnsignedInteger>(level), seq);
        if (!name) break;
        sq_pushstring(v, name, -1);
        // The local's value already lies under its name, so it is copied above it. The stack is
        // then locals table, value, name, value, which puts the table at -4; the pop drops the
        // first copy.
        sq_push(v, -2);
        sq_newslot(v, -4, SQFalse);
        sq_pop(v, 1);
    }
    sq_newslot(v, -3, SQFalse);
    return true;
}

SQInteger len(HSQUIRRELVM v) {
    sq_pushinteger(v, sq_getsize(v, 1));
    return 1;
}

SQInteger weakref(HSQUIRRELVM v) {
    sq_weakref(v, 1);
    return 1;
}

SQInteger rawin(HSQUIRRELVM v) {
    bool found = SQ_SUCCEEDED(sq_rawget(v, 1));
    if (!found) sq_reseterror(v);
    sq_pushbool(v, found ? SQTrue : SQFalse);
    return 1;
}

} // namespace sqbase
