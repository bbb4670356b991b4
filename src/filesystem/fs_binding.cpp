/*
 * Offers the script path queries to Squirrel as global functions. Functions that take one path sit
 * in the table as Native or Checked wrappers, while renaming and listing have bodies of their own
 * for an optional argument and an array result. Both bodies keep one order: read the arguments,
 * stop if one was bad, then go to the file system.
 */
#include "filesystem/fs_binding.h"

#include "filesystem/filesystem.h"

#include <string>
#include <vector>

namespace tovrak {

namespace {

SQInteger RenameFile(HSQUIRRELVM v) {
    ScriptCall call(v);
    // the optional third argument leaves the two-argument call and its messages as they were
    if (call.count() != 3) call.arity(2);
    const std::string_view from = call.text(1, "filenameFrom");
    const std::string_view to = call.text(2, "filenameTo");
    const bool replace = call.boolean(3, "replace", false);
    // Bad arguments are noted by the call object and tested once here, so no rename starts with a
    // path that failed to convert.
    if (call.failed()) return call.result();
    if (!RenameScriptPath(from, to, replace))
        return call.fail("Could not rename file or directory");
    return ReturnNothing();
}

SQInteger EnumerateFiles(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.arity(1);
    const std::string_view directory = call.text(1, "directory");
    if (call.failed()) return call.result();
    std::vector<std::string> names;
    // An empty directory is a success with no names; the error is for a path that is refused or
    // cannot be opened.
    if (!ListScriptDirectory(directory, names)) return call.fail("Could not get file list");
    return ReturnStringArray(v, names);
}

} // namespace

// Every function takes its paths as strings; a refused path is just a missing one.
const ScriptFunction kFileSystemFunctions[] = {
    {"FileExists", Native<ScriptPathExists, "filename">},
    {"IsFile", Native<IsScriptFile, "filename">},
    {"IsDirectory", Native<IsScriptDirectory, "filename">},
    {"GetFileSize", Native<GetScriptFileSize, "filename">},
    {"GetFileModTime", Native<GetScriptFileModTime, "filename">},
    {"CreateDirectory", Checked<CreateScriptDirectory, "Could not create directory", "directory">},
    {"RemoveFile", Checked<RemoveScriptPath, "Could not remove file or directory", "filename">},
    {"RenameFile", RenameFile},
    {"EnumerateFiles", EnumerateFiles},
    kEndOfFunctions,
};

bool RegisterFileSystemFunctions(HSQUIRRELVM v, Log &) {
    return RegisterGlobalFunctions(v, kFileSystemFunctions);
}

} // namespace tovrak
