// Default delegate of arrays.
#include "baselib/baselib.h"
#include "baselib/util.h"
#include "baselib/vm_services.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

using namespace sqbase;

constexpr SQInteger kMaxArraySize = 1 << 26;

SQInteger array_extend(HSQUIRRELVM v) {
    // The count is taken first so that extending an array with itself doubles it once.
    SQInteger n = sq_getsize(v, 2);
    for (SQInteger i = 0; i < n; ++i) {
        push_stored_element(v, 2, i);
        sq_arrayappend(v, 1);
    }
    sq_settop(v, 1);
    return 1;
}

SQInteger array_pop(HSQUIRRELVM v) {
    return SQ_SUCCEEDED(sq_arraypop(v, 1, SQTrue)) ? 1 : SQ_ERROR;
}

SQInteger array_top(HSQUIRRELVM v) {
    SQInteger n = sq_getsize(v, 1);
    if (n <= 0) return sq_throwerror(v, "top() on a empty array");
    push_stored_element(v, 1, n - 1);
    return 1;
}

SQInteger array_insert(HSQUIRRELVM v) {
    SQInteger pos = arg_int(v, 2);
    if (pos < 0 || pos > sq_getsize(v, 1)) return sq_throwerror(v, "index out of range");
    sq_settop(v, 3);
    if (SQ_FAILED(sq_arrayinsert(v, 1, pos))) return SQ_ERROR;
    sq_settop(v, 1);
    return 1;
}

SQInteger array_remove(HSQUIRRELVM v) {
    SQInteger pos = arg_int(v, 2);
    if (pos < 0 || pos >= sq_getsize(v, 1)) return sq_throwerror(v, "idx out of range");
    push_element(v, 1, pos);
    if (SQ_FAILED(sq_arrayremove(v, 1, pos))) return SQ_ERROR;
    return 1;
}

SQInteger array_resize(HSQUIRRELVM v) {
    SQInteger size = arg_int(v, 2);
    if (size < 0) return sq_throwerror(v, "resizing to negative length");
    if (size > kMaxArraySize) return sq_throwerror(v, "not enough memory");
    SQInteger old = sq_getsize(v, 1);
    if (sq_gettop(v) >= 3 && size > old) {
        for (SQInteger i = old; i < size; ++i) {
            sq_push(v, 3);
            sq_arrayappend(v, 1);
        }
    } else if (SQ_FAILED(sq_arrayresize(v, 1, size))) {
        return SQ_ERROR;
    }
    sq_settop(v, 1);
    return 1;
}

// Heap sort as the reference does it, children of `root` at 2*root and 2*root+1 (so the
// root's first child is itself): results with inconsistent comparators and the order in
// which errors surface depend on this exact sequence of comparisons. It sorts the array in
// place, so a failing comparison leaves it partly sorted, as the reference's sort does; the
// elements are looked up again after every call into script code, which may move them.
class Sorter {
  public:
    Sorter(HSQUIRRELVM v, bool with_func) : v_(v), func_(with_func) {
        items_ = sqi_arraydata(v, 1, &size_);
    }

    bool run() {
        SQInteger n = size_;
        bool ok = true;
        for (SQInteger i = n / 2; ok && i >= 0; --i)
            ok = sift_down(i, n - 1);
        for (SQInteger i = n - 1; ok && i >= 1; --i) {
            std::swap(items_[0], items_[static_cast<size_t>(i)]);
            ok = sift_down(0, i - 1);
        }
        return ok;
    }

  private:
    // after script code ran: the elements may have moved, and the array must keep its size
    bool reload() {
        SQInteger n = 0;
        items_ = sqi_arraydata(v_, 1, &n);
        if (n == size_) return true;
        sq_throwerror(v_, "array resized during sort operation");
        return false;
    }

    bool compare(SQInteger a, SQInteger b, SQInteger *res) {
        const HSQOBJECT x = items_[a], y = items_[b];
        if (!func_) {
            if (sq_type(x) == OT_INTEGER && sq_type(y) == OT_INTEGER) {
                SQInteger p = sq_objtointeger(&x), q = sq_objtointeger(&y);
                *res = p == q ? 0 : (p < q ? -1 : 1);
                return true;
            }
            SQInteger top = sq_gettop(v_);
            sq_pushobject(v_, x);
            sq_pushobject(v_, y);
            bool ok = SQ_SUCCEEDED(sqi_cmp(v_, top + 1, top + 2, res));
            sq_settop(v_, top);
            return ok && reload();
        }
        HSQOBJECT r;
        SQObjectType t;
        if (SQ_FAILED(sqi_call2(v_, 2, &x, &y, &r, &t))) {
            SQInteger top = sq_gettop(v_);
            sq_getlasterror(v_);
            bool is_string = sq_gettype(v_, -1) == OT_STRING;
            sq_settop(v_, top);
            if (!is_string) sq_throwerror(v_, "compare func failed");
            return false;
        }
        if (!(t & SQOBJECT_NUMERIC) && t != OT_BOOL) {
            sq_throwerror(v_, "numeric value expected as return value of the compare function");
            return false;
        }
        *res = t == OT_FLOAT ? float_to_int(sq_objtofloat(&r)) : sq_objtointeger(&r);
        return reload();
    }

    bool sift_down(SQInteger root, SQInteger bottom) {
        SQInteger res = 0;
        while (root * 2 <= bottom) {
            SQInteger child = root * 2;
            SQInteger max_child = child;
            if (child != bottom) {
                if (!compare(child, child + 1, &res)) return false;
                if (res <= 0) max_child = child + 1;
            }
            if (!compare(root, max_child, &res)) return false;
            if (res >= 0) return true;
            if (root == max_child) {
                sq_throwerror(v_, "inconsistent compare function");
                return false;
            }
            std::swap(items_[static_cast<size_t>(root)], items_[static_cast<size_t>(max_child)]);
            root = max_child;
        }
        return true;
    }

    HSQUIRRELVM v_;
    bool func_;
    HSQOBJECT *items_ = nullptr;
    SQInteger size_ = 0;
};

// Integers alone in the default order: they have one order and equal ones cannot be told
// apart, so any sort leaves what the heap sort leaves, and no comparison can fail.
bool sort_integers(HSQUIRRELVM v) {
    SQInteger n = 0;
    HSQOBJECT *items = sqi_arraydata(v, 1, &n);
    for (SQInteger i = 0; i < n; ++i)
        if (sq_type(items[i]) != OT_INTEGER) return false;
    std::sort(items, items + n, [](const HSQOBJECT &a, const HSQOBJECT &b) {
        return sq_objtointeger(&a) < sq_objtointeger(&b);
    });
    return true;
}

SQInteger array_sort(HSQUIRRELVM v) {
    if (sq_getsize(v, 1) > 1) {
        // a comparator given with extra arguments is not used: the default order applies
        const bool with_func = sq_gettop(v) == 2;
        if (with_func || !sort_integers(v)) {
            Sorter sorter(v, with_func);
            if (!sorter.run()) return SQ_ERROR;
        }
    }
    sq_settop(v, 1);
    return 1;
}

SQInteger array_slice(HSQUIRRELVM v) {
    SQInteger start = 0, end = 0;
    if (!slice_range(v, sq_getsize(v, 1), &start, &end)) return SQ_ERROR;
    sq_newarray(v, end - start);
    SQInteger dest = sq_gettop(v);
    for (SQInteger i = start; i < end; ++i) {
        sq_pushinteger(v, i - start);
        push_element(v, 1, i);
        sq_rawset(v, dest);
    }
    return 1;
}

// Reads the elements of the array at 1 one after the other for the callback loops. When a
// callback has shrunk the array, a missing element reads as the last one read, as in the
// reference's loops.
class ElementReader {
  public:
    explicit ElementReader(HSQUIRRELVM v) : v_(v) { sq_resetobject(&last_); }
    ~ElementReader() { sq_release(v_, &last_); }
    ElementReader(const ElementReader &) = delete;
    ElementReader &operator=(const ElementReader &) = delete;

    void push(SQInteger i) {
        sq_pushinteger(v_, i);
        if (SQ_SUCCEEDED(sq_rawget(v_, 1))) {
            sq_release(v_, &last_);
            sq_getstackobj(v_, -1, &last_);
            sq_addref(v_, &last_);
        } else {
            sq_reseterror(v_);
            sq_pushobject(v_, last_);
        }
    }

  private:
    HSQUIRRELVM v_;
    HSQOBJECT last_;
};

// Calls the callback at 2 with `this` = the array and the value of element i, then its
// index and the array as far as nargs asks; leaves the result on top.
bool call_element(HSQUIRRELVM v, ElementReader &reader, SQInteger i, SQInteger nargs) {
    sq_push(v, 2);
    sq_push(v, 1);
    reader.push(i);
    if (nargs >= 2) sq_pushinteger(v, i);
    if (nargs >= 3) sq_push(v, 1);
    if (SQ_FAILED(sq_call(v, nargs + 1, SQTrue, SQFalse))) return false;
    sq_remove(v, -2);
    return true;
}

SQInteger array_map(HSQUIRRELVM v) {
    SQInteger n = sq_getsize(v, 1);
    SQInteger nargs = callback_args(v, 2);
    sq_newarray(v, n);
    SQInteger dest = sq_gettop(v);
    ElementReader reader(v);
    for (SQInteger i = 0; i < n; ++i) {
        sq_pushinteger(v, i);
        if (!call_element(v, reader, i, nargs)) return SQ_ERROR;
        sq_rawset(v, dest);
    }
    return 1;
}

SQInteger array_apply(HSQUIRRELVM v) {
    SQInteger n = sq_getsize(v, 1);
    SQInteger nargs = callback_args(v, 2);
    SQInteger top = sq_gettop(v);
    ElementReader reader(v);
    for (SQInteger i = 0; i < n; ++i) {
        sq_pushinteger(v, i);
        if (!call_element(v, reader, i, nargs)) return SQ_ERROR;
        // The callback may have shrunk the array; such slots are simply not written.
        if (SQ_FAILED(sq_rawset(v, 1))) sq_reseterror(v);
        sq_settop(v, top);
    }
    sq_settop(v, 1);
    return 1;
}

SQInteger array_reduce(HSQUIRRELVM v) {
    SQInteger n = sq_getsize(v, 1);
    SQInteger first = 0;
    if (sq_gettop(v) >= 3) {
        sq_push(v, 3);
    } else if (n == 0) {
        return 0;
    } else {
        push_element(v, 1, 0);
        first = 1;
    }
    SQInteger acc = sq_gettop(v);
    ElementReader reader(v);
    for (SQInteger i = first; i < n; ++i) {
        sq_push(v, 2);
        sq_push(v, 1);
        sq_push(v, acc);
        reader.push(i);
        if (SQ_FAILED(sq_call(v, 3, SQTrue, SQFalse))) return SQ_ERROR;
        sq_remove(v, -2);
        sq_remove(v, acc);
    }
    return 1;
}

SQInteger array_filter(HSQUIRRELVM v) {
    SQInteger n = sq_getsize(v, 1);
    sq_newarray(v, 0);
    SQInteger dest = sq_gettop(v);
    ElementReader reader(v);
    for (SQInteger i = 0; i < n; ++i) {
        reader.push(i);
        SQInteger val = sq_gettop(v);
        sq_push(v, 2);
        sq_push(v, 1);
        sq_pushinteger(v, i);
        sq_push(v, val);
        if (SQ_FAILED(sq_call(v, 3, SQTrue, SQFalse))) return SQ_ERROR;
        SQBool keep = SQFalse;
        sq_tobool(v, -1, &keep);
        if (keep) {
            sq_push(v, val);
            sq_arrayappend(v, dest);
        }
        sq_settop(v, dest);
    }
    return 1;
}

SQInteger array_find(HSQUIRRELVM v) {
    SQInteger n = sq_getsize(v, 1);
    for (SQInteger i = 0; i < n; ++i) {
        push_element(v, 1, i);
        bool eq = values_equal(v, -1, 2);
        sq_pop(v, 1);
        if (eq) {
            sq_pushinteger(v, i);
            return 1;
        }
    }
    return 0;
}

} // namespace

const SQRegFunction sq_array_delegate[] = {
    {"len", len, 1, "a"},
    {"append", returns_object<sq_arrayappend>, 2, "a"},
    {"extend", array_extend, 2, "aa"},
    {"push", returns_object<sq_arrayappend>, 2, "a"},
    {"pop", array_pop, 1, "a"},
    {"top", array_top, 1, "a"},
    {"insert", array_insert, 3, "an"},
    {"remove", array_remove, 2, "an"},
    {"resize", array_resize, -2, "an"},
    {"reverse", returns_object<sq_arrayreverse>, 1, "a"},
    {"sort", array_sort, -1, "ac"},
    {"slice", array_slice, -1, "ann"},
    {"weakref", weakref, 1, nullptr},
    {"tostring", tostring, 1, "."},
    {"clear", clear, 1, "."},
    {"map", array_map, 2, "ac"},
    {"apply", array_apply, 2, "ac"},
    {"reduce", array_reduce, -2, "ac."},
    {"filter", array_filter, 2, "ac"},
    {"find", array_find, 2, "a."},
    {nullptr, nullptr, 0, nullptr},
};
