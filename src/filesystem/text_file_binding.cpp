#include "filesystem/text_file_binding.h"

#include "filesystem/text_file.h"
#include "script/binding.h"

#include <string>

namespace tovrak {

namespace {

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
    SQInteger length = 0;
    const char *filename = call.string(1, "filename", &length);
    if (call.failed()) return call.result();
    std::string text;
    const TextFileResult result =
        ReadScriptTextFile(std::string_view(filename, static_cast<size_t>(length)), text);
    if (result != TEXT_FILE_OK) return Fail(call, result, filename);
    return ReturnString(v, text.data(), static_cast<SQInteger>(text.size()));
}

SQInteger WriteTextFile(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.arity(2);
    SQInteger length = 0, textLength = 0;
    const char *filename = call.string(1, "filename", &length);
    const char *text = call.string(2, "text", &textLength);
    if (call.failed()) return call.result();
    const TextFileResult result =
        WriteScriptTextFile(std::string_view(filename, static_cast<size_t>(length)),
                            std::string_view(text, static_cast<size_t>(textLength)));
    if (result != TEXT_FILE_OK) return Fail(call, result, filename);
    return ReturnNothing();
}

const ScriptFunction kTextFileFunctions[] = {
    {"ReadTextFile", "ReadTextFile", ReadTextFile},
    {"WriteTextFile", "WriteTextFile", WriteTextFile},
    {nullptr, nullptr, nullptr},
};

} // namespace

bool RegisterTextFileFunctions(HSQUIRRELVM v, Log &) {
    return RegisterGlobalFunctions(v, kTextFileFunctions);
}

} // namespace tovrak
