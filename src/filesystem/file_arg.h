// A file named by a script function's string argument, opened through the sandbox. The whole
// string goes to the sandbox, so a NUL byte in a name is refused rather than cut off.
#pragma once

#include "filesystem/file.h"
#include "filesystem/filesystem.h"
#include "script/binding.h"

#include <string_view>

namespace tovrak {

// The argument's text; empty, with the call failed, when it is no string.
inline std::string_view FileNameArg(ScriptCall &call, int arg) {
    return call.text(arg, "filename");
}

// A new File (the caller's reference), or null with "Could not open file" raised.
inline File *OpenFileFor(ScriptCall &call, std::string_view filename, int mode = FILE_MODE_READ) {
    File *file = OpenScriptFile(filename, mode);
    if (!file) call.fail("Could not open file");
    return file;
}

} // namespace tovrak
