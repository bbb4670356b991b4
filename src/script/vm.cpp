#include "script/vm.h"

#include "core/blob.h"
#include "core/stream.h"
#include "core/log.h"
#include "filesystem/file.h"
#include "filesystem/filesystem.h"
#include "filesystem/regular_file.h"
#include "script/error_report.h"
#include "script/object_reader.h"
#include "sqstdlib.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace tovrak {

namespace {

HSQUIRRELVM g_vm = nullptr;
std::string g_lastError;
std::string g_lastCompileSource;
bool g_printOpened = false;
bool g_printEcho = false;   // prints also go to standard output
bool g_printFailed = false; // said once in the log, not at every print
Log *g_log = nullptr;

// Released at process exit by its own routine so that late users still find it.
Blob *g_sharedBuffer = nullptr;

void ReleaseSharedBuffer() {
    if (g_sharedBuffer) g_sharedBuffer->drop();
    g_sharedBuffer = nullptr;
}

void OnCompilerError(HSQUIRRELVM, const SQChar *description, const SQChar *source, SQInteger line,
                     SQInteger column) {
    g_lastError = std::string(source ? source : "") + "(" + std::to_string(line) + ":" +
                  std::to_string(column) + "): " + (description ? description : "");
}

SQInteger OnRuntimeError(HSQUIRRELVM v) {
    if (SQ_SUCCEEDED(sq_tostring(v, 2))) {
        const SQChar *text = nullptr;
        SQInteger size = 0;
        if (SQ_SUCCEEDED(sq_getstringandsize(v, -1, &text, &size)))
            g_lastError.assign(text, static_cast<size_t>(size));
        sq_poptop(v);
    }
    return 0;
}

void PrintToOutput(HSQUIRRELVM, const SQChar *format, ...) {
    SharedBuffer buffer = GetSharedBuffer(0);
    int n = 0;
    for (;;) {
        va_list args;
        va_start(args, format);
        n = std::vsnprintf(buffer.data, static_cast<size_t>(buffer.size), format, args);
        va_end(args);
        if (n < 0) return;
        if (n < buffer.size) break;
        int wanted = buffer.size * 2;
        if (n >= wanted) wanted = n + 1;
        buffer = GetSharedBuffer(wanted);
        if (buffer.size < wanted) {
            if (buffer.size == 0) return; // no memory for any of it
            n = buffer.size - 1;          // could not grow: keep what fits
            break;
        }
    }
    if (g_printEcho) {
        std::fwrite(buffer.data, 1, static_cast<size_t>(n), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
    const char *mode = g_printOpened ? "a" : "w";
    g_printOpened = true;
    // Never through a link: a game folder could point its output.txt at any file of the user.
    std::FILE *out = OpenRegularFile("output.txt", *mode == 'w' ? 1 : 2, REPLACE_LINKS);
    if (!out) {
        if (!g_printFailed && g_log)
            LogEntry(*g_log, LOG_WARNING)
                << "Could not write output.txt: " << std::strerror(errno) << "; printing is lost";
        g_printFailed = true;
        return;
    }
    std::fwrite(buffer.data, 1, static_cast<size_t>(n), out);
    std::fputc('\n', out);
    std::fclose(out);
}

bool FailScript(std::string reason) {
    g_lastError = std::move(reason);
    return false;
}

SQInteger ReadByte(SQUserPointer p) {
    signed char byte = 0;
    if (static_cast<IStream *>(p)->read(&byte, 1) != 1) return 0;
    return byte;
}

struct BudgetedStream {
    IStream *stream;
    int remaining;
};

SQInteger ReadBudgetedByte(SQUserPointer p) {
    auto *budget = static_cast<BudgetedStream *>(p);
    if (budget->remaining <= 0) return 0;
    signed char byte = 0;
    if (budget->stream->read(&byte, 1) != 1) return 0;
    --budget->remaining;
    return byte;
}

// Source read through another reader with a leading UTF-8 byte-order mark left out.
struct BomSkipper {
    SQLEXREADFUNC read;
    SQUserPointer up;
    SQInteger pending[3];
    int count, pos;
};

SQInteger ReadPastBom(SQUserPointer p) {
    auto *s = static_cast<BomSkipper *>(p);
    if (s->pos < s->count) return s->pending[s->pos++];
    return s->read(s->up);
}

SQRESULT CompileSkippingBom(SQLEXREADFUNC read, SQUserPointer up, const char *sourceName) {
    static const unsigned char kBom[3] = {0xEF, 0xBB, 0xBF};
    BomSkipper s{read, up, {}, 0, 0};
    bool mark = true;
    while (mark && s.count < 3) {
        SQInteger c = read(up);
        s.pending[s.count] = c;
        mark = c == static_cast<signed char>(kBom[s.count]);
        ++s.count;
    }
    if (mark) s.count = 0;
    return sq_compile(g_vm, ReadPastBom, &s, sourceName, SQTrue);
}

} // namespace

bool CreateScriptVM(Log &log, std::span<const ScriptRegistrar> registrars) {
    g_log = &log;
    g_vm = sq_open(1024);
    if (!g_vm) {
        LogError(log) << "Could not create Squirrel VM";
        return false;
    }
    sq_setcompilererrorhandler(g_vm, OnCompilerError);
    sq_newclosure(g_vm, OnRuntimeError, 0);
    sq_seterrorhandler(g_vm);
    InstallErrorCapture(g_vm);
    sq_setprintfunc(g_vm, PrintToOutput, PrintToOutput);
    // The language's standard library first, so that the engine's own names win a clash.
    sqstd_register_lib(g_vm);
    for (size_t i = 0; i < registrars.size(); ++i) {
        SQInteger top = sq_gettop(g_vm);
        // Creation goes on: what the routine did install stays usable.
        if (!registrars[i](g_vm, log))
            LogWarning(log) << "Script registration routine " << i + 1 << " failed";
        sq_settop(g_vm, top); // a failed routine may leave its work on the stack
    }
    return true;
}

void CloseScriptVM() {
    if (!g_vm) return;
    sq_close(g_vm);
    g_vm = nullptr;
}

HSQUIRRELVM GetScriptVM() {
    return g_vm;
}

void SetPrintEcho(bool on) {
    g_printEcho = on;
}

const std::string &GetLastScriptError() {
    return g_lastError;
}

const std::string &GetLastCompileFailureSource() {
    return g_lastCompileSource;
}

void SetLastScriptError(std::string text) {
    g_lastError = std::move(text);
}

SharedBuffer GetSharedBuffer(int requested) {
    static bool releasedAtExit = false;
    if (!g_sharedBuffer) {
        g_sharedBuffer = Blob::Create(512);
        if (!releasedAtExit) std::atexit(ReleaseSharedBuffer);
        releasedAtExit = true;
        if (!g_sharedBuffer) return {nullptr, 0}; // out of memory: the caller has no room
    }
    if (requested > 0 && requested > g_sharedBuffer->getSize()) g_sharedBuffer->resize(requested);
    return {reinterpret_cast<char *>(g_sharedBuffer->getBuffer()), g_sharedBuffer->getSize()};
}

// Only running out of memory makes a compile fail without calling the compiler's error
// handler; the reason is said all the same, never an earlier compile's text.
bool Compiled(SQRESULT result) {
    if (SQ_SUCCEEDED(result)) return true;
    if (g_lastError.empty()) g_lastError = "out of memory";
    return false;
}

bool CompileFromBuffer(const char *sourceName, const char *data, int size) {
    g_lastError.clear();
    return Compiled(sq_compilebuffer(g_vm, data, size, sourceName, SQTrue));
}

bool CompileFromStream(IStream *stream, const char *sourceName, int budget) {
    if (!stream) return false;
    g_lastError.clear();
    if (budget <= 0) return Compiled(CompileSkippingBom(ReadByte, stream, sourceName));
    BudgetedStream state{stream, budget};
    return Compiled(CompileSkippingBom(ReadBudgetedByte, &state, sourceName));
}

bool RunScriptFile(const char *scriptPath) {
    HSQUIRRELVM v = g_vm;
    SQInteger top = sq_gettop(v);
    // Every failure leaves its own reason, never the text of an earlier, unrelated error.
    std::string osPath;
    if (!ResolveScriptPath(scriptPath, osPath)) return FailScript("path not allowed");
    if (!ScriptPathExists(scriptPath)) return FailScript("file not found");
    if (!IsScriptFile(scriptPath)) return FailScript("not a regular file");
    errno = 0;
    File *file = OpenScriptFile(scriptPath, FILE_MODE_READ);
    if (!file) return FailScript(errno ? std::strerror(errno) : "could not open file");
    if (StartsWithClosure(file)) {
        // compiled code that does not load is damaged, not source text
        const bool ok = ReadObject(v, file);
        file->drop();
        if (!ok) return FailScript("invalid compiled script: " + GetLastScriptError());
    } else if (ReadObject(v, file)) {
        if (sq_gettype(v, -1) != OT_CLOSURE) {
            sq_settop(v, top);
            file->drop();
            return FailScript("not a compiled script");
        }
        file->drop();
    } else {
        file->seek(0, SEEK_ORIGIN_BEGIN);
        if (!CompileFromStream(file, file->getName(), 0)) {
            g_lastCompileSource = file->getName();
            sq_settop(v, top);
            file->drop();
            return false;
        }
        file->drop();
    }
    sq_pushroottable(v);
    bool ok = SQ_SUCCEEDED(sq_call(v, 1, SQFalse, SQTrue));
    sq_settop(v, top);
    return ok;
}

} // namespace tovrak
