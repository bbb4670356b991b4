// Script loading and evaluation functions, and the script side of the object format.
#include "core/blob.h"
#include "core/stream.h"
#include "script/binding.h"
#include "script/object_reader.h"
#include "script/script_classes.h"
#include "script/vm.h"
#include "filesystem/filesystem.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace tovrak {

namespace {

constexpr const char *kDefaultSourceName = "unknown";

// Names RequireScript has loaded, in load order; a new VM starts with none.
std::vector<std::string> g_loadedScripts;
// Names whose first load is still running: a script that requires itself, directly or
// through others, finds its own name here and does not load again.
std::vector<std::string> g_loadingScripts;

bool Holds(const std::vector<std::string> &names, const std::string &name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

const char *ErrorText() {
    return GetLastScriptError().c_str();
}

// On success the compiled closure is on the top of the stack: it goes to the script.
SQInteger ReturnCompiled(ScriptCall &call, bool compiled, const char *what) {
    if (!compiled) return call.fail("Could not compile %s: %s", what, ErrorText());
    return 1;
}

SQInteger Assert(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.arity(1);
    if (call.failed()) return call.result();
    SQBool truth = SQFalse;
    sq_tobool(v, 2, &truth);
    if (!truth) return call.fail("Assertion failed");
    return ReturnNothing();
}

SQInteger CompileString(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.atLeast(1);
    const std::string_view str = call.text(1, "str");
    const char *name = call.has(2) ? call.string(2, "scriptName") : kDefaultSourceName;
    if (call.failed()) return call.result();
    if (str.empty()) return call.fail("Empty string");
    return ReturnCompiled(call, CompileFromBuffer(name, str.data(), static_cast<int>(str.size())),
                          "string");
}

SQInteger CompileBlob(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.atLeast(1);
    Blob *blob = call.ref<Blob>(1, "blob", kBlobClass);
    const char *name = call.has(2) ? call.string(2, "scriptName") : kDefaultSourceName;
    const SQInteger offset = call.integer(3, "offset", 0);
    SQInteger count = call.integer(4, "count", -1);
    if (call.failed()) return call.result();
    const int size = blob->getSize();
    if (size == 0) return call.fail("Empty blob");
    if (offset < 0 || offset >= size) return call.fail("Invalid offset");
    if (count < 0) count = size - offset;
    if (count == 0 || count > size - offset) return call.fail("Invalid count");
    const char *bytes = reinterpret_cast<const char *>(blob->getBuffer()) + offset;
    return ReturnCompiled(call, CompileFromBuffer(name, bytes, static_cast<int>(count)), "blob");
}

SQInteger CompileStream(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.atLeast(1);
    IStream *stream = call.ref<IStream>(1, "stream", kStreamClass);
    const char *name = call.has(2) ? call.string(2, "scriptName") : kDefaultSourceName;
    const SQInteger count = call.integer(3, "count", -1);
    if (call.failed()) return call.result();
    if (!stream->isOpen() || !stream->isReadable()) return call.fail("Invalid stream");
    if (count == 0) return call.fail("Invalid count");
    return ReturnCompiled(call, CompileFromStream(stream, name, static_cast<int>(count)), "stream");
}

SQInteger EvaluateString(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.arity(1);
    const std::string_view str = call.text(1, "str");
    if (call.failed()) return call.result();
    if (str.empty()) return call.fail("Empty string");
    const SQInteger top = sq_gettop(v);
    if (!CompileFromBuffer(kDefaultSourceName, str.data(), static_cast<int>(str.size()))) {
        sq_settop(v, top);
        return call.fail("Could not compile string: %s", ErrorText());
    }
    sq_pushroottable(v);
    if (SQ_FAILED(sq_call(v, 1, SQTrue, SQTrue))) {
        sq_settop(v, top);
        return call.fail("Could not evaluate string: %s", ErrorText());
    }
    while (sq_gettop(v) > top + 1)
        sq_remove(v, -2); // the closure below the result
    return 1;
}

// The script path as a C string; one holding a NUL byte is refused like any path the sandbox
// does not accept.
bool RunScriptPath(const std::string &path) {
    if (path.find('\0') == std::string::npos) return RunScriptFile(path.c_str());
    SetLastScriptError("path not allowed");
    return false;
}

// Reads the one name argument of EvaluateScript and RequireScript.
std::string ScriptName(ScriptCall &call) {
    call.arity(1);
    const std::string_view name = call.text(1, "name");
    if (!call.failed() && name.empty()) call.fail("Empty script name");
    return std::string(name);
}

SQInteger EvaluateScript(HSQUIRRELVM v) {
    ScriptCall call(v);
    const std::string path = ScriptName(call);
    if (call.failed()) return call.result();
    if (!RunScriptPath(path))
        return call.fail("Could not evaluate script '%s': %s", path.c_str(), ErrorText());
    return ReturnNothing();
}

SQInteger RequireScript(HSQUIRRELVM v) {
    ScriptCall call(v);
    const std::string name = ScriptName(call);
    if (call.failed()) return call.result();
    if (Holds(g_loadedScripts, name) || Holds(g_loadingScripts, name)) return ReturnNothing();

    g_loadingScripts.push_back(name);
    bool ok = RunScriptPath(name + ".nutc");
    if (!ok) {
        // A damaged compiled form with no source beside it: its reason is the one to tell.
        const std::string compiledFailure = GetLastScriptError();
        const bool compiledExists = ScriptPathExists(name + ".nutc");
        ok = RunScriptPath(name + ".nut");
        if (!ok && compiledExists && !ScriptPathExists(name + ".nut"))
            SetLastScriptError(compiledFailure);
    }
    g_loadingScripts.erase(std::find(g_loadingScripts.begin(), g_loadingScripts.end(), name));
    if (!ok) return call.fail("Could not evaluate script '%s': %s", name.c_str(), ErrorText());
    g_loadedScripts.push_back(name);
    return ReturnNothing();
}

SQInteger GetLoadedScripts(HSQUIRRELVM v) {
    return ReturnStringArray(v, g_loadedScripts);
}

SQInteger DumpObject(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.arity(2);
    IStream *stream = call.outputStream(1, "Invalid stream");
    if (call.failed()) return call.result();
    // a file keeps what it was given in a buffer: only a flush shows that it reached the disk
    if (!WriteObject(v, 3, stream) || !stream->flush()) return call.fail("Error serializing");
    return ReturnNothing();
}

SQInteger LoadObject(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.arity(1);
    IStream *stream = call.inputStream(1, "Invalid stream");
    if (call.failed()) return call.result();
    if (!ReadObject(v, stream)) return call.fail("Error deserializing");
    return 1;
}

const ScriptFunction kLoadingFunctions[] = {
    {"Assert", Assert},
    {"CompileString", CompileString},
    {"CompileBlob", CompileBlob},
    {"CompileStream", CompileStream},
    {"EvaluateString", EvaluateString},
    {"EvaluateScript", EvaluateScript},
    {"RequireScript", RequireScript},
    {"GetLoadedScripts", GetLoadedScripts},
    {"DumpObject", DumpObject},
    {"LoadObject", LoadObject},
    kEndOfFunctions,
};

} // namespace

bool RegisterScriptLoadingFunctions(HSQUIRRELVM v, Log &) {
    g_loadedScripts.clear(); // a game restarted in a fresh VM loads its scripts again
    g_loadingScripts.clear();
    return RegisterGlobalFunctions(v, kLoadingFunctions);
}

} // namespace tovrak
