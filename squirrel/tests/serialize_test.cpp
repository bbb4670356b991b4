// Closure files: round trips through real scripts, and hostile input that must be refused.
#include <gtest/gtest.h>

#include "opcodes.h"

#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "squirrel.h"

namespace {

// These tests compile scripts to closure files in memory and load them back, then either compare
// what the script prints or check that a damaged file is refused. Serialize and Load connect the
// library's stream callbacks to a std::string, and Run executes the closure on top of the stack.
// The later tests build files byte by byte: ProtoSpec describes one function, WriteProto lays it
// out and File adds the magic, version and tail. The VMs share g_out for their printed text, so
// Run clears it before each call and returns a copy.
std::string g_out;

void Print(HSQUIRRELVM, const SQChar *fmt, ...) {
    char buf[8192];
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    // vsnprintf returns the length the whole text needed, not what fitted. A 9000-character text
    // therefore adds only the 8191 characters held in buf, and a negative result adds nothing.
    if (n > 0) g_out.append(buf, (size_t)n < sizeof buf ? (size_t)n : sizeof buf - 1);
}

// Owns one VM for a scope, so the handle is closed even when an ASSERT leaves the test early. Do
// not copy it: both copies would close the same handle.
struct Vm {
    HSQUIRRELVM v;
    Vm() {
        v = sq_open(1024);
        // Normal and error output share one function, so both end up in the text that gets
        // compared.
        sq_setprintfunc(v, Print, Print);
    }
    ~Vm() { sq_close(v); }
};

// Write callback: up is the std::string to append to. Returning the full size reports that every
// byte was taken.
SQInteger WriteString(SQUserPointer up, SQUserPointer data, SQInteger size) {
    static_cast<std::string *>(up)->append(static_cast<const char *>(data), (size_t)size);
    return size;
}

// Read position in a borrowed string, which must outlive the load.
struct Source {
    const std::string *data;
    size_t pos = 0;
};

SQInteger ReadSource(SQUserPointer up, SQUserPointer dst, SQInteger size) {
    auto *s = static_cast<Source *>(up);
    // Near the end the read comes back short: with 10 bytes left, a request for 16 yields 10 and
    // the next one 0. This is how a truncated file shows itself to the reader.
    size_t n = std::min((size_t)size, s->data->size() - s->pos);
    std::memcpy(dst, s->data->data() + s->pos, n);
    s->pos += n;
    return (SQInteger)n;
}

// Pushes the error value, copies its text and pops it again. The copy comes first because the
// pointer belongs to the VM's string, and the stack ends at its old height, so the call can sit
// inside a failure message.
std::string LastError(HSQUIRRELVM v) {
    sq_getlasterror(v);
    const SQChar *s = "";
    if (SQ_FAILED(sq_getstring(v, -1, &s))) s = "(not a string)";
    std::string r = s;
    sq_pop(v, 1);
    return r;
}

// Leaves the compiled closure on top of the stack on success. The source name "test" is stored
// with the code and appears again in the text that DebugInformationSurvives expects.
bool Compile(HSQUIRRELVM v, const std::string &src) {
    return SQ_SUCCEEDED(sq_compilebuffer(v, src.data(), (SQInteger)src.size(), "test", SQTrue));
}

std::string Serialize(HSQUIRRELVM v, const std::string &src) {
    std::string bytes;
    EXPECT_TRUE(Compile(v, src)) << LastError(v);
    SQInteger top = sq_gettop(v);
    EXPECT_TRUE(SQ_SUCCEEDED(sq_writeclosure(v, WriteString, &bytes))) << LastError(v);
    // The writer must leave the closure where it was, neither popping it nor leaving anything
    // above it. The pop below then restores the height from before the compile.
    EXPECT_EQ(sq_gettop(v), top);
    sq_pop(v, 1);
    return bytes;
}

// Runs the closure on top of the stack with the root table as this; returns what it printed.
std::string Run(HSQUIRRELVM v) {
    g_out.clear();
    sq_pushroottable(v);
    // The call removes its one argument, the root table, but leaves the closure for the pop below.
    // An error becomes part of the output, so a script that fails identically on both sides still
    // matches, while a failure on one side shows up as a difference.
    if (SQ_FAILED(sq_call(v, 1, SQFalse, SQTrue))) g_out += "<error: " + LastError(v) + ">";
    sq_pop(v, 1);
    return g_out;
}

// On success the closure is on top of the stack and the caller pops it. The consumed count is
// filled in on failure too.
SQRESULT Load(HSQUIRRELVM v, const std::string &bytes, size_t *consumed = nullptr) {
    Source s{&bytes};
    SQRESULT r = sq_readclosure(v, ReadSource, &s);
    if (consumed) *consumed = s.pos;
    return r;
}

// Output of a script run from source and run from its closure file in a fresh VM. The fresh VM
// compiles the source too (without running it) so compile-time constants exist there as well.
void ExpectSameOutput(const std::string &src, const std::string &what, bool debug = false) {
    std::string direct, loaded, bytes;
    {
        Vm a;
        sq_enabledebuginfo(a.v, debug ? SQTrue : SQFalse);
        bytes = Serialize(a.v, src);
        // Serialize has popped its closure, so the script is compiled a second time to be run
        // directly.
        ASSERT_TRUE(Compile(a.v, src));
        direct = Run(a.v);
    }
    {
        Vm b;
        ASSERT_TRUE(Compile(b.v, src));
        sq_pop(b.v, 1);
        // The extra bytes show whether the reader stops exactly at the end of the closure: it must
        // have consumed bytes.size() and not one byte of the padding.
        std::string padded = bytes + "trailing bytes";
        size_t used = 0;
        ASSERT_TRUE(SQ_SUCCEEDED(Load(b.v, padded, &used))) << what << ": " << LastError(b.v);
        EXPECT_EQ(used, bytes.size()) << what << ": read past the closure";
        loaded = Run(b.v);
    }
    EXPECT_EQ(direct, loaded) << what;
}

// Each script prints something, as the output is all that gets compared. Other tests depend on the
// order: EveryTruncationIsRefused takes entries 4, 6 and 7 (generator, inheritance, attributes),
// so add new scripts at the end.
const char *const kScripts[] = {
    "print(1 + 2 + \"\\n\");",
    "local a = [1, 2.5, \"x\", null, true]; foreach (i, v in a) print(i + \":\" + v + \" \");",
    "function f(x, y = 4, z = \"d\") { return x + y + z; } print(f(1) + f(1, 2) + f(1, 2, 3));",
    "function g(...) { local s = 0; foreach (v in vargv) s += v; return s; } print(g(1, 2, 3));",
    "function gen(n) { for (local i = 0; i < n; i++) yield i * i; } foreach (v in gen(5)) "
    "print(v);",
    "local n = 0; local inc = function() { n++; return function() { return n * 10; }; };"
    " print(inc()() + \" \" + n);",
    "class A { x = 1; static s = \"st\"; function get() { return x; } constructor(v) { x = v; } }"
    " class B extends A { function get() { return base.get() * 2; } } print(B(21).get() + A.s);",
    "class C </ tag = \"t\" /> { </ doc = 1 /> m = 3; } print(C.getattributes(\"m\").doc);",
    "try { throw \"boom\"; } catch (e) { print(\"caught \" + e); }",
    "local t = { a = 1, b = { c = [1, 2, 3] } }; print(t.b.c.len() + t.a);",
    "switch (3) { case 1: print(\"one\"); break; case 3: print(\"three\"); break; default: "
    "print(\"d\"); }",
    "local s = \"zero\\x00byte\"; print(s.len());",
    "local i = 0; while (true) { if (++i > 5) break; } do { i--; } while (i > 0); print(i);",
    "local f = @(x) x * 2.5; print(f(2));",
    "const K = 7; enum E { A, B = 5, C } print(K + E.C);",
    "local th = newthread(function(a) { local b = suspend(a + 1); return b * 2; });"
    " print(th.call(1)); print(th.wakeup(10));",
};

TEST(SerializeTest, RoundTripsKeepOutput) {
    for (bool debug : {false, true})
        for (const char *s : kScripts)
            ExpectSameOutput(s, s, debug);
}

// Line numbers, names and local variables travel with the code.
SQInteger RecordError(HSQUIRRELVM v) {
    // An error handler runs while the failing function's frame is still on the call stack. Level 0
    // is this handler, so level 1 is the function that threw.
    SQStackInfos si;
    if (SQ_SUCCEEDED(sq_stackinfos(v, 1, &si))) {
        g_out = std::string(si.funcname ? si.funcname : "?") + ":" + std::to_string(si.line) + ":" +
                (si.source ? si.source : "?");
        // sq_getlocal returns the name and pushes the value, hence the pop. Index 1 is the
        // parameter x in the script below.
        if (const SQChar *name = sq_getlocal(v, 1, 1)) {
            g_out += std::string(":") + name;
            sq_pop(v, 1);
        }
    }
    return 0;
}

TEST(SerializeTest, DebugInformationSurvives) {
    std::string bytes;
    {
        Vm a;
        sq_enabledebuginfo(a.v, SQTrue);
        // The throw stands on the third line of this script, which gives the 3 in the expected
        // "f:3:test:x".
        bytes = Serialize(
            a.v, "local answer = 42;\nfunction f(x) {\n  throw \"at line 3\";\n}\nf(answer);\n");
    }
    Vm b;
    ASSERT_TRUE(SQ_SUCCEEDED(Load(b.v, bytes))) << LastError(b.v);
    sq_newclosure(b.v, RecordError, 0);
    // Setting the handler pops it from the stack, which leaves the loaded closure on top for the
    // call below.
    sq_seterrorhandler(b.v);
    g_out.clear();
    sq_pushroottable(b.v);
    // The last argument must be SQTrue: without it the error handler is not called and g_out stays
    // empty.
    EXPECT_TRUE(SQ_FAILED(sq_call(b.v, 1, SQFalse, SQTrue)));
    EXPECT_EQ(g_out, "f:3:test:x");
}

std::filesystem::path CorpusDir() {
    return std::filesystem::path(SQ_CORPUS_DIR);
}

// A file that cannot be opened gives an empty string. A corpus without faults.txt therefore
// excludes nothing.
std::string ReadAll(const std::filesystem::path &p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

std::vector<std::filesystem::path> CorpusScripts() {
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    // The error_code overload does not throw, so a missing directory gives an empty list and the
    // corpus test is skipped rather than failed.
    if (!std::filesystem::is_directory(CorpusDir(), ec)) return out;
    // scripts known to break the interpreter are left to the corpus runner
    std::set<std::string> faults;
    std::istringstream fl(ReadAll(CorpusDir() / "faults.txt"));
    for (std::string line; std::getline(fl, line);) {
        std::istringstream ls(line);
        std::string name;
        // Only the first word counts: a line "foo hangs" excludes foo.nut. Blank lines yield no
        // word and lines whose first word starts with # are ignored.
        if (ls >> name && name[0] != '#') faults.insert(name);
    }
    for (auto &e : std::filesystem::directory_iterator(CorpusDir()))
        if (e.path().extension() == ".nut" && !faults.count(e.path().stem().string()))
            out.push_back(e.path());
    // Directory order is unspecified; sorting keeps the scripts picked by the every-seventh debug
    // pass the same from run to run.
    std::sort(out.begin(), out.end());
    return out;
}

TEST(SerializeTest, CorpusRoundTripsKeepOutput) {
    auto scripts = CorpusScripts();
    if (scripts.empty()) GTEST_SKIP() << "no corpus at " << CorpusDir();
    for (auto &p : scripts)
        ExpectSameOutput(ReadAll(p), p.filename().string());
    // Debug information is tried on a sample only: of 20 scripts, numbers 0, 7 and 14.
    for (size_t i = 0; i < scripts.size(); i += 7)
        ExpectSameOutput(ReadAll(scripts[i]), scripts[i].filename().string(), true);
}

TEST(SerializeTest, EveryTruncationIsRefused) {
    Vm vm;
    for (const char *s : {kScripts[4], kScripts[6], kScripts[7]}) {
        std::string bytes = Serialize(vm.v, s);
        // Tries each proper prefix, from the empty file up to one byte short of the whole. The
        // same VM takes all of them, so a refused load must leave nothing on its stack.
        for (size_t len = 0; len < bytes.size(); ++len) {
            SQInteger top = sq_gettop(vm.v);
            ASSERT_TRUE(SQ_FAILED(Load(vm.v, bytes.substr(0, len)))) << "length " << len;
            EXPECT_EQ(sq_gettop(vm.v), top);
            EXPECT_NE(LastError(vm.v).find("invalid closure"), std::string::npos);
        }
    }
}

TEST(SerializeTest, RandomCorruptionNeverCrashes) {
    std::vector<std::string> seeds;
    {
        Vm vm;
        for (const char *s : kScripts)
            seeds.push_back(Serialize(vm.v, s));
    }
    // The fixed seed gives the same damage on every run, so a failing round can be reproduced.
    std::mt19937 rng(12345);
    Vm vm;
    int loaded = 0;
    for (int round = 0; round < 20000; ++round) {
        // Cycles through the 16 scripts, so 20000 rounds use each one 1250 times.
        std::string b = seeds[round % seeds.size()];
        int flips = 1 + (int)(rng() % 4);
        for (int k = 0; k < flips; ++k) {
            size_t at = rng() % b.size();
            // Three kinds of damage: flip one bit, store a random byte, or store an extreme value,
            // which tends to turn counts and indexes into limits. A later change may hit the same
            // byte, or leave it as it was.
            switch (rng() % 3) {
            case 0: b[at] = (char)(b[at] ^ (1 << (rng() % 8))); break;
            case 1: b[at] = (char)rng(); break;
            default: b[at] = (char)(rng() % 2 ? 0xFF : 0x00); break;
            }
        }
        // A file that loads is popped without being run, so this test covers the reader and not
        // the execution of damaged code.
        if (SQ_SUCCEEDED(Load(vm.v, b))) {
            ++loaded;
            sq_pop(vm.v, 1);
        } else {
            EXPECT_FALSE(LastError(vm.v).empty());
        }
    }
    EXPECT_EQ(sq_gettop(vm.v), 0);
    EXPECT_GT(loaded, 0); // some corruptions are harmless and must still load
}

// Hand-made files: the header, then one function whose fields the cases vary.
struct ProtoSpec {
    // nparams includes this, so 1 is the smallest valid value. A stack of 2 makes registers 0 and
    // 1 the valid ones, the limits that most cases below step over.
    uint32_t nparams = 1, stackSize = 2;
    // Bit 0 marks a function with variable arguments; the "bad flags" case sets a bit that the
    // reader must reject.
    uint8_t flags = 0;
    std::vector<std::string> consts;
    // Outers are written for the innermost function only. Kind 0 captures a register of the
    // parent, kind 1 one of the parent's own outers, and outerIndex says which.
    uint32_t outers = 0;
    uint8_t outerKind = 0;
    uint32_t outerIndex = 0;
    std::vector<uint32_t> localReg;
    // Pairs of instruction index and source line, in ascending order of index.
    std::vector<std::pair<uint32_t, uint32_t>> lines;
    std::vector<uint32_t> defaults;
    // Opcode, a, b, c. The default is a lone LOADNULL, which runs off the end of the code, so a
    // case that should load must supply its own code.
    std::vector<std::array<uint16_t, 4>> code{{0x0000, 0, 1, 0}}; // filled in per case
    uint32_t children = 0;
    uint32_t nestDepth = 0; // wrap the function in this many parents
};

// Appends integers low byte first whatever the host's byte order: u16(0x1234) stores 34 12, and
// u32(2) stores 02 00 00 00.
struct Bytes {
    std::string s;
    void u8(uint8_t x) { s.push_back((char)x); }
    void u16(uint16_t x) { u8((uint8_t)x), u8((uint8_t)(x >> 8)); }
    void u32(uint32_t x) { u16((uint16_t)x), u16((uint16_t)(x >> 16)); }
};

int Op(const char *name);

// Writes everything that comes before the code. Parents get no outers but repeat the constants,
// locals, line table and defaults, so a nested spec that uses those must also fit the parents' two
// instructions and two-register default stack.
void WriteHeader(Bytes &b, const ProtoSpec &p, uint32_t depth) {
    b.u8(0); // name null
    b.u8(0); // source null
    b.u32(p.nparams);
    b.u32(p.stackSize);
    b.u8(p.flags);
    b.u32((uint32_t)p.consts.size());
    for (auto &c : p.consts) {
        // Tag 5 marks a string, followed by its length and bytes; tag 0, used for the names, is
        // null and has nothing after it.
        b.u8(5);
        b.u32((uint32_t)c.size());
        b.s += c;
    }
    b.u32(0); // parameter names
    b.u32(depth == p.nestDepth ? p.outers : 0);
    for (uint32_t i = 0; i < (depth == p.nestDepth ? p.outers : 0); ++i) {
        b.u8(p.outerKind);
        b.u32(p.outerIndex);
        b.u8(0);
    }
    b.u32((uint32_t)p.localReg.size());
    for (uint32_t r : p.localReg) {
        b.u8(0);
        b.u32(r);
        b.u32(0);
        b.u32(1);
    }
    b.u32((uint32_t)p.lines.size());
    for (auto &l : p.lines)
        b.u32(l.first), b.u32(l.second);
    b.u32((uint32_t)p.defaults.size());
    for (uint32_t r : p.defaults)
        b.u32(r);
}

// Parents first, each ending in its one child: a loop, since thousands of them would overflow the
// native stack of a sanitizer build as recursion.
void WriteProto(Bytes &b, const ProtoSpec &p) {
    for (uint32_t depth = 0; depth < p.nestDepth; ++depth) {
        WriteHeader(b, p, depth);
        // a parent: LOADNULL 0 0; RETURN; one child
        b.u32(2);
        // Opcode 0 with a zero count, so the instruction clears no register.
        b.u16(0), b.u16(0), b.u16(0), b.u16(0);
        b.u16((uint16_t)sq::OP_RETURN), b.u16(0), b.u16(0), b.u16(0);
        // The child starts straight after this count. With nestDepth 1 the bytes run: parent
        // header, two instructions, 1, then the innermost function.
        b.u32(1);
    }
    WriteHeader(b, p, p.nestDepth);
    b.u32((uint32_t)p.code.size());
    for (auto &i : p.code)
        for (uint16_t w : i)
            b.u16(w);
    // Only the count is written, never a child. Any value but 0 makes the reader look for
    // functions where the tail begins.
    b.u32(p.children);
}

// Must equal the version the reader accepts, or the hand-made files are refused for their header
// and the cases never reach the check they are meant for.
constexpr uint32_t kFormatVersion = 2;

std::string File(const ProtoSpec &p) {
    Bytes b;
    // Six bytes, since each \xFA is one byte and T is not a hex digit. The version therefore
    // starts at offset 6, which the header tests overwrite.
    b.s = "\xFA\xFATVSQ";
    b.u32(kFormatVersion);
    WriteProto(b, p);
    b.s += "TAIL";
    return b.s;
}

// Opcodes by name, so that hand-made code follows the instruction table.
int Op(const char *name) {
    for (int i = 0; i < sq::OP_COUNT; ++i)
        if (std::strcmp(sq::kOpNames[i], name) == 0) return i;
    ADD_FAILURE() << name;
    return 0;
}

using Code = std::vector<std::array<uint16_t, 4>>;
// Builds one instruction of four 16-bit words. A 32-bit operand takes b as its low half and c as
// its high half: b = 0, c = 1 means 65536, and b = 0xFFFD, c = 0xFFFF means -3 as a jump.
std::array<uint16_t, 4> I(const char *op, uint16_t a = 0, uint16_t b = 0, uint16_t c = 0) {
    return {(uint16_t)Op(op), a, b, c};
}

// Compiled files store these numbers: an opcode changed in place would make old files run as
// something else. New ones go at the end (and a changed one needs a new format version).
TEST(SerializeTest, OpcodeNumbersStayWhereFilesHaveThem) {
    // The position is the opcode number: LOADNULL is 0 and MOVE is 7.
    const char *const stored[] = {
        "LOADNULL",  "LOADK",    "LOADINT",  "LOADFLOAT", "LOADBOOL",   "LOADROOT", "LOADCALLEE",
        "MOVE",      "GETOUTER", "SETOUTER", "NEWTABLE",  "NEWARRAY",   "APPEND",   "NEWSLOT",
        "NEWMEMBER", "GET",      "GETK",     "SET",       "SETK",       "GETENV",   "DELETE",
        "ADD",       "SUB",      "MUL",      "DIV",       "MOD",        "ADDI",     "BAND",
        "BOR",       "BXOR",     "SHL",      "SHR",       "USHR",       "EQ",       "NE",
        "LT",        "LE",       "GT",       "GE",        "CMP3",       "JLT",      "NEG",
        "NOT",       "BNOT",     "TYPEOF",   "CLONE",     "INSTANCEOF", "IN",       "JMP",
        "JZ",        "JNZ",      "CALL",     "TAILCALL",  "CLOSURE",    "RETURN",   "YIELD",
        "RESUME",    "FOREACH",  "PUSHTRAP", "POPTRAP",   "THROW",      "CLASS",    "CLOSE",
        "BASE",      "EXTRA",    "LINE",     "SUBI",      "MULI",       "DIVI",     "MODI",
        "ADDK",      "SUBK",     "MULK",     "DIVK",      "MODK",       "JLTK",     "BINDENV"};
    // Allows more opcodes after the stored ones, and stops the test before the loop could index
    // past the end of kOpNames.
    ASSERT_GE(size_t(sq::OP_COUNT), sizeof stored / sizeof *stored);
    for (size_t i = 0; i < sizeof stored / sizeof *stored; ++i)
        EXPECT_STREQ(sq::kOpNames[i], stored[i]) << "opcode " << i;
}

TEST(SerializeTest, FilesOfAnOlderFormatAreRefused) {
    Vm vm;
    ProtoSpec p;
    p.code = {I("RETURN")};
    std::string file = File(p);
    file[6] = 1; // the format version's low byte
    ASSERT_TRUE(SQ_FAILED(Load(vm.v, file)));
    EXPECT_NE(LastError(vm.v).find("unsupported format version"), std::string::npos)
        << LastError(vm.v);
}

TEST(SerializeTest, HandMadeValidFileLoadsAndRuns) {
    Vm vm;
    ProtoSpec nested;
    nested.nestDepth = 3;
    nested.outers = 1; // captures register 0 of its parent
    // With b = 0 RETURN gives back no value, so its register operand is not used.
    nested.code = {I("RETURN")};
    ASSERT_TRUE(SQ_SUCCEEDED(Load(vm.v, File(nested)))) << LastError(vm.v);
    sq_pop(vm.v, 1);
    ProtoSpec p;
    p.consts = {"hello"};
    // Loads constant 0 into register 1 and returns it, b = 1 meaning that there is a value.
    // Register 0 holds this.
    p.code = {I("LOADK", 1, 0, 0), I("RETURN", 1, 1, 0)};
    ASSERT_TRUE(SQ_SUCCEEDED(Load(vm.v, File(p)))) << LastError(vm.v);
    sq_pushroottable(vm.v);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_call(vm.v, 1, SQTrue, SQTrue)));
    const SQChar *s = nullptr;
    ASSERT_TRUE(SQ_SUCCEEDED(sq_getstring(vm.v, -1, &s)));
    EXPECT_STREQ(s, "hello");
}

TEST(SerializeTest, HostileFilesAreRefused) {
    struct Case {
        const char *what;
        ProtoSpec p;
    };
    // Starts each case from a lone RETURN, which loads, so that the one thing the case changes is
    // the reason for the refusal.
    auto with = [](auto f) {
        ProtoSpec p;
        p.code = {I("RETURN")};
        f(p);
        return p;
    };
    std::vector<Case> cases = {
        {"register past the stack", with([](ProtoSpec &p) {
             p.code = {I("MOVE", 2, 0), I("RETURN")};
         })},
        {"constant out of range", with([](ProtoSpec &p) {
             p.code = {I("LOADK", 0, 0, 0), I("RETURN")};
         })},
        {"wide constant index", with([](ProtoSpec &p) {
             p.consts = {"k"};
             p.code = {I("LOADK", 0, 0, 1), I("RETURN")};
         })},
        {"GETK constant", with([](ProtoSpec &p) {
             p.code = {I("GETK", 0, 0, 3), I("RETURN")};
         })},
        {"jump past the end", with([](ProtoSpec &p) {
             // Offsets count from the following instruction: 0 + 1 + 5 = 6, past a function of
             // two.
             p.code = {I("JMP", 0, 5, 0), I("RETURN")};
         })},
        {"jump before the start", with([](ProtoSpec &p) {
             // The offset is -3, so the target is 0 + 1 - 3 = -2.
             p.code = {I("JMP", 0, 0xFFFD, 0xFFFF), I("RETURN")};
         })},
        {"trap handler outside", with([](ProtoSpec &p) {
             p.code = {I("PUSHTRAP", 0, 9, 0), I("RETURN")};
         })},
        {"falls off the end", with([](ProtoSpec &p) { p.code = {I("LOADNULL", 0, 1)}; })},
        {"empty code", with([](ProtoSpec &p) { p.code = {}; })},
        {"unknown opcode", with([](ProtoSpec &p) {
             p.code = {{0x7FFF, 0, 0, 0}, I("RETURN")};
         })},
        {"stray EXTRA", with([](ProtoSpec &p) {
             p.code = {I("EXTRA"), I("RETURN")};
         })},
        {"NEWMEMBER without EXTRA", with([](ProtoSpec &p) {
             p.code = {I("NEWMEMBER", 0, 1, 1), I("RETURN")};
         })},
        {"NEWMEMBER attribute register", with([](ProtoSpec &p) {
             p.code = {I("NEWMEMBER", 0, 1, 1), I("EXTRA", 7, 0), I("RETURN")};
         })},
        {"jump onto EXTRA", with([](ProtoSpec &p) {
             // The jump lands on 0 + 1 + 1 = 2, the EXTRA word, which is data for NEWMEMBER and
             // must not be executed by itself.
             p.code = {I("JMP", 0, 1, 0), I("NEWMEMBER", 0, 1, 1), I("EXTRA", 0xFFFF), I("RETURN")};
         })},
        {"LOADNULL range", with([](ProtoSpec &p) {
             p.code = {I("LOADNULL", 1, 5), I("RETURN")};
         })},
        {"call arguments past the stack", with([](ProtoSpec &p) {
             p.code = {I("CALL", 0, 1, 3), I("RETURN")};
         })},
        {"outer index", with([](ProtoSpec &p) {
             p.code = {I("GETOUTER", 0, 0), I("RETURN")};
         })},
        {"closure child index", with([](ProtoSpec &p) {
             p.code = {I("CLOSURE", 0, 0, 0), I("RETURN")};
         })},
        {"FOREACH at the end", with([](ProtoSpec &p) {
             // The registers are in range, but FOREACH must be followed by a JMP. The next two
             // cases include the JMP so that only a register is wrong.
             p.code = {I("FOREACH", 0, 0, 0), I("RETURN")};
         })},
        {"FOREACH state register", with([](ProtoSpec &p) {
             p.code = {I("FOREACH", 0, 0, 2), I("JMP"), I("RETURN")};
         })},
        {"FOREACH value register", with([](ProtoSpec &p) {
             p.code = {I("FOREACH", 0, 1, 0), I("JMP"), I("RETURN")};
         })},
        {"CLASS base register", with([](ProtoSpec &p) {
             p.code = {I("CLASS", 0, 4, 0xFFFF), I("RETURN")};
         })},
        {"RETURN register", with([](ProtoSpec &p) { p.code = {I("RETURN", 9, 1)}; })},
        {"YIELD target", with([](ProtoSpec &p) {
             p.code = {I("YIELD", 0, 0, 9), I("RETURN")};
         })},
        {"zero stack", with([](ProtoSpec &p) { p.stackSize = 0; })},
        {"huge stack", with([](ProtoSpec &p) { p.stackSize = 0x7FFFFFFF; })},
        {"no parameters", with([](ProtoSpec &p) { p.nparams = 0; })},
        {"parameters past the stack", with([](ProtoSpec &p) { p.nparams = 3; })},
        {"varargs without room", with([](ProtoSpec &p) { p.nparams = 2, p.flags = 1; })},
        {"bad flags", with([](ProtoSpec &p) { p.flags = 0x80; })},
        {"more defaults than parameters", with([](ProtoSpec &p) {
             // Two defaults for a function whose only parameter is this.
             p.defaults = {0, 1};
         })},
        {"local register", with([](ProtoSpec &p) { p.localReg = {5}; })},
        {"line table past the code", with([](ProtoSpec &p) {
             p.lines = {{0, 1}, {7, 2}};
         })},
        {"line table unsorted", with([](ProtoSpec &p) {
             // Three instructions put both 1 and 2 in range, leaving the descending order as the
             // only fault.
             p.code = {I("LOADNULL"), I("LOADNULL"), I("RETURN")};
             p.lines = {{2, 1}, {1, 2}};
         })},
        {"top-level outers", with([](ProtoSpec &p) { p.outers = 1; })},
        {"child outer past the parent stack", with([](ProtoSpec &p) {
             // The parent has registers 0 and 1, so index 2 is the first one outside.
             p.nestDepth = 1;
             p.outers = 1;
             p.outerIndex = 2;
         })},
        {"child outer past the parent outers", with([](ProtoSpec &p) {
             // Kind 1 with index 0 asks for the parent's first outer, and parents are written with
             // none.
             p.nestDepth = 1;
             p.outers = 1;
             p.outerKind = 1;
         })},
        {"bad outer kind", with([](ProtoSpec &p) {
             p.nestDepth = 1;
             p.outers = 1;
             p.outerKind = 7;
         })},
        {"nesting too deep", with([](ProtoSpec &p) { p.nestDepth = 5000; })},
        {"missing children", with([](ProtoSpec &p) { p.children = 3; })},
        {"absurd child count", with([](ProtoSpec &p) { p.children = 0xFFFFFFFF; })},
    };
    // One VM takes every case, so a refusal must also leave it fit for the next load, with an
    // empty stack.
    Vm vm;
    for (auto &c : cases) {
        std::string f = File(c.p);
        EXPECT_TRUE(SQ_FAILED(Load(vm.v, f))) << c.what;
        EXPECT_NE(LastError(vm.v).find("invalid closure"), std::string::npos) << c.what;
        EXPECT_EQ(sq_gettop(vm.v), 0) << c.what;
    }
}

// The instruction table says what each operand is; the reader checks it by kind, registers
// first. Two registers and one string constant; "" means the code loads.
TEST(SerializeTest, OperandsAreCheckedByTheirKind) {
    struct Case {
        const char *what;
        Code code;
        // The text expected after "invalid closure: ", or empty when the code must load.
        const char *error;
    };
    // The rows sit close to the limits. CALL uses registers b to b + c, so 0 with one argument
    // fits and 1 does not; FOREACH needs b and b + 1; LOADNULL 2, 0 touches nothing and loads.
    // 0xFFFF as an optional register means none. The same 0xFFFF is -1 in the 16-bit jump of JLT,
    // back to instruction 0, but 65535 in the 32-bit jump of JMP.
    const std::vector<Case> cases = {
        {"register", {I("MOVE", 1, 2), I("RETURN")}, "register out of range at instruction 0"},
        {"optional register", {I("CLASS", 0, 0xFFFF, 0xFFFF), I("RETURN")}, ""},
        {"optional register past the stack",
         {I("CLASS", 0, 0xFFFF, 2), I("RETURN")},
         "register out of range at instruction 0"},
        {"returned register unused", {I("RETURN", 9, 0)}, ""},
        {"returned register", {I("RETURN", 9, 1)}, "register out of range at instruction 0"},
        {"register pair",
         {I("FOREACH", 0, 1, 0), I("JMP"), I("RETURN")},
         "register out of range at instruction 0"},
        {"nulls to the end", {I("LOADNULL", 1, 1), I("LOADNULL", 2, 0), I("RETURN")}, ""},
        {"nulls past the end",
         {I("LOADNULL", 0, 3), I("RETURN")},
         "register out of range at instruction 0"},
        {"call arguments", {I("CALL", 0, 0, 1), I("RETURN")}, ""},
        {"call arguments past the stack",
         {I("CALL", 0, 1, 1), I("RETURN")},
         "register out of range at instruction 0"},
        {"close at the frame size", {I("CLOSE", 2), I("RETURN")}, ""},
        {"close past the frame",
         {I("CLOSE", 3), I("RETURN")},
         "register out of range at instruction 0"},
        {"constant",
         {I("LOADK", 0, 0), I("LOADK", 0, 1), I("RETURN")},
         "constant index out of range at instruction 1"},
        {"wide constant",
         {I("GETENV", 0, 0, 1), I("RETURN")},
         "constant index out of range at instruction 0"},
        {"integer constant",
         {I("ADDK", 0, 0, 0), I("RETURN")},
         "integer constant expected at instruction 0"},
        {"16-bit jump back", {I("JLT", 0, 0, 0xFFFF), I("RETURN")}, ""},
        {"32-bit jump",
         {I("JMP", 0, 0xFFFF, 0), I("RETURN")},
         "jump out of range at instruction 0"},
        {"free variable",
         {I("GETOUTER", 0, 0), I("RETURN")},
         "free variable index out of range at instruction 0"},
        {"nested function",
         {I("CLOSURE", 0, 0, 0), I("RETURN")},
         "function index out of range at instruction 0"},
        {"registers before constants",
         {I("LOADK", 5, 9), I("RETURN")},
         "register out of range at instruction 0"},
        {"registers before free variables",
         {I("SETOUTER", 3, 5), I("RETURN")},
         "register out of range at instruction 0"},
        {"the operand word's register",
         {I("NEWMEMBER", 0, 1, 1), I("EXTRA", 2), I("RETURN")},
         "register out of range at instruction 1"},
    };
    Vm vm;
    for (const Case &c : cases) {
        ProtoSpec p;
        p.consts = {"k"};
        p.code = c.code;
        SQRESULT r = Load(vm.v, File(p));
        if (!*c.error) {
            EXPECT_TRUE(SQ_SUCCEEDED(r)) << c.what << ": " << LastError(vm.v);
            if (SQ_SUCCEEDED(r)) sq_pop(vm.v, 1);
            continue;
        }
        ASSERT_TRUE(SQ_FAILED(r)) << c.what;
        // Comparing the whole message also fixes the order of the checks: LOADK 5, 9 has a bad
        // register and a bad constant, and must report the register.
        EXPECT_EQ(LastError(vm.v), std::string("invalid closure: ") + c.error) << c.what;
    }
    EXPECT_EQ(sq_gettop(vm.v), 0);
}

TEST(SerializeTest, HugeCountsFailWithoutAllocating) {
    Vm vm;
    Bytes b;
    b.s = "\xFA\xFATVSQ";
    b.u32(kFormatVersion);
    std::string head = b.s;
    // a string length beyond the limit, and one within it with no data behind it
    for (uint32_t len : {0xFFFFFFFFu, 0x00FFFFFFu}) {
        Bytes f{head};
        f.u8(5);
        f.u32(len);
        EXPECT_TRUE(SQ_FAILED(Load(vm.v, f.s)));
    }
    Bytes f{head};
    // Same order as WriteHeader: null name, null source, one parameter, stack of 2, no flags. The
    // next field is the constant count.
    f.u8(0), f.u8(0), f.u32(1), f.u32(2), f.u8(0);
    f.u32(0xFFFFFFF0u); // constants
    EXPECT_TRUE(SQ_FAILED(Load(vm.v, f.s)));
    // "too many" shows that the count itself was refused, not that the reader ran out of data
    // while filling a table.
    EXPECT_NE(LastError(vm.v).find("too many"), std::string::npos);
}

TEST(SerializeTest, BadHeadersAreRefused) {
    Vm vm;
    std::string good = Serialize(vm.v, "print(1);");
    std::string wrongVersion = good;
    // Turns version 2 into 3: a newer format is refused just like an older one.
    wrongVersion[6] = 3;
    std::string noMagic = good;
    noMagic[3] = 'X';
    std::string badTail = good;
    badTail.back() = 'X';
    for (auto *s : {&wrongVersion, &noMagic, &badTail})
        EXPECT_TRUE(SQ_FAILED(Load(vm.v, *s)));
    // The intact file still loads in the VM that has just refused three others.
    EXPECT_TRUE(SQ_SUCCEEDED(Load(vm.v, good)));
}

TEST(SerializeTest, WriterRefusesWhatItCannotStore) {
    Vm vm;
    std::string out;
    // a closure that captured a variable
    ASSERT_TRUE(Compile(vm.v, "local n = 1; return function() { return n; };"));
    sq_pushroottable(vm.v);
    // The returned inner function now lies on top of the script's own closure, and it is the one
    // the writer is given.
    ASSERT_TRUE(SQ_SUCCEEDED(sq_call(vm.v, 1, SQTrue, SQTrue)));
    EXPECT_TRUE(SQ_FAILED(sq_writeclosure(vm.v, WriteString, &out)));
    // A refused write must leave its closure on the stack, as a successful one does.
    EXPECT_EQ(sq_gettype(vm.v, -1), OT_CLOSURE);
    sq_settop(vm.v, 0);
    // not a closure at all
    sq_pushinteger(vm.v, 3);
    EXPECT_TRUE(SQ_FAILED(sq_writeclosure(vm.v, WriteString, &out)));
    sq_settop(vm.v, 0);
    // functions nested more deeply than a file may hold
    std::string deep;
    // Each function opens inside the one before, giving 300 levels. The compiler accepts them, so
    // the refusal must come from the writer's own limit.
    for (int i = 0; i < 300; ++i)
        deep += "function f" + std::to_string(i) + "() {";
    for (int i = 0; i < 300; ++i)
        deep += "}";
    ASSERT_TRUE(Compile(vm.v, deep)) << LastError(vm.v);
    EXPECT_TRUE(SQ_FAILED(sq_writeclosure(vm.v, WriteString, &out)));
    EXPECT_EQ(sq_gettop(vm.v), 1);
}

} // namespace
