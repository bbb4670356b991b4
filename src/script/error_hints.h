// What an error report adds so that an author knows what to fix: the engine call that failed,
// with the values it was given, and the registered name nearest to a name that does not exist.
#pragma once

#include <squirrel.h>

#include <string>

namespace tovrak {

// "Name(arg, ...)" from the arguments of the native call running on v, in their short forms.
std::string DescribeNativeCall(HSQUIRRELVM v, const std::string &function);

// For "the index 'X' does not exist": the name of a global, or of a member of a global class
// or table, nearest to X (globals first); empty when none is near enough.
std::string NearestRegisteredName(HSQUIRRELVM v, const std::string &message);

} // namespace tovrak
