/*
 * Installs natives in Squirrel tables and classes, and registers the string and math libraries on
 * the root table. Register restores the stack height whether the add callback succeeds, fails or
 * runs out of memory, so AddFunctions can return early with a key and closure still pushed.
 */
#include "registration.h"

#include "include/sqstdlib.h"

#include <new>

namespace sqstd {

bool AddFunctions(HSQUIRRELVM v, const SQRegFunction *rows) {
    for (const SQRegFunction *row = rows; row->name; ++row) {
        sq_pushstring(v, row->name, -1);
        sq_newclosure(v, row->f, 0);
        // sq_newslot pops name and closure, which puts the target back on top for the next row.
        if (SQ_FAILED(sq_setparamscheck(v, row->nparamscheck, row->typemask)) ||
            SQ_FAILED(sq_setnativeclosurename(v, -1, row->name)) ||
            SQ_FAILED(sq_newslot(v, -3, SQFalse)))
            return false;
    }
    return true;
}

bool Register(HSQUIRRELVM v, bool (*add)(HSQUIRRELVM)) {
    const SQInteger top = sq_gettop(v);
    bool ok = false;
    // Some API calls report no failure and throw instead when memory runs out.
    try {
        ok = add(v);
    } catch (std::bad_alloc &) {
        ok = false;
    }
    sq_settop(v, top);
    return ok;
}

} // namespace sqstd

extern "C" SQRESULT sqstd_register_lib(HSQUIRRELVM v) {
    const SQInteger top = sq_gettop(v);
    sq_pushroottable(v);
    const bool ok =
        SQ_SUCCEEDED(sqstd_register_stringlib(v)) && SQ_SUCCEEDED(sqstd_register_mathlib(v));
    sq_settop(v, top);
    return ok ? SQ_OK : SQ_ERROR;
}
