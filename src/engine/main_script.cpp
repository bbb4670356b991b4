#include "engine/main_script.h"

#include "engine/log.h"
#include "filesystem/file.h"
#include "filesystem/filesystem.h"
#include "script/object_reader.h"
#include "script/vm.h"

#include <squirrel.h>

namespace tovrak {

namespace {

// Leaves the compiled closure on the stack; false once the failure is logged.
bool LoadMainClosure(Log &log, HSQUIRRELVM v, const std::string &mainScript) {
    const std::string source = "/data/" + mainScript + ".nut";
    if (ScriptPathExists(source)) {
        File *file = OpenScriptFile(source, FILE_MODE_READ);
        const bool ok = file && CompileFromStream(file, file->getName(), 0);
        if (file) file->drop();
        if (!ok) LogError(log) << "Could not compile '" << source << "': " << GetLastScriptError();
        return ok;
    }
    const std::string bytecode = "/data/" + mainScript + ".nutc";
    if (ScriptPathExists(bytecode)) {
        const SQInteger top = sq_gettop(v);
        File *file = OpenScriptFile(bytecode, FILE_MODE_READ);
        bool ok = file && ReadObject(v, file);
        if (ok && sq_gettype(v, -1) != OT_CLOSURE) {
            sq_settop(v, top);
            SetLastScriptError("not a compiled script");
            ok = false;
        }
        if (!file) SetLastScriptError("could not open file");
        if (file) file->drop();
        if (!ok)
            LogError(log) << "Could not load bytecode from '" << bytecode
                          << "': " << GetLastScriptError();
        return ok;
    }
    LogError(log) << "Could not find main script '" << mainScript << "'";
    return false;
}

} // namespace

void RunMainScript(Log &log, const std::string &mainScript, const std::vector<std::string> &args) {
    HSQUIRRELVM v = GetScriptVM();
    const SQInteger top = sq_gettop(v);
    if (!LoadMainClosure(log, v, mainScript)) return;

    sq_pushroottable(v);
    if (SQ_FAILED(sq_call(v, 1, SQFalse, SQTrue))) {
        LogError(log) << "Could not evaluate main script: " << GetLastScriptError();
        sq_settop(v, top);
        return;
    }
    sq_settop(v, top);

    sq_pushroottable(v);
    sq_pushstring(v, "main", -1);
    if (SQ_FAILED(sq_rawget(v, -2))) {
        LogError(log) << "Could not call main function, symbol not defined";
        sq_settop(v, top);
        return;
    }
    if (sq_gettype(v, -1) != OT_CLOSURE) {
        LogError(log) << "Could not call main function, symbol defined, but is not a function";
        sq_settop(v, top);
        return;
    }
    sq_pushroottable(v);
    for (const std::string &arg : args)
        sq_pushstring(v, arg.c_str(), static_cast<SQInteger>(arg.size()));
    if (SQ_FAILED(sq_call(v, static_cast<SQInteger>(args.size()) + 1, SQFalse, SQTrue)))
        LogError(log) << "Unhandled script exception: " << GetLastScriptError();
    sq_settop(v, top);
    LogInfo(log) << "Exiting";
}

} // namespace tovrak
