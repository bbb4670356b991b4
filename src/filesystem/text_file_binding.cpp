/*
 * Gives scripts two global functions that read and write a whole text file in one call. Each
 * native reads its arguments through ScriptCall, passes the path to the text file functions and
 * turns a result other than TEXT_FILE_OK into a script error through one shared helper.
 */
#include "filesystem/text_file_binding.h"

#include "filesystem/text_file.h"
#include "script/binding.h"

#include <string>

namespace tovrak {

namespace {

// Only the open failure prints the name, through %s, so filename must end in a zero byte.
SQInteger Fail(ScriptCall &call, TextFileResult result, const char *filename) {
    switch (result) {
    case TEXT_FILE_NOT_OPENED: return call.fail("Could not open file '%s'", filename);
    case TEXT_FILE_READ_ERROR: return call.fail("Read error");
    default: return call.fail("Write error");
    }
}

SQInteger ReadTextFile(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.arity(1);
    const std::string_view filename = call.text(1, "filename");
    if (call.failed()) return call.result();
    std::string text;
    const TextFileResult result = ReadScriptTextFile(filename, text);
    if (result != TEXT_FILE_OK) return Fail(call, result, filename.data());
    // The size goes along, so a zero byte in the file does not cut the text short.
    return ReturnString(v, text.data(), static_cast<SQInteger>(text.size()));
}

SQInteger WriteTextFile(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.arity(2);
    const std::string_view filename = call.text(1, "filename");
    const std::string_view text = call.text(2, "text");
    if (call.failed()) return call.result();
    const TextFileResult result = WriteScriptTextFile(filename, text);
    if (result != TEXT_FILE_OK) return Fail(call, result, filename.data());
    return ReturnNothing();
}

const ScriptFunction kTextFileFunctions[] = {
    {"ReadTextFile", ReadTextFile},
    {"WriteTextFile", WriteTextFile},
    kEndOfFunctions,
};

} // namespace

bool RegisterTextFileFunctions(HSQUIRRELVM v, Log &) {
    return RegisterGlobalFunctions(v, kTextFileFunctions);
}

} // namespace tovrak
