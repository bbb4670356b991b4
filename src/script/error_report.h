// Where a script error happened: the call stack and the innermost script frame's locals, taken
// while the stack still holds the error's frames, and the lines that report it.
#pragma once

#include <squirrel.h>

#include <cstddef>
#include <string>
#include <vector>

namespace tovrak {

struct ScriptFrame {
    std::string function;
    std::string source; // empty for a native function
    long line = -1;
};

struct ScriptLocal {
    std::string name;
    std::string value; // a short form: numbers and strings as written, containers by size
};

struct ScriptErrorReport {
    std::string message;
    std::vector<ScriptFrame> frames; // innermost first
    std::size_t omittedFrames = 0;   // left out between the innermost and the outermost ones
    std::string localsOf;            // the innermost script function, whose locals follow
    std::vector<ScriptLocal> locals;
    std::string call;    // the engine function that raised the error, with its arguments
    std::string nearest; // for a missing name, the registered name it most likely meant
};

// Makes the VM record a report at every error that reaches its error handler, whichever
// handler the game installed.
void InstallErrorCapture(HSQUIRRELVM v);

// Called by an engine function as it raises its error, while its arguments are still on the
// stack: the report of that error then shows the call.
void NoteFailingCall(HSQUIRRELVM v, const std::string &function, const std::string &message);

// The report of the latest error; empty (no frames) after ClearErrorReport.
const ScriptErrorReport &GetErrorReport();
void ClearErrorReport();

// "source(line)" of the innermost script frame, empty when there is none.
std::string ErrorPosition(const ScriptErrorReport &report);

// The lines that follow the Error line: position, traceback, locals.
std::vector<std::string> FormatErrorReport(const ScriptErrorReport &report);

// A value as the report shows it; the value at idx is read, never called.
std::string ShortValueForm(HSQUIRRELVM v, SQInteger idx);

} // namespace tovrak
