// Stream, File and Blob methods seen from a script: results and raised messages.
#include "game_runner.h"

#include <gtest/gtest.h>

namespace tovrak::test {
namespace {

// Evaluated inside main after the set-up; the raised message is shown after the position.
using Case = ExpressionCase;

// Names prepared for the cases: fout (File, OUT), fin (File on 8 bytes), b3 (Blob of "abc").
const char *const kSetUp = R"(
function show(f) {
  try {
    local r = f();
    return r == null ? "null" : r.tostring();
  } catch (e) {
    local i = e.find("(): ");
    return i == null ? "raw: " + e : e.slice(i + 4);
  }
}
function hex(s) {
  local digits = "0123456789ABCDEF";
  local t = "";
  foreach (c in s) t += digits.slice((c >> 4) & 15, ((c >> 4) & 15) + 1) + digits.slice(c & 15, (c & 15) + 1);
  return t;
}
local w = File.Open("/data/fin.bin", File.OUT);
w.writeString("\x01\x02\x03\x04\xFF\x80\x00\x41");
w.close();
fout <- File.Open("/data/fout.bin", File.OUT);
fin <- File.Open("/data/fin.bin");
b3 <- Blob.FromString("abc");
)";

// The rows share one fin, fout and b3 and run from top to bottom, so a result depends on the rows
// above it; inserting, moving or deleting one can change later expectations. The fin cursor shows
// this: readNumber('i') takes 01 02 03 04 as 0x04030201 = 67305985, the next rows read FF as 255
// and 80 as -128, and 00 41 gives 0x4100 = 16640. For fout the successful writes add 12 + 8 + 1 +
// 2 + 2 + 1 + 3 bytes, which is the 29 that tell() expects. An expected text with "raw: " is an
// error without the "(): " separator that show() looks for.
const Case kCases[] = {
    // Stream over files
    {"fin.isOpen()", "true"},
    {"fin.isReadable()", "true"},
    {"fout.isReadable()", "false"},
    {"fout.isWriteable()", "true"},
    {"fin.tell()", "0"},
    {"fin.readNumber('i')", "67305985"},
    {"fin.readNumber('b')", "255"},
    {"fin.readNumber('c')", "-128"},
    {"fin.readNumber('w', 'h')", "16640"},
    {"fin.seek(4)", "true"},
    {"fin.readNumber('c')", "-1"},
    {"fin.seek(-2, Stream.END) && fin.readNumber('s')", "16640"},
    {"fin.seek(0, 3)", "false"},
    {"fin.seek()", "Invalid number of arguments (0), expected at least 1"},
    {"fin.seek(\"x\")", "Invalid argument 1 'offset', expected a integer"},
    {"fin.seek(0, \"x\")", "Invalid argument 2 'origin', expected a integer"},
    {"fin.seek(0) && fin.read(8).getSize()", "8"},
    {"fin.readNumber('i')", "Read error"},
    {"fin.readNumber('i', 120)", "Invalid endian"},
    {"fin.readNumber('q')", "Invalid type"},
    {"fin.readNumber()", "Invalid number of arguments (0), expected at least 1"},
    {"fin.seek(6) && fin.read(3)", "Read error"},
    {"fin.tell()", "8"},
    {"fin.eof()", "true"},
    {"fin.read(-1)", "Invalid size"},
    {"fin.read()", "Invalid number of arguments (0), expected 1"},
    {"fin.read(1, 2, 3)", "Invalid number of arguments (3), expected 1"},
    {"fin.read(0).getSize()", "0"},
    {"fin.readString(0)", ""},
    {"fin.readString(-1)", "Invalid length"},
    {"fin.seek(0) && hex(fin.readString(8))", "01020304FF800041"},
    {"fout.read(1)", "Read error"},
    {"fout.readString(1)", "Read error"},
    {"fin.writeString(\"x\")", "Write error"},
    {"fin.writeString(5)", "Invalid argument 1 'str', expected a string"},
    {"fout.writeNumber('i', 0x01020304, 'b')", "null"},
    {"fout.writeNumber('i', 0x01020304, 'h')", "null"},
    {"fout.writeNumber('i', 0x01020304)", "null"},
    {"fout.writeNumber('f', 1)", "Invalid type"},
    {"fout.writeNumber('f', 1.5)", "null"},
    {"fout.writeNumber('x', 1.5)", "null"},
    {"fout.writeNumber('b', 0x1FF)", "null"},
    {"fout.writeNumber('w', -1)", "null"},
    {"fout.writeNumber('i', 1, 120)", "Invalid endian"},
    {"fout.writeNumber('i', \"1\")", "Invalid argument 2 'number', expected a float"},
    {"fout.writeNumber('i')", "Invalid number of arguments (1), expected at least 2"},
    {"fout.write(b3, 1)", "null"},
    {"fout.write(b3, 0, 1)", "null"},
    {"fout.write(b3, 3)", "Invalid offset"},
    {"fout.write(b3, -1)", "Invalid offset"},
    {"fout.write(b3, 1, 3)", "Invalid count"},
    {"fout.write(Blob.FromString(\"\"), 99)", "null"},
    {"fout.write(b3, 99, 0)", "null"},
    {"fout.write(\"abc\")", "Invalid argument 1 'blob', expected a Blob instance"},
    {"fout.write(fin)", "Invalid argument 1 'blob', expected a Blob instance"},
    {"fout.writeString(\"end\")", "null"},
    {"fout.tell()", "29"},
    {"fout.flush()", "true"},
    // File
    {"fin.getName()", "/data/fin.bin"},
    {"typeof fin", "File"},
    {"File.Open(\"/data/fin.bin\", 3)", "Invalid mode"},
    {"File.Open(\"/data/missing.bin\")", "Could not open file '/data/missing.bin'"},
    {"File.Open(\"/etc/passwd\")", "Could not open file '/etc/passwd'"},
    {"File.Open(\"/data/../x\", File.OUT)", "Could not open file '/data/../x'"},
    {"File.Open()", "Invalid number of arguments (0), expected at least 1"},
    {"File.Open(1)", "Invalid argument 1 'filename', expected a string"},
    {"File.Open(\"/data/fin.bin\", \"r\")", "Invalid argument 2 'mode', expected a integer"},
    {"File.IN + \" \" + File.OUT + \" \" + File.APPEND", "0 1 2"},
    {"Stream.BEG + \" \" + Stream.CUR + \" \" + Stream.END", "0 1 2"},
    {"fin.getName.call(b3)", "Invalid type of environment object, expected a File instance"},
    {"b3.getSize.call(fin)", "Invalid type of environment object, expected a Blob instance"},
    {"fin.tell.call(5)", "Invalid type of environment object, expected a Stream instance"},
    // Stream over blobs
    {"b3.tell()", "0"},
    {"b3.readString(2)", "ab"},
    {"b3.seek(0, Stream.END) && b3.tell()", "3"},
    {"b3.writeNumber('s', 0x4241) == null && b3.createString()", "abcAB"},
    // Blob
    {"b3.getSize()", "5"},
    {"b3.getCapacity()", "8"},
    {"b3[0]", "97"},
    {"b3[5]", "raw: the index '5' does not exist"},
    {"b3.size", "5"},
    {"b3.capacity", "8"},
    {"b3.depth", "raw: the index 'depth' does not exist"},
    {"b3[1.5]", "Invalid argument 1 'index', expected a string"},
    {"(b3[0] = 0x141) == 0x141 && b3[0]", "65"},
    {"b3[0] = \"x\"", "Invalid argument 2 'value', expected a integer"},
    {"b3.size = 10", "10"},
    {"b3.getCapacity()", "16"},
    {"b3.size = -1", "Invalid size"},
    {"b3.capacity = 3", "raw: the index 'capacity' does not exist"},
    {"b3.resize(3) == null && b3.createString()", "Abc"},
    {"b3.resize(-1)", "Invalid size"},
    {"b3.resize(0x40000001)", "Invalid size"},
    {"b3.reserve(0x7FFFFFFF)", "Invalid size"},
    {"b3.getSize() + \" \" + b3.getCapacity()", "3 16"},
    {"b3.resize()", "Invalid number of arguments (0), expected 1"},
    {"b3.bloat() == null && b3.getSize()", "16"},
    {"b3.resize(3) == null && b3.doubleCapacity() == null && b3.getCapacity()", "32"},
    {"(b3 + Blob.FromString(\"de\")).createString()", "Abcde"},
    {"b3.concat(Blob.FromString(\"!\")).createString()", "Abc!"},
    {"b3.concat(5)", "Invalid argument 1 'blob', expected a Blob instance"},
    {"b3.append(b3) == null && b3.createString()", "AbcAbc"},
    {"b3.assign(Blob.FromString(\"wxyz\")) == null && b3.createString()", "wxyz"},
    {"b3.swap2() == null && b3.createString()", "xwzy"},
    {"b3.swap4() == null && b3.createString()", "yzwx"},
    {"b3.swap8() == null && b3.createString()", "yzwx"},
    {"b3.reset(66) == null && b3.createString()", "BBBB"},
    {"b3.reset() == null && hex(b3.createString())", "00000000"},
    {"(clone b3).getSize()", "4"},
    {"typeof b3", "Blob"},
    {"b3.tostring().slice(0, 18)", "<Blob instance at "},
    {"b3.tostring().slice(-27)", " (size = 4, capacity = 32)>"},
    {"fin.tostring().slice(-30)", " (filename = \"/data/fin.bin\")>"},
    {"fin.close() == null && fin.tostring().slice(-18)", " (filename = N/A)>"},
    {"fin.tell()", "-1"},
    {"fin.readString(0)", ""},
    {"local n = []; foreach (i, v in Blob.FromString(\"xyz\")) n.append(i + \":\" + v); "
     "return n.reduce(@(a, b) a + \" \" + b)",
     "0:120 1:121 2:122"},
    {"local n = 0; foreach (v in Blob.FromString(\"\")) ++n; return n", "0"},
    {"b3.assign(Blob.FromString(\"\")) == null && b3.createString()", "null"},
    {"Blob.FromString(\"a\\x00b\").getSize()", "3"},
    {"Blob.FromString()", "Invalid number of arguments (0), expected 1"},
};

// Builds one main function with the set-up first and a print for each row after it, so a single
// engine run covers the table and the objects keep their state between rows.
std::string Script() {
    std::string body = "function main() {\n" + std::string(kSetUp);
    // Table order matters most for b3. It starts as "abc", and writing 0x4241 at its end makes
    // "abcAB" with size 5 and capacity 8. Size 10 then raises the capacity to 16, and
    // doubleCapacity() makes it 32, which the later tostring() row still shows. The swaps build on
    // each other too: "wxyz" becomes "xwzy" by swap2(), then "yzwx" by swap4(), and swap8() leaves
    // those four bytes alone.
    for (const Case &c : kCases) {
        // The text has already lost one level of escapes in C++, so a row written with \\x00
        // reaches the script as \x00 and is decoded there.
        std::string expression = c.expression;
        // With position 0, rfind can match only at the start, which makes this a prefix test.
        // "fin.tell()" becomes "return fin.tell()", while a row starting with "local " is a list
        // of statements and must carry its own return; without one its function gives null and
        // show() prints "null".
        if (expression.rfind("local ", 0) != 0) expression = "return " + expression;
        // Each row sits in its own function, so show() can catch what it throws and the following
        // rows still run.
        body += "print(show(function() { " + expression + "; }));\n";
    }
    // fout is closed after the last row because rows all through the table may use it; fin is
    // closed by a row of its own, and the rows after that expect the closed results.
    body += "fout.close();\n}\n";
    return body;
}

TEST(StreamClasses, MethodsAndMessages) {
    // The folder is held here instead of using RunGameSource, which keeps its folder in a local
    // variable, because fout.bin has to be read after the run.
    TempDir dir;
    dir.write("data/game.nut", Script());
    GameRun run = RunGame(dir);
    // Comparing the whole list means that one extra log line between start and exit, such as a
    // warning, fails the test.
    EXPECT_EQ(run.game, (std::vector<std::string>{"Info   : Running game", "Info   : Exiting"}));
    // A size mismatch ends only this helper, so the file check below still runs. In that check the
    // count 26 is needed because the bytes include zeros, where a plain C string would stop. "bca"
    // is a literal of its own because a b right after \xFF would be taken as another hex digit; it
    // comes from write(b3, 1) giving "bc" and write(b3, 0, 1) giving "a".
    ExpectCaseLines(run, kCases);
    // Each endian code writes little-endian; floats by their bits; the low bits of integers.
    EXPECT_EQ(ReadWhole(dir.path() / "data/fout.bin"),
              std::string("\x04\x03\x02\x01\x04\x03\x02\x01\x04\x03\x02\x01"
                          "\x00\x00\xC0\x3F\x00\x00\xC0\x3F\xFF\xFF\xFF"
                          "bca",
                          26) +
                  "end");
}

} // namespace
} // namespace tovrak::test

namespace tovrak::test {
namespace {

// Covers sizes, fill values and capacities of fresh blobs. The fill keeps its low byte, so 321 =
// 0x141 gives 0x41, the same 'A' as 65, and the size 1.9 is cut to 1. Doubling a capacity of 0
// leaves 0, while Blob(5) starts with capacity 8 and goes to 16. bloat() raises the size to that
// capacity of 8.
TEST(StreamClasses, BlobConstructor) {
    // The script must not contain a closing parenthesis directly followed by a double quote, since
    // that ends the raw string. The slice adds 4 to skip the four characters of "(): ".
    GameRun run = RunGameSource(R"(function main() {
  local b = Blob(5, 65);
  print(b.getSize() + " " + b.getCapacity() + " " + b.createString());
  print(Blob(5, 321).createString());
  print(Blob(1.9).getSize());
  print(Blob().getCapacity());
  local d = Blob(); d.doubleCapacity(); print(d.getCapacity());
  local e = Blob(5); e.doubleCapacity(); print(e.getCapacity());
  local f = Blob(5); f.bloat(); print(f.getSize());
  local g = Blob(4); g.resize(0); print(g.createString() == "");
  try { Blob(-1) } catch (x) { print(x.slice(x.find("(): ") + 4)) }
})");
    // One entry for each print, in script order. "true" shows that a blob shrunk to size 0 gives
    // an empty string, whereas the table above expects null after assigning an empty blob.
    EXPECT_EQ(run.output, (std::vector<std::string>{"5 8 AAAAA", "AAAAA", "1", "0", "0", "16", "8",
                                                    "true", "Invalid size"}));
}

} // namespace
} // namespace tovrak::test
