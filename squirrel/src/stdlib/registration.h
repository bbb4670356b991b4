// Shared by the library's bindings: rows of natives and constants added to a table or class.
#pragma once

#include "squirrel.h"

#include <string_view>

namespace sqstd {

// Rows end with a null name. Each native is named for stack traces and checks its arguments
// through the VM's own parameter check, so the errors are the VM's standard texts.
bool AddFunctions(HSQUIRRELVM v, const SQRegFunction *rows);

bool RegisterRegexpClass(HSQUIRRELVM v);

// The string in a stack slot whose type the parameter check has made sure of, NUL bytes and all.
inline std::string_view StringArg(HSQUIRRELVM v, SQInteger index) {
    const SQChar *text = "";
    SQInteger size = 0;
    sq_getstringandsize(v, index, &text, &size);
    return {text, static_cast<size_t>(size)};
}

// Runs add on the table at the top of the stack, which it leaves as it was, out of memory or not.
bool Register(HSQUIRRELVM v, bool (*add)(HSQUIRRELVM));

} // namespace sqstd
