// Shared by the library's bindings: rows of natives and constants added to a table or class.
#pragma once

#include "squirrel.h"

namespace sqstd {

// Rows end with a null name. Each native is named for stack traces and checks its arguments
// through the VM's own parameter check, so the errors are the VM's standard texts.
bool AddFunctions(HSQUIRRELVM v, const SQRegFunction *rows);

bool RegisterRegexpClass(HSQUIRRELVM v);

} // namespace sqstd
