/*
 * Turns one Squirrel source file into the serialized closure that the engine loads. CompileScript
 * does the work: it reads the text, compiles it in a short-lived VM and has WriteObject put the
 * closure into a Blob, whose bytes go to the caller. PrecompileScript adds the step of storing
 * those bytes beside the source. Compile errors come back through a process-wide sink pointer that
 * is set just around the compiler call, so two compiles must not run at the same time.
 */
#include "tools/script_compiler.h"

#include "core/blob.h"
#include "script/object_reader.h"

#include <squirrel.h>

#include <fstream>
#include <iterator>
#include <system_error>

namespace tovrak::tools {

namespace {

// The compiler reports through a callback; the position goes into the result of the file
// being compiled, under its OS path so that editors can jump to it.
struct CompileErrorSink {
    std::string osPath;
    std::string text;
};
// Points at a local of CompileScript, so it is non-null only while the compiler call runs and is
// cleared before that local goes away.
CompileErrorSink *g_sink = nullptr;

// The compiler's own source name is ignored, since it is the engine's "/data/..." name. The text
// reads like "game/main.nut:12:5: error: ...", and a null description leaves the part after
// "error: " empty.
void OnCompileError(HSQUIRRELVM, const SQChar *description, const SQChar *, SQInteger line,
                    SQInteger column) {
    if (!g_sink) return;
    g_sink->text = g_sink->osPath + ":" + std::to_string(line) + ":" + std::to_string(column) +
                   ": error: " + (description ? description : "");
}

// Binary mode passes the bytes on unchanged. An empty file is read successfully as empty text.
bool ReadSource(const std::filesystem::path &path, std::string &text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    text.assign(std::istreambuf_iterator<char>(in), {});
    return !in.bad();
}

// A VM of its own per file: nothing a script's compilation leaves behind reaches the next.
class CompilerVM {
  public:
    CompilerVM() : v_(sq_open(1024)) {
        if (v_) sq_setcompilererrorhandler(v_, OnCompileError);
    }
    ~CompilerVM() {
        if (v_) sq_close(v_);
    }
    // A copy would close the same VM a second time in its destructor.
    CompilerVM(const CompilerVM &) = delete;
    CompilerVM &operator=(const CompilerVM &) = delete;
    HSQUIRRELVM get() const { return v_; }

  private:
    // Null when sq_open failed; CompileScript checks for that before using it.
    HSQUIRRELVM v_;
};

// Written under a temporary name and renamed, so a reader never meets half a file.
bool WriteWhole(const std::filesystem::path &path, const std::vector<unsigned char> &bytes) {
    std::filesystem::path partial = path;
    partial += ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
        out.close();
        // A failed open, write or final flush all leave the stream in a failed state, so one test
        // after close covers the three.
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(partial, ignored);
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(partial, path, error);
    if (error) std::filesystem::remove(partial, error);
    return !error;
}

} // namespace

// Works on the path alone and swaps just the last extension: "a.b.nut" becomes "a.b.nutc".
std::filesystem::path CompiledPath(const std::filesystem::path &source) {
    std::filesystem::path compiled = source;
    compiled.replace_extension(".nutc");
    return compiled;
}

CompileResult CompileScript(const std::filesystem::path &source, const std::string &sourceName,
                            std::vector<unsigned char> &compiled) {
    CompileResult result;
    // Cleared first, so that a failure leaves the caller with no bytes from an earlier script.
    compiled.clear();
    std::string text;
    if (!ReadSource(source, text)) {
        result.error = source.string() + ": error: cannot read the file";
        return result;
    }
    // Closed by its destructor on each return below. The compiled closure lives on its stack, so
    // it has to outlast WriteObject.
    CompilerVM vm;
    HSQUIRRELVM v = vm.get();
    if (!v) {
        result.error = source.string() + ": error: cannot create a script VM";
        return result;
    }
    CompileErrorSink sink{source.string(), {}};
    g_sink = &sink;
    // SQTrue makes the compiler call the error handler. On success the closure is left on top of
    // the stack, where WriteObject finds it at -1.
    const bool ok = SQ_SUCCEEDED(sq_compilebuffer(
        v, text.data(), static_cast<SQInteger>(text.size()), sourceName.c_str(), SQTrue));
    g_sink = nullptr;
    if (!ok) {
        // The sink stays empty when the compile fails without calling the handler, as when memory
        // runs out; a general message then stands in.
        result.error =
            sink.text.empty() ? source.string() + ": error: does not compile" : sink.text;
        return result;
    }
    // The engine reads a .nutc as one serialized object: the closure record.
    Blob *bytes = Blob::Create(0);
    if (bytes && WriteObject(v, -1, bytes)) {
        // Copied out before drop gives up the blob that owns the buffer.
        compiled.assign(bytes->getBuffer(), bytes->getBuffer() + bytes->getSize());
        result.ok = true;
    } else {
        result.error = source.string() + ": error: cannot serialize the compiled script";
    }
    if (bytes) bytes->drop();
    return result;
}

CompileResult PrecompileScript(const std::filesystem::path &source, const std::string &sourceName) {
    std::vector<unsigned char> compiled;
    CompileResult result = CompileScript(source, sourceName, compiled);
    // Returning before anything is written keeps an existing .nutc in place when the source no
    // longer compiles.
    if (!result.ok) return result;
    const std::filesystem::path target = CompiledPath(source);
    if (!WriteWhole(target, compiled)) {
        result.ok = false;
        result.error = target.string() + ": error: cannot write the compiled script";
    }
    return result;
}

} // namespace tovrak::tools
