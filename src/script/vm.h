// The one script VM of the process and the services shared by every binding.
#pragma once

#include <squirrel.h>

#include <span>
#include <string>

namespace tovrak {

struct Log;
class IStream;

// A subsystem's registration routine: installs its functions, classes and constants. Each
// leaves the stack balanced; the result is ignored by the VM's creation.
using ScriptRegistrar = bool (*)(HSQUIRRELVM v, Log &log);

// Opens the VM, installs the error handlers and print, then runs the registrars in order.
bool CreateScriptVM(Log &log, std::span<const ScriptRegistrar> registrars);
// Releases every object scripts still hold; safe when no VM is open.
void CloseScriptVM();

// Null before creation and after close.
HSQUIRRELVM GetScriptVM();

// Whether what scripts print also goes to standard output (output.txt gets it either way).
void SetPrintEcho(bool on);

const std::string &GetLastScriptError();
void SetLastScriptError(std::string text);
// The name of the latest script file RunScriptFile could not compile (strings and streams
// compiled by the game are not files); an error message naming "name(LINE:COLUMN)" points
// into it.
const std::string &GetLastCompileFailureSource();

struct SharedBuffer {
    char *data;
    int size;
};
// The process-wide scratch buffer (512 bytes at first); grows to requested when larger.
SharedBuffer GetSharedBuffer(int requested);

// On success the compiled closure is on the top of the stack; the reason of a failure is
// in the last error text.
bool CompileFromBuffer(const char *sourceName, const char *data, int size);
// A budget of 0 or less reads to the end of the stream.
bool CompileFromStream(IStream *stream, const char *sourceName, int budget);
// Runs a compiled-object or source file with the root table as this; the stack is kept.
bool RunScriptFile(const char *scriptPath);

} // namespace tovrak
