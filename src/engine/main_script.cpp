/*
 * Runs the game once in the current script VM: loads the main script from source or bytecode,
 * executes its top level so that its functions get defined, then finds main in the root table and
 * calls it. The steps work on the VM's one stack, which is cut back to its height on entry after
 * each call. A failure is logged, collected in the GameResult and ends the run, while a call
 * interrupted by a stop gives GAME_STOPPED instead.
 */
#include "engine/main_script.h"

#include "engine/game_stop.h"
#include "engine/source_excerpt.h"
#include "core/log.h"
#include "filesystem/file.h"
#include "filesystem/filesystem.h"
#include "script/error_report.h"
#include "script/object_reader.h"
#include "script/vm.h"

#include <squirrel.h>

namespace tovrak {

namespace {

// Logs one Error line and keeps it for the error screen.
void Fail(Log &log, GameResult &result, const std::string &line) {
    LogError(log) << line;
    result.outcome = GAME_FAILED;
    result.errorLines.push_back(line);
}

// Leaves the compiled closure on the stack; false once the failure is logged.
bool LoadMainClosure(Log &log, GameResult &result, HSQUIRRELVM v, const std::string &mainScript) {
    // For "game" this is "/data/game.nut". Source goes before bytecode, and source that does not
    // compile ends the run without trying the .nutc file.
    const std::string source = "/data/" + mainScript + ".nut";
    if (ScriptPathExists(source)) {
        File *file = OpenScriptFile(source, FILE_MODE_READ);
        const bool ok = file && CompileFromStream(file, file->getName(), 0);
        if (file) file->drop();
        if (ok) return true;
        Fail(log, result, "Could not compile '" + source + "': " + GetLastScriptError());
        for (const std::string &line : SourceExcerpt(source, GetLastScriptError()))
            Fail(log, result, line);
        return false;
    }
    const std::string bytecode = "/data/" + mainScript + ".nutc";
    if (ScriptPathExists(bytecode)) {
        const SQInteger top = sq_gettop(v);
        File *file = OpenScriptFile(bytecode, FILE_MODE_READ);
        bool ok = file && ReadObject(v, file);
        // A stream can hold other script objects, such as a table; one that is no closure is
        // popped, so the caller finds the stack as it was.
        if (ok && sq_gettype(v, -1) != OT_CLOSURE) {
            sq_settop(v, top);
            SetLastScriptError("not a compiled script");
            ok = false;
        }
        // Without this the message below would repeat whatever error was set last.
        if (!file) SetLastScriptError("could not open file");
        if (file) file->drop();
        if (!ok)
            Fail(log, result,
                 "Could not load bytecode from '" + bytecode + "': " + GetLastScriptError());
        return ok;
    }
    Fail(log, result, "Could not find main script '" + mainScript + "'");
    return false;
}

// A failed call into the script: a stop from outside, or the error with where it happened.
void CallFailed(Log &log, GameResult &result, HSQUIRRELVM v, const char *what) {
    // A recorded cause alone is not enough: unless the VM was interrupted, the failure is the
    // script's own and is reported as an error.
    if (sq_isinterrupted(v) && GetStopCause() != STOP_NONE) {
        LogInfo(log) << StopDescription();
        result.outcome = GAME_STOPPED;
        return;
    }
    Fail(log, result, what + GetLastScriptError());
    // a script loaded by the game that did not compile: its line, as for the main script
    for (const std::string &line :
         SourceExcerpt(GetLastCompileFailureSource(), GetLastScriptError()))
        Fail(log, result, line);
    for (const std::string &line : FormatErrorReport(GetErrorReport()))
        Fail(log, result, line);
}

// main was never entered: its parameters do not match the -arg values.
std::string MainArgumentsHint(std::size_t count) {
    return "main() was called with " + std::to_string(count) +
           (count == 1 ? " argument" : " arguments") +
           " (one per -arg value); declare it as function main(...) to take any number, "
           "in vargv";
}

} // namespace

GameResult RunMainScript(Log &log, const std::string &mainScript,
                         const std::vector<std::string> &args) {
    GameResult result;
    HSQUIRRELVM v = GetScriptVM();
    const SQInteger top = sq_gettop(v);
    if (!LoadMainClosure(log, result, v, mainScript)) return result;

    // Drops what an earlier run left, so that the frames reported belong to this call.
    ClearErrorReport();
    // The root table becomes the closure's "this", the single parameter counted in sq_call.
    sq_pushroottable(v);
    if (SQ_FAILED(sq_call(v, 1, SQFalse, SQTrue))) {
        CallFailed(log, result, v, "Could not evaluate main script: ");
        sq_settop(v, top);
        return result;
    }
    sq_settop(v, top);

    sq_pushroottable(v);
    sq_pushstring(v, "main", -1);
    // The lookup replaces the key on the stack with the value found; the raw form asks the root
    // table itself, without delegates or metamethods.
    if (SQ_FAILED(sq_rawget(v, -2))) {
        Fail(log, result, "Could not call main function, symbol not defined");
        sq_settop(v, top);
        return result;
    }
    // Only a function written in script passes; a class or a native function named main is refused
    // too.
    if (sq_gettype(v, -1) != OT_CLOSURE) {
        Fail(log, result, "Could not call main function, symbol defined, but is not a function");
        sq_settop(v, top);
        return result;
    }
    sq_pushroottable(v);
    for (const std::string &arg : args)
        sq_pushstring(v, arg.c_str(), static_cast<SQInteger>(arg.size()));
    ClearErrorReport();
    // "this" counts as a parameter, so two script arguments make the count 3.
    if (SQ_FAILED(sq_call(v, static_cast<SQInteger>(args.size()) + 1, SQFalse, SQTrue))) {
        CallFailed(log, result, v, "Unhandled script exception: ");
        // With no frames recorded, main itself was refused before it ran; the same message from a
        // call inside the script comes with frames and gets no hint.
        if (result.outcome == GAME_FAILED && GetErrorReport().frames.empty() &&
            GetLastScriptError().rfind("wrong number of parameters", 0) == 0)
            Fail(log, result, MainArgumentsHint(args.size()));
    }
    sq_settop(v, top);
    LogInfo(log) << "Exiting";
    return result;
}

} // namespace tovrak
