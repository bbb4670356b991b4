// The stand-alone interpreter: runs a script file, or compiles it to a closure file.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "sqstdlib.h"
#include "squirrel.h"

// Takes the options in a fixed order, reads the file named on the command line and leaves one
// closure on the VM's stack, loaded if the file starts like a closure file and compiled otherwise.
// That closure is then dumped, written to a file or called with the remaining arguments. Compile
// errors go through CompileError, which looks up the script text in g_source to adjust the column.
// The exit status is 2 for wrong usage, 1 for a failure, and otherwise the integer the script
// returned, or 0.
static void PrintOut(HSQUIRRELVM, const SQChar *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(stdout, fmt, ap);
    va_end(ap);
}

static void PrintErr(HSQUIRRELVM, const SQChar *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(stderr, fmt, ap);
    va_end(ap);
}

// A view, not a copy: it is valid only while the string passed to CompileSource lives.
static std::string_view g_source; // the script being compiled, for the error report

// The line ended by the first line break that is not inside a comment or a verbatim string.
static int FirstLineBreak(std::string_view s) {
    int line = 1;
    size_t i = 0, n = s.size();
    // Gives '\0' past the end, so looking one character ahead needs no bounds check.
    auto at = [&](size_t k) { return k < n ? s[k] : '\0'; };
    while (i < n) {
        char c = s[i];
        if (c == '\n') return line;
        if (c == '/' && at(i + 1) == '*') {
            for (i += 2; i < n && !(s[i] == '*' && at(i + 1) == '/'); ++i)
                line += s[i] == '\n';
            i += 2;
        } else if (c == '#' || (c == '/' && at(i + 1) == '/')) {
            while (i < n && s[i] != '\n')
                ++i;
        } else if (c == '@' && at(i + 1) == '"') {
            // A doubled quote stands for one quote inside the string, so both are stepped over; a
            // single one ends it.
            for (i += 2; i < n && !(s[i] == '"' && at(i + 1) != '"'); i += s[i] == '"' ? 2 : 1)
                line += s[i] == '\n';
            ++i;
        } else if (c == '"' || c == '\'') {
            // A backslash skips the next character, so \" does not close the string. An unclosed
            // string stops at the line break, which the outer loop then returns.
            for (++i; i < n && s[i] != c && s[i] != '\n'; ++i)
                i += s[i] == '\\';
            if (at(i) == c) ++i;
        } else {
            ++i;
        }
    }
    return -1;
}

// The report numbers columns from 0 until the first line break between tokens, as the
// reference interpreter does; the compiler gives the 1-based column just past the token.
static void CompileError(HSQUIRRELVM, const SQChar *desc, const SQChar *source, SQInteger line,
                         SQInteger column) {
    int firstBreak = FirstLineBreak(g_source);
    if (firstBreak < 0 || firstBreak >= line) --column;
    std::fprintf(stderr, "%s line = (%d) column = (%d) : error %s\n", source, (int)line,
                 (int)column, desc);
}

static bool ReadFile(const char *path, std::string &out) {
    std::FILE *f = std::fopen(path, "rb");
    if (!f) return false;
    char buf[65536];
    size_t n;
    bool ok = true;
    try {
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            out.append(buf, n);
    } catch (std::bad_alloc &) {
        // Caught here so that the file is still closed; the caller reports it like a file that
        // cannot be opened.
        ok = false;
    }
    std::fclose(f);
    return ok;
}

static SQInteger WriteToFile(SQUserPointer up, SQUserPointer data, SQInteger size) {
    return (SQInteger)std::fwrite(data, 1, (size_t)size, (std::FILE *)up);
}

static SQInteger ReadFromFile(SQUserPointer up, SQUserPointer data, SQInteger size) {
    return (SQInteger)std::fread(data, 1, (size_t)size, (std::FILE *)up);
}

void sqi_dumpclosure(HSQUIRRELVM v, SQInteger idx);

// A UTF-8 byte-order mark at the start of the file is not part of the script.
static SQRESULT CompileSource(HSQUIRRELVM v, const std::string &src, const char *path) {
    // compare clamps to the string's length, so files shorter than three bytes are handled too.
    size_t skip = src.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    g_source = std::string_view(src).substr(skip);
    return sq_compilebuffer(v, src.data() + skip, (SQInteger)(src.size() - skip), path, SQTrue);
}

static int Usage() {
    std::fprintf(stderr, "usage: sq [-v] [-d] [-c out.cnut] file.nut [args...]\n");
    return 2;
}

// Only a string error is shown; any other value reads "unknown", as in the reference.
static void ReportError(HSQUIRRELVM v) {
    sq_getlasterror(v);
    const SQChar *s = "unknown";
    if (sq_gettype(v, -1) == OT_STRING) sq_getstring(v, -1, &s);
    std::fprintf(stderr, "\nAN ERROR HAS OCCURRED [%s]\n", s);
    sq_pop(v, 1);
}

int main(int argc, char **argv) {
    int i = 1;
    const char *compileOut = nullptr;
    if (i < argc && std::strcmp(argv[i], "-v") == 0) {
        std::printf("%s\n", SQUIRREL_VERSION);
        return 0;
    }
    bool dump = false;
    // The order is fixed: -d is recognised only before -c, and after "-c out.cnut" it would be
    // taken as the script's path.
    if (i < argc && std::strcmp(argv[i], "-d") == 0) {
        dump = true;
        ++i;
    }
    if (i < argc && std::strcmp(argv[i], "-c") == 0) {
        // Both the output and the script must follow: "sq -c out.cnut" has argc 3, and 1 + 2 >= 3
        // leads to the usage text.
        if (i + 2 >= argc) return Usage();
        compileOut = argv[i + 1];
        i += 2;
    }
    if (i >= argc) return Usage();
    const char *path = argv[i++];
    std::string src;
    if (!ReadFile(path, src)) {
        std::fprintf(stderr, "cannot open %s\n", path);
        return 1;
    }
    HSQUIRRELVM v = sq_open(1024);
    if (!v) {
        std::fprintf(stderr, "out of memory\n");
        return 1;
    }
    sq_setprintfunc(v, PrintOut, PrintErr);
    sqstd_register_lib(v);
    sq_setcompilererrorhandler(v, CompileError);
    int status = 0;
    // The size test comes first to keep both indexes valid, and the casts are needed because char
    // may be signed.
    bool compiled =
        src.size() >= 2 && (unsigned char)src[0] == 0xFA && (unsigned char)src[1] == 0xFA;
    if (compiled) {
        // The bytes in src only served to tell the kind of file; the reader takes its data from
        // the start of the file again.
        std::FILE *f = std::fopen(path, "rb");
        SQRESULT r = sq_readclosure(v, ReadFromFile, f);
        std::fclose(f);
        if (SQ_FAILED(r)) {
            ReportError(v);
            sq_close(v);
            return 1;
        }
    } else if (SQ_FAILED(CompileSource(v, src, path))) {
        sq_getlasterror(v);
        const SQChar *s = "";
        sq_getstring(v, -1, &s);
        std::printf("Error [%s]\n", s);
        sq_close(v);
        return 1;
    }
    // Tested before compileOut, so with both options the closure is dumped and no file is written.
    if (dump) {
        sqi_dumpclosure(v, -1);
        sq_close(v);
        return 0;
    }
    if (compileOut) {
        std::FILE *f = std::fopen(compileOut, "wb");
        if (!f || SQ_FAILED(sq_writeclosure(v, WriteToFile, f))) {
            if (f) std::fclose(f);
            std::fprintf(stderr, "cannot write %s\n", compileOut);
            sq_close(v);
            return 1;
        }
        std::fclose(f);
        sq_close(v);
        return 0;
    }
    sq_pushroottable(v);
    for (int k = i; k < argc; ++k)
        sq_pushstring(v, argv[k], -1);
    // The root table is this and counts as an argument: "sq s.nut a b" has argc 4 and i 2, so 3
    // values are passed.
    if (SQ_FAILED(sq_call(v, 1 + (argc - i), SQTrue, SQTrue))) {
        ReportError(v);
        status = 1;
    } else {
        // Only an integer result sets the exit status; any other value leaves it 0.
        if (sq_gettype(v, -1) == OT_INTEGER) {
            SQInteger code = 0;
            sq_getinteger(v, -1, &code);
            status = (int)code;
        }
        sq_pop(v, 1);
    }
    std::fflush(stdout);
    sq_close(v);
    return status;
}
