// Assert, the compile and evaluate functions, RequireScript and precompiled scripts written by
// DumpObject, seen from a script.
#include "game_runner.h"

#include <gtest/gtest.h>

namespace tovrak::test {
namespace {

using Strings = std::vector<std::string>;

// message drops everything up to the first "(): ", so "/data/game.nut(2), in function File.Open():
// Could not open file" becomes "Could not open file"; an error without that text comes back as
// "raw: ...", and one that is not a string as "thrown ...". count gives 0 for a root slot that
// does not exist, which lets bump create the slot on its first call. last makes an effect visible
// in a single expression: last(RequireScript("/data/lib"), count("lib")) loads first, counts
// second and returns the count.
const char *const kHelpers = R"nut(
function message(e) {
  if (typeof e != "string") return "thrown " + e;
  local i = e.find("(): ");
  return i == null ? "raw: " + e : e.slice(i + 4);
}
function count(name) {
  return name in getroottable() ? getroottable()[name] : 0;
}
function bump(name) {
  getroottable()[name] <- count(name) + 1;
}
// Writes the closure compiled from source as a precompiled script file.
function precompile(path, source) {
  local f = File.Open(path, File.OUT);
  DumpObject(f, CompileString(source, path));
  f.close();
}
// The last of its arguments, which are evaluated in order.
function last(...) {
  return vargv[vargv.len() - 1];
}
)nut";

// Library files every case may use; the .nutc forms are written by the game at start.
const std::pair<const char *, const char *> kFiles[] = {
    {"data/lib.nut", "bump(\"lib\");"},
    {"data/both.nut", "::from <- \"nut\";"},
    {"data/badc.nut", "::from <- \"fallback\";"},
    {"data/cycle_a.nut", "RequireScript(\"/data/cycle_b\"); bump(\"cycle_a\");"},
    {"data/cycle_b.nut", "RequireScript(\"/data/cycle_a\"); bump(\"cycle_b\");"},
    {"data/self.nut", "RequireScript(\"/data/self\"); bump(\"self\");"},
    {"data/broken.nut", "local x = ;"},
    {"data/thrower.nut", "throw \"lib failed\";"},
    {"data/value.nut", "bump(\"value\"); return 5;"},
    {"data/notes.txt", "bump(\"notes\");"},
    {"data/src.nut", "return 40 + 2;"},
};

// Spliced into main ahead of the cases, which rely on what it leaves behind. both has a .nut twin
// that sets another value, so ::from shows which form was loaded; badc throws in its compiled
// form, so only its text form can set "fallback"; only has no text form; table.nutc is a readable
// record that holds no closure; compiled.bin shows that EvaluateScript takes bytecode under
// another extension. fin and fout go in the root table because the case expressions name them, and
// fin stays open since successive cases check its position.
const char *const kStartUp = R"nut(
  precompile("/data/both.nutc", "::from <- \"nutc\";");
  precompile("/data/only.nutc", "bump(\"only\");");
  precompile("/data/badc.nutc", "throw \"compiled failed\";");
  precompile("/data/compiled.bin", "bump(\"compiled\");");
  local t = File.Open("/data/table.nutc", File.OUT);
  DumpObject(t, {a = 1});
  t.close();
  ::fin <- File.Open("/data/src.nut");
  ::fout <- File.Open("/data/out.txt", File.OUT);
)nut";

using Case = ExpressionCase;

// The order of rows matters, as they share one running game. fin holds the 14 bytes of "return 40
// + 2;": reading it whole leaves tell() at 14, and after seek(0) a count of 9 takes just "return
// 40", giving 40 and tell() 9. Zero loaded scripts must be seen before the first RequireScript,
// and the later list has the seven that finished, in order of finishing: cycle_a starts first but
// waits for cycle_b, so cycle_b precedes it. Scripts that failed are absent. A row that loads
// another script therefore changes the list and both counts of 7.
const Case kCases[] = {
    // Assert
    {"Assert(true)", "null"},
    {"Assert(1)", "null"},
    {"Assert(\"\")", "null"},
    {"Assert({})", "null"},
    {"Assert(0.5)", "null"},
    {"Assert(false)", "Assertion failed"},
    {"Assert(0)", "Assertion failed"},
    {"Assert(0.0)", "Assertion failed"},
    {"Assert(null)", "Assertion failed"},
    {"Assert()", "Invalid number of arguments (0), expected 1"},
    {"Assert(true, 1)", "Invalid number of arguments (2), expected 1"},
    // CompileString
    {"CompileString(\"return 1 + 2;\")()", "3"},
    {"CompileString(\"return this.k;\").call({k = \"env\"})", "env"},
    {"CompileString(\"x = ;\")", "Could not compile string: unknown(1:6): expression expected"},
    {"CompileString(\"\\n  x = ;\", \"/data/named.nut\")",
     "Could not compile string: /data/named.nut(2:8): expression expected"},
    {"CompileString(\"\")", "Empty string"},
    {"CompileString()", "Invalid number of arguments (0), expected at least 1"},
    {"CompileString(5)", "Invalid argument 1 'str', expected a string"},
    {"CompileString(\"return 1;\", 5)", "Invalid argument 2 'scriptName', expected a string"},
    {"typeof CompileString(\"return 1;\", \"n\", \"ignored\")", "function"},
    // CompileBlob
    {"CompileBlob(Blob.FromString(\"return 7;\"))()", "7"},
    {"CompileBlob(Blob.FromString(\"xxreturn 8;\"), \"b\", 2)()", "8"},
    {"CompileBlob(Blob.FromString(\"return 9;)\"), \"b\", 0, 9)()", "9"},
    {"CompileBlob(Blob.FromString(\"return 9;)\"), \"b\", 0, -1)", "Could not compile blob: "
                                                                   "b(1:11): expression "
                                                                   "expected"},
    {"CompileBlob(Blob.FromString(\"return 1;\"), \"b\", 0, 0)", "Invalid count"},
    {"CompileBlob(Blob.FromString(\"return 1;\"), \"b\", 0, 10)", "Invalid count"},
    {"CompileBlob(Blob.FromString(\"return 1;\"), \"b\", 3, 7)", "Invalid count"},
    {"CompileBlob(Blob.FromString(\"return 1;\"), \"b\", 9)", "Invalid offset"},
    {"CompileBlob(Blob.FromString(\"return 1;\"), \"b\", -1)", "Invalid offset"},
    {"CompileBlob(Blob())", "Empty blob"},
    {"CompileBlob(Blob.FromString(\"return ;;)\"))", "Could not compile blob: unknown(1:11): "
                                                     "expression expected"},
    {"CompileBlob(\"return 1;\")", "Invalid argument 1 'blob', expected a Blob instance"},
    {"CompileBlob(fin)", "Invalid argument 1 'blob', expected a Blob instance"},
    {"CompileBlob(Blob.FromString(\"a\"), \"b\", \"0\")",
     "Invalid argument 3 'offset', expected a integer"},
    {"CompileBlob(Blob.FromString(\"a\"), \"b\", 0, null)",
     "Invalid argument 4 'count', expected a integer"},
    {"CompileBlob()", "Invalid number of arguments (0), expected at least 1"},
    // CompileStream
    {"CompileStream(fin)()", "42"},
    {"fin.tell()", "14"},
    {"last(fin.seek(0), CompileStream(fin, \"s\", 9)())", "40"},
    {"fin.tell()", "9"},
    {"last(fin.seek(0), CompileStream(fin, \"s\", -5)())", "42"},
    {"CompileStream(Blob.FromString(\"return 3;\"))()", "3"},
    {"CompileStream(fin, \"s\", 0)", "Invalid count"},
    {"CompileStream(fout)", "Invalid stream"},
    {"(function() { local f = File.Open(\"/data/src.nut\"); f.close(); return CompileStream(f); "
     "})()",
     "Invalid stream"},
    {"CompileStream(Blob.FromString(\"x = ;\"))",
     "Could not compile stream: unknown(1:6): expression expected"},
    {"CompileStream(Rect(0, 0, 1, 1))", "Invalid argument 1 'stream', expected a Stream instance"},
    {"CompileStream(fin, 1)", "Invalid argument 2 'scriptName', expected a string"},
    {"CompileStream(fin, \"s\", \"9\")", "Invalid argument 3 'count', expected a integer"},
    // EvaluateString
    {"EvaluateString(\"return 5;\")", "5"},
    {"EvaluateString(\"return this == getroottable();\")", "true"},
    {"EvaluateString(\"::made <- 1;\")", "null"},
    {"EvaluateString(\"x = ;\")", "Could not compile string: unknown(1:6): expression expected"},
    {"EvaluateString(\"throw \\\"inner\\\";\")", "Could not evaluate string: inner"},
    {"EvaluateString(\"\")", "Empty string"},
    {"EvaluateString(1)", "Invalid argument 1 'str', expected a string"},
    {"EvaluateString(\"return 1;\", 2)", "Invalid number of arguments (2), expected 1"},
    // EvaluateScript
    {"EvaluateScript(\"/data/value.nut\")", "null"},
    {"last(EvaluateScript(\"/data/value.nut\"), count(\"value\"))", "2"},
    {"last(EvaluateScript(\"/data/notes.txt\"), count(\"notes\"))", "1"},
    {"last(EvaluateScript(\"/data/compiled.bin\"), count(\"compiled\"))", "1"},
    {"EvaluateScript(\"/data/broken.nut\")",
     "Could not evaluate script '/data/broken.nut': /data/broken.nut(1:12): expression expected"},
    {"EvaluateScript(\"/data/thrower.nut\")",
     "Could not evaluate script '/data/thrower.nut': lib failed"},
    {"EvaluateScript(\"/data/table.nutc\")",
     "Could not evaluate script '/data/table.nutc': not a compiled script"},
    {"EvaluateScript(\"/data/lib\")", "Could not evaluate script '/data/lib': file not found"},
    {"EvaluateScript(\"/nowhere/lib.nut\")",
     "Could not evaluate script '/nowhere/lib.nut': path not allowed"},
    {"EvaluateScript(\"/data/lib.nut\\x00x\")",
     "Could not evaluate script '/data/lib.nut': path not allowed"},
    {"EvaluateScript(\"\")", "Empty script name"},
    {"EvaluateScript(null)", "Invalid argument 1 'name', expected a string"},
    // RequireScript
    {"GetLoadedScripts().len()", "0"},
    {"last(RequireScript(\"/data/lib\"), count(\"lib\"))", "1"},
    {"last(RequireScript(\"/data/lib\"), count(\"lib\"))", "1"},
    {"last(RequireScript(\"/data/both\"), from)", "nutc"},
    {"last(RequireScript(\"/data/only\"), count(\"only\"))", "1"},
    {"last(RequireScript(\"/data/badc\"), from)", "fallback"},
    {"last(RequireScript(\"/data/cycle_a\"), count(\"cycle_a\") + \" \" + count(\"cycle_b\"))",
     "1 1"},
    {"last(RequireScript(\"/data/cycle_b\"), count(\"cycle_b\"))", "1"},
    {"last(RequireScript(\"/data/self\"), count(\"self\"))", "1"},
    {"RequireScript(\"/data/thrower\")", "Could not evaluate script '/data/thrower': lib failed"},
    {"RequireScript(\"/data/broken\")",
     "Could not evaluate script '/data/broken': /data/broken.nut(1:12): expression expected"},
    {"RequireScript(\"/data/table\")",
     "Could not evaluate script '/data/table': not a compiled script"},
    {"RequireScript(\"/data/missing\")",
     "Could not evaluate script '/data/missing': file not found"},
    {"RequireScript(\"/data/lib.nut\")",
     "Could not evaluate script '/data/lib.nut': file not found"},
    {"RequireScript(\"\")", "Empty script name"},
    {"RequireScript(1)", "Invalid argument 1 'name', expected a string"},
    {"RequireScript()", "Invalid number of arguments (0), expected 1"},
    {"(function() { local s = \"\"; foreach (n in GetLoadedScripts()) s += n + \";\"; return s; "
     "})()",
     "/data/lib;/data/both;/data/only;/data/badc;/data/cycle_b;/data/cycle_a;/data/self;"},
    {"(function() { local a = GetLoadedScripts(); a.clear(); return GetLoadedScripts().len(); "
     "})()",
     "7"},
    {"GetLoadedScripts(1, 2).len()", "7"},
};

// The CompileBlob rows fix the range rules on a nine-byte text: offsets 9 and -1 are refused, so
// are counts 0 and 10, and so is offset 3 with count 7, because 3 + 7 passes the end. A count of
// -1 takes the rest of the blob.
TEST(ScriptLoading, FunctionsResultsAndMessages) {
    TempDir dir;
    for (const auto &[path, content] : kFiles)
        dir.write(path, content);
    std::string source = kHelpers;
    // kHelpers stays outside main so that its functions land in the root table, where the
    // separately compiled library files look up bump.
    source += "function main() {\n";
    source += kStartUp;
    source += PrintCases(kCases) + "}\n";
    dir.write("data/game.nut", source);
    const GameRun run = RunGame(dir);
    // Stops here when the game failed, since comparing row after row would then hide the cause.
    ASSERT_EQ(run.exitCode, 0);
    ExpectCaseLines(run, kCases);
}

// A main script precompiled by DumpObject runs at start-up; corrupted copies of it end in the
// bytecode log line or a compile error, never in a crash.
TEST(ScriptLoading, PrecompiledMainScript) {
    // One directory serves all runs: the first game writes the two .nutc files and the later ones
    // start from them. No prog.nut or table.nut exists, which matters because a text script wins
    // over bytecode for the main script.
    TempDir dir;
    dir.write("data/game.nut", R"nut(
function main() {
  local f = File.Open("/data/prog.nutc", File.OUT);
  DumpObject(f, CompileString("function main(a) { print(\"compiled main \" + a); }", "prog"));
  f.close();
  f = File.Open("/data/table.nutc", File.OUT);
  DumpObject(f, {main = 1});
  f.close();
}
)nut");
    ASSERT_EQ(RunGame(dir).exitCode, 0);
    const std::string program = ReadWhole(dir.path() / "data/prog.nutc");
    // Nine bytes or more guarantee that the fixed cuts 4, 5 and 8 below really shorten the file.
    ASSERT_GT(program.size(), 8u);
    // The smallest cut below is 4, so every cut copy still starts with this marker and it is the
    // closure bytes after it that are incomplete.
    EXPECT_EQ(program.substr(0, 4), std::string("\xF8\xB2\x08\x59", 4));

    GameRun run = RunGame(dir, {"-main", "prog", "-arg", "yes"});
    EXPECT_EQ(run.game, (Strings{"Info   : Running game", "Info   : Exiting"}));
    EXPECT_EQ(run.output, (Strings{"compiled main yes"}));

    // The record is intact and even has a slot named main, yet a table is not accepted in place of
    // a closure.
    run = RunGame(dir, {"-main", "table"});
    EXPECT_EQ(run.game, (Strings{"Info   : Running game",
                                 "Error  : Could not load bytecode from '/data/table.nutc': "
                                 "not a compiled script"}));

    // In order: the marker alone, one closure byte, four closure bytes, half the file, and all but
    // the last byte.
    const size_t cuts[] = {4, 5, 8, program.size() / 2, program.size() - 1};
    for (size_t cut : cuts) {
        // program stays in memory, so each pass cuts the intact bytes and not the copy of the pass
        // before.
        dir.write("data/prog.nutc", program.substr(0, cut));
        run = RunGame(dir, {"-main", "prog"});
        EXPECT_EQ(run.exitCode, 1); // a main script that cannot be loaded is a failed start
        const std::string error = "Error  : Could not load bytecode from '/data/prog.nutc': ";
        // Guards the index below; two lines also mean that no "Exiting" line follows a failed
        // load.
        ASSERT_EQ(run.game.size(), 2u) << "cut at " << cut;
        // a cut file says why it could not be read
        EXPECT_EQ(run.game[1].substr(0, error.size()), error) << "cut at " << cut;
        // The wording of the reason is left open; more than eight characters after the prefix show
        // that there is one.
        EXPECT_GT(run.game[1].size(), error.size() + 8) << "cut at " << cut;
    }
}

// Every truncation of a precompiled library is refused by the reader, and running truncated or
// byte-flipped copies never crashes the engine (a refused file is compiled as text instead).
TEST(ScriptLoading, CorruptedPrecompiledLibrary) {
    // The first loop tries the lengths 0 to size - 1, the second 400 copies with three byte
    // changes each. The fixed seed repeats the same changes for the same input, and the mask keeps
    // seed non-negative, so at falls in 4 to size - 1 and the marker is never altered. A change
    // may hit the same byte twice or add zero. clone keeps good intact between rounds. attempt
    // counts a script that ran and one that threw alike, since corrupted bytes may do either.
    const GameRun run = RunGameSource(R"nut(
function main() {
  local f = File.Open("/data/good.nutc", File.OUT);
  DumpObject(f, CompileString("local t = [1, 2.5, \"s\"]; function inner(x) { return x + t.len(); } ::ran <- inner(1);", "lib"));
  f.close();
  local input = File.Open("/data/good.nutc");
  input.seek(0, Stream.END);
  local size = input.tell();
  input.seek(0);
  local good = input.read(size);
  local outcomes = {ran = 0, refused = 0};
  local write = function(bytes) {
    local o = File.Open("/data/bad.nutc", File.OUT);
    o.write(bytes);
    o.close();
  };
  local attempt = function() {
    try { EvaluateScript("/data/bad.nutc"); outcomes.ran++; } catch (e) { outcomes.refused++; }
  };
  local accepted = 0;
  for (local cut = 0; cut < size; cut++) {
    local b = Blob();
    if (cut > 0) b.write(good, 0, cut);
    try { LoadObject(b); accepted++; } catch (e) {}
    write(b);
    attempt();
  }
  local seed = 12345;
  for (local n = 0; n < 400; n++) {
    local b = clone good;
    for (local k = 0; k < 3; k++) {
      seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF;
      local at = 4 + seed % (size - 4);
      b[at] = (b[at] + (seed >> 8)) & 255;
    }
    write(b);
    attempt();
  }
  print(size);
  print(accepted);
  print(outcomes.ran + outcomes.refused);
}
)nut");
    EXPECT_EQ(run.exitCode, 0);
    // Three printed lines must exist before they are indexed and parsed; on failure the last log
    // line is shown, if there is one.
    ASSERT_EQ(run.output.size(), 3u) << (run.game.empty() ? "" : run.game.back());
    const int size = std::stoi(run.output[0]);
    EXPECT_GT(size, 8);
    // The reader refuses every truncation; the engine survived every attempt to run them.
    EXPECT_EQ(run.output[1], "0");
    // One attempt per length gives size, and the changed copies add 400: a file of 300 bytes would
    // give 700. How they split into ran and refused is not fixed.
    EXPECT_EQ(std::stoi(run.output[2]), size + 400);
}

} // namespace
} // namespace tovrak::test
