// DumpObject and LoadObject seen from a script: the bytes of every record, round trips and
// every refusal.
#include "game_runner.h"

#include <gtest/gtest.h>

namespace tovrak::test {
namespace {

// hex(blob) shows a blob's bytes; describe(value) a value read back.
const char *const kHelpers = R"nut(
function hex(b) {
  local digits = "0123456789ABCDEF";
  local t = "";
  for (local i = 0; i < b.getSize(); i++) {
    local c = b[i];
    t += digits.slice(c >> 4, (c >> 4) + 1) + digits.slice(c & 15, (c & 15) + 1);
  }
  return t;
}
function describe(x) {
  switch (typeof x) {
    case "array": {
      local parts = [];
      foreach (e in x) parts.append(describe(e));
      local s = "[";
      foreach (i, p in parts) s += (i ? ", " : "") + p;
      return s + "]";
    }
    case "table": {
      local s = "{";
      foreach (k, v in x) s += describe(k) + "=" + describe(v) + ";";
      return s + "}";
    }
    case "string": return "'" + x + "'";
    case "Rect": return "Rect(" + x.x + "," + x.y + "," + x.width + "," + x.height + ")";
    case "Vec2": return "Vec2(" + x.x + "," + x.y + ")";
    case "Blob": return "Blob '" + x.createString() + "'";
    case "instance": return "P(" + x.v + ")";
    default: return typeof x + " " + x;
  }
}
function message(e) {
  local i = e.find("(): ");
  return i == null ? "raw: " + e : e.slice(i + 4);
}
// Dumps value and shows the bytes, then what reading them back gives.
function dump(value) {
  local b = Blob();
  try {
    DumpObject(b, value);
  } catch (e) {
    return message(e) + " after " + hex(b);
  }
  local bytes = hex(b);
  b.seek(0);
  local back = LoadObject(b);
  return bytes + " -> " + describe(back) + (b.tell() == b.getSize() ? "" : " (not all read)");
}
// Reads a value from the bytes that the writer function puts in a blob.
function load(write) {
  local b = Blob();
  write(b);
  b.seek(0);
  try {
    return describe(LoadObject(b));
  } catch (e) {
    return message(e);
  }
}
function i32(b, n) { b.writeNumber('i', n); }
class P {
  v = 0;
  constructor(x) { v = x; }
  function _dump(instance, stream) {
    stream.writeNumber('i', 1);
    stream.writeString("P");
    stream.writeNumber('i', instance.v);
  }
  function _load(stream) { return P(stream.readNumber('i')); }
}
class NoDump { }
class Failing {
  function _dump(instance, stream) { throw "dump refused"; }
}
class NotAnInstance {
  function _dump(instance, stream) { stream.writeNumber('i', 13); stream.writeString("NotAnInstance"); }
  function _load(stream) { return 5; }
}
)nut";

using Case = ExpressionCase;

// Each record opens with a four-byte marker, low byte first: 5 gives EDBA14D2, the marker
// 0xD214BAED, then 05000000. Strings add a byte count and their bytes without a terminator, arrays
// a count and their items, tables a count and key-value pairs. Instances add a number, the length
// of the class name, the name and the class's data; where the number is 0, as for P, the script's
// _dump writes everything after it. When a value is refused, the bytes already written stay: {f =
// print} leaves the table marker, the count 1 and the key "f".
const Case kCases[] = {
    // records and round trips
    {"dump(null)", "86DF9E6A -> null null"},
    {"dump(true)", "5F1F0157 -> bool true"},
    {"dump(false)", "4EF1A592 -> bool false"},
    {"dump(5)", "EDBA14D205000000 -> integer 5"},
    {"dump(-2)", "EDBA14D2FEFFFFFF -> integer -2"},
    {"dump(0x80000000)", "EDBA14D200000080 -> integer -2147483648"},
    {"dump(1.5)", "C7F08F390000C03F -> float 1.5"},
    {"dump(-0.0)", "C7F08F3900000080 -> float -0"},
    {"dump(\"ab\")", "6D32C38B020000006162 -> 'ab'"},
    {"dump(\"\")", "6D32C38B00000000 -> ''"},
    {"dump(\"a\\x00b\").slice(0, 22) + dump(\"a\\x00b\").len()", "6D32C38B0300000061006231"},
    {"dump([1, \"x\"])", "A80092C802000000EDBA14D2010000006D32C38B0100000078 -> [integer 1, 'x']"},
    {"dump([])", "A80092C800000000 -> []"},
    {"dump([[null]])", "A80092C801000000A80092C80100000086DF9E6A -> [[null null]]"},
    {"dump({a = 1})", "21832188010000006D32C38B0100000061EDBA14D201000000 -> {'a'=integer 1;}"},
    {"dump({})", "2183218800000000 -> {}"},
    {"dump(Rect(1, 2, 3, 4))",
     "B4F89BD82C010000040000005265637401000000020000000300000005000000 -> Rect(1,2,3,4)"},
    {"dump(Vec2(1, -2))", "B4F89BD82D0100000400000056656332"
                          "0000803F000000C0 -> Vec2(1,-2)"},
    {"dump(Blob.FromString(\"hi\"))", "B4F89BD82E01000004000000426C6F62020000006869 -> Blob 'hi'"},
    {"dump(P(7))", "B4F89BD8000000000100000050"
                   "07000000 -> P(7)"},
    {"dump([Rect(0, 0, 1, 1), P(-1)]).len()", "140"},
    // the writer's refusals leave what was written
    {"dump({f = print})", "Error serializing after 21832188010000006D32C38B0100000066"},
    {"dump(print)", "Error serializing after "},
    {"dump(P)", "Error serializing after "},
    {"dump(NoDump())", "Error serializing after B4F89BD800000000"},
    {"dump(File.Open(\"/data/in.bin\"))", "Error serializing after B4F89BD865000000"},
    {"dump(Failing())", "Error serializing after B4F89BD800000000"},
    {"dump(getroottable().weakref())", "Error serializing after "},
    {"dump((function() { yield 1; })())", "Error serializing after "},
    // cycles and deep nesting fail instead of exhausting the stack
    {"(function() { local t = {}; t.me <- t; return dump(t).slice(0, 17); })()",
     "Error serializing"},
    {"(function() { local a = []; a.append([a]); return dump(a).slice(0, 17); })()",
     "Error serializing"},
    {"(function() { local a = [], c = a; for (local i = 0; i < 100000; i++) { local n = []; "
     "c.append(n); c = n; } return dump(a).slice(0, 17); })()",
     "Error serializing"},
    {"(function() { local a = [], c = a; for (local i = 0; i < 100; i++) { local n = []; "
     "c.append(n); c = n; } return dump(a).len(); })()",
     "1822"},
    // the script functions' checks
    {"DumpObject(Blob())", "Invalid number of arguments (1), expected 2"},
    {"DumpObject(Blob(), 1, 2)", "Invalid number of arguments (3), expected 2"},
    {"DumpObject(\"s\", 1)", "Invalid argument 1 'stream', expected a Stream instance"},
    {"DumpObject(File.Open(\"/data/in.bin\"), 1)", "Invalid stream"},
    {"(function() { local f = File.Open(\"/data/o.bin\", File.OUT); f.close(); "
     "DumpObject(f, 1); })()",
     "Invalid stream"},
    {"LoadObject()", "Invalid number of arguments (0), expected 1"},
    {"LoadObject(5)", "Invalid argument 1 'stream', expected a Stream instance"},
    {"LoadObject(File.Open(\"/data/o.bin\", File.OUT))", "Invalid stream"},
    {"LoadObject(Blob())", "Error deserializing"},
    // the reader's refusals
    {"load(@(b) i32(b, 0x12345678))", "Error deserializing"},
    {"load(@(b) b.writeString(\"\\x86\\xDF\\x9E\"))", "Error deserializing"},
    {"load(@(b) (i32(b, 0xD214BAED), b.writeString(\"\\x01\\x02\")))", "Error deserializing"},
    {"load(@(b) (i32(b, 0x8BC3326D), i32(b, -1)))", "Error deserializing"},
    {"load(@(b) (i32(b, 0x8BC3326D), i32(b, 6), b.writeString(\"short\")))", "Error deserializing"},
    {"load(@(b) (i32(b, 0x8BC3326D), i32(b, 0x7FFFFFFF), b.writeString(\"abc\")))",
     "Error deserializing"},
    {"load(@(b) (i32(b, 0xC89200A8), i32(b, -1)))", "Error deserializing"},
    {"load(@(b) (i32(b, 0xC89200A8), i32(b, 0x7FFFFFFF), i32(b, 0x6A9EDF86)))",
     "Error deserializing"},
    {"load(@(b) (i32(b, 0x88218321), i32(b, 0x7FFFFFFF)))", "Error deserializing"},
    {"load(@(b) (i32(b, 0x88218321), i32(b, 1), i32(b, 0x6A9EDF86), i32(b, 0x6A9EDF86)))",
     "Error deserializing"},
    {"load(function(b) { for (local i = 0; i < 100000; i++) { i32(b, 0xC89200A8); i32(b, 1); } })",
     "Error deserializing"},
    {"load(@(b) (i32(b, 0xD89BF8B4), i32(b, 300), i32(b, 0)))", "Error deserializing"},
    {"load(@(b) (i32(b, 0xD89BF8B4), i32(b, 300), i32(b, 0x7FFFFFFF), b.writeString(\"Rect\")))",
     "Error deserializing"},
    {"load(@(b) (i32(b, 0xD89BF8B4), i32(b, 300), i32(b, 4), b.writeString(\"Vec2\"), i32(b, 0), "
     "i32(b, 0)))",
     "Error deserializing"},
    {"load(@(b) (i32(b, 0xD89BF8B4), i32(b, 300), i32(b, 4), b.writeString(\"Nope\")))",
     "Error deserializing"},
    {"load(@(b) (i32(b, 0xD89BF8B4), i32(b, 0), i32(b, 6), b.writeString(\"NoDump\")))",
     "Error deserializing"},
    {"load(@(b) (i32(b, 0xD89BF8B4), i32(b, 0), i32(b, 5), b.writeString(\"print\")))",
     "Error deserializing"},
    {"dump(NotAnInstance()).slice(0, 19)", "Error deserializing"},
    {"load(@(b) (i32(b, 0xD89BF8B4), i32(b, 300), i32(b, 4), b.writeString(\"Rect\"), i32(b, 1)))",
     "Error deserializing"},
    {"load(@(b) (i32(b, 0xD89BF8B4), i32(b, 302), i32(b, 4), b.writeString(\"Blob\"), "
     "i32(b, 0x7FFFFFF0), b.writeString(\"tiny\")))",
     "Error deserializing"},
    {"load(@(b) (i32(b, 0x5908B2F8), b.writeString(\"garbage\")))", "Error deserializing"},
    // positions: each call starts where the stream is and stops after its record
    {"(function() { local b = Blob(); DumpObject(b, \"hello\"); DumpObject(b, 3); b.seek(0); "
     "local s = LoadObject(b); return s + \" \" + b.tell() + \" \" + LoadObject(b) + \" \" + "
     "b.tell(); })()",
     "hello 13 3 21"},
    {"(function() { local b = Blob(); DumpObject(b, [1, 2]); return b.tell(); })()", "24"},
    // closures
    {"(function() { local b = Blob(); DumpObject(b, function(x) { return x * 6; }); "
     "b.seek(0); return hex(b).slice(0, 8) + \" \" + LoadObject(b)(7); })()",
     "F8B20859 42"},
    {"(function() { local b = Blob(); DumpObject(b, {f = @() \"in table\"}); b.seek(0); "
     "return LoadObject(b).f(); })()",
     "in table"},
    // class names resolve in the root table when reading
    {"(function() { local b = Blob(); DumpObject(b, Rect(0, 0, 1, 1)); b.seek(0); "
     "local saved = ::Rect; ::Rect <- Vec2; local r; try { LoadObject(b); r = \"loaded\"; } "
     "catch (e) r = message(e); ::Rect <- saved; return r; })()",
     "Error deserializing"},
};

// The rows that expect a length work out from hex digits. [Rect(0, 0, 1, 1), P(-1)] takes 8 + 32 +
// 17 = 57 bytes, so 114 digits, plus 4 for " -> " and 22 for the description: 140. One hundred
// arrays nested in an outer one take 101 * 8 = 808 bytes, so 1616 digits, plus 4 and 101 pairs of
// brackets: 1822. That depth must work while 100001 levels are refused, so a nesting limit has to
// lie between them. The string with a zero byte gives 22 digits and a total length of 31, so text
// is not cut at the zero.
TEST(Serialization, RecordsRoundTripsAndRefusals) {
    // The helpers come before main at file level, so that P and the other classes become root
    // table slots. Reading an instance resolves the class name there, and P(7) could not be
    // rebuilt otherwise.
    std::string source = kHelpers;
    // in.bin must exist before the first row. File.Open without a mode opens it for reading, and
    // the rows need such a stream twice: as a value that cannot be dumped and as a target that
    // cannot be written.
    source += "function main() {\n"
              "  local f = File.Open(\"/data/in.bin\", File.OUT); f.writeString(\"x\"); "
              "f.close();\n";
    // dump adds " (not all read)" when LoadObject stops short of the end. No expected text
    // contains it, so each round-trip row also shows that the reader consumes exactly what the
    // writer produced.
    source += PrintCases(kCases) + "}\n";
    const GameRun run = RunGameSource(source);
    // Rows with arrays or tables that contain themselves, or with 100000 nested arrays, would show
    // an exhausted stack here, as a game that did not end with exit code 0.
    ASSERT_EQ(run.exitCode, 0);
    // Among the reader rows are an unknown marker, a marker or number cut short, a negative or
    // oversized count, a null table key, a class name that does not match its number (300 with
    // "Vec2"), a name that is absent from the root table or is not a class, a class without _load,
    // and a _load that returns no instance. Positions follow from record sizes: "hello" takes 4 +
    // 4 + 5 = 13 bytes and the integer 8 more, so tell() gives 13, then 21.
    ExpectCaseLines(run, kCases);
}

// A 27-byte Texture record claiming 16000 x 16000 pixels is refused before a canvas for those
// pixels (about 1 GB) is made.
TEST(Serialization, LargeTextureRecordIsRefusedBeforeAllocating) {
    // The record is 4 bytes of marker, 4 for the number 401, 4 for the name length, 7 for
    // "Texture" and 4 each for width and height: 27 in all, with no pixel data behind them. At
    // four bytes a pixel, 16000 * 16000 pixels come to 1,024,000,000 bytes, which a reader that
    // acted on the sizes alone would request for this tiny input. kHelpers is wrapped in
    // std::string because two character pointers cannot be joined with +.
    const GameRun run = RunGameSource(std::string(kHelpers) + R"nut(
function main() {
  local b = Blob();
  i32(b, 0xD89BF8B4); i32(b, 401); i32(b, 7); b.writeString("Texture");
  i32(b, 16000); i32(b, 16000);
  print(b.getSize());
  b.seek(0);
  try { LoadObject(b); print("loaded"); } catch (e) { print(message(e)); }
}
)nut");
    ASSERT_EQ(run.exitCode, 0);
    // The 27 confirms that every field was written as intended before the refusal is judged.
    EXPECT_EQ(run.output, (std::vector<std::string>{"27", "Error deserializing"}));
    // The limit is 524288 kB, about half of what the pixels would need, which leaves room for the
    // engine itself. The message alone would not be enough: a reader that filled the canvas first
    // and failed afterwards could report the same error.
    EXPECT_LT(run.peakKilobytes, 512 * 1024) << "peak resident size in kB";
}

} // namespace
} // namespace tovrak::test
