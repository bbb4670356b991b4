// An unhandled error from each place a script runs: the Error line, then the position, the
// traceback innermost first and the innermost locals, in engine.log and on stderr; the exit
// status of every way a run ends; warnings for unknown options; -console.
#include "engine_process.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tovrak::test {
namespace {

using Strings = std::vector<std::string>;

// Counts frames and fails at frame 3, as a game that runs fine for a while.
const char *const kFrames = R"nut(
function frame(n) {
  if (n == 3) fail(n);
}
function main() {
  for (local n = 0; n < 10; ++n) frame(n);
}
)nut";

struct OriginCase {
    const char *name;
    std::string fail; // the body of fail(n), which the game's frame 3 calls
    std::string lib;  // /data/lib.nut, none when empty
    Strings report;   // the Error lines after "Running game"
};

const OriginCase kOrigins[] = {
    {"misspelt function",
     "function fail(n) {\n  local name = \"hero\";\n  DrawImgae(name);\n}",
     "",
     {"Unhandled script exception: the index 'DrawImgae' does not exist", "at /data/game.nut(11)",
      "Did you mean 'DrawImage'?", "Traceback, innermost call first:",
      "  fail() /data/game.nut(11)", "  frame() /data/game.nut(3)", "  main() /data/game.nut(6)",
      "Locals of fail():", "  this = the root table", "  n = 3", "  name = \"hero\""}},
    {"null member",
     "function fail(n) {\n  local list = [1, 2];\n  return null.x;\n}",
     "",
     {"Unhandled script exception: the index 'x' does not exist", "at /data/game.nut(11)",
      "Traceback, innermost call first:", "  fail() /data/game.nut(11)",
      "  frame() /data/game.nut(3)", "  main() /data/game.nut(6)",
      "Locals of fail():", "  this = the root table", "  n = 3", "  list = array (2 items)"}},
    {"engine function",
     "function fail(n) {\n  File.Open(\"/nowhere/x\");\n}",
     "",
     {"Unhandled script exception: /data/game.nut(10), in function File.Open(): Could not "
      "open file '/nowhere/x'",
      "at /data/game.nut(10)", "Called as File.Open(\"/nowhere/x\")",
      "Traceback, innermost call first:", "  fail() /data/game.nut(10)",
      "  frame() /data/game.nut(3)", "  main() /data/game.nut(6)",
      "Locals of fail():", "  this = the root table", "  n = 3"}},
    {"required script",
     "function fail(n) {\n  RequireScript(\"/data/lib\");\n}",
     "function helper(k) {\n  throw \"broken \" + k;\n}\nhelper(7);\n",
     {"Unhandled script exception: /data/game.nut(10), in function RequireScript(): Could not "
      "evaluate script '/data/lib': broken 7",
      "at /data/lib.nut(2)", "Traceback, innermost call first:", "  helper() /data/lib.nut(2)",
      "  main() /data/lib.nut(4)", "  RequireScript() native", "  fail() /data/game.nut(10)",
      "  frame() /data/game.nut(3)", "  main() /data/game.nut(6)",
      "Locals of helper():", "  this = the root table", "  k = 7"}},
    {"generator",
     "function counter() {\n  yield 1;\n  throw \"generator done\";\n}\n"
     "function fail(n) {\n  local g = counter();\n  resume g;\n  resume g;\n}",
     "",
     {"Unhandled script exception: generator done", "at /data/game.nut(11)",
      "Traceback, innermost call first:", "  counter() /data/game.nut(11)",
      "  fail() /data/game.nut(16)", "  frame() /data/game.nut(3)", "  main() /data/game.nut(6)",
      "Locals of counter():", "  this = the root table"}},
    {"thread",
     "function worker(k) {\n  local twice = k * 2;\n  throw \"worker \" + twice;\n}\n"
     "function fail(n) {\n  local t = newthread(worker);\n  t.call(n);\n}",
     "",
     {"Unhandled script exception: worker 6", "at /data/game.nut(11)",
      "Traceback, innermost call first:", "  worker() /data/game.nut(11)",
      "  fail() /data/game.nut(15)", "  frame() /data/game.nut(3)", "  main() /data/game.nut(6)",
      "Locals of worker():", "  this = the root table", "  k = 3", "  twice = 6"}},
};

// Builds the form in which the lines reach engine.log and stderr, so that the table can hold the
// bare report.
Strings Prefixed(const Strings &lines) {
    Strings out;
    for (const std::string &line : lines)
        out.push_back("Error  : " + line);
    return out;
}

TEST(ErrorReport, EveryOriginGivesPositionAndTraceback) {
    for (const OriginCase &c : kOrigins) {
        TempDir dir;
        dir.write("data/game.nut", kFrames + std::string("\n") + c.fail + "\n");
        if (!c.lib.empty()) dir.write("data/lib.nut", c.lib);
        const EngineExit run = RunEngine(dir);
        EXPECT_EQ(run.status, 1) << c.name;
        // The collected log begins at this line. Comparing whole lists means that an extra or
        // missing line before Exiting fails too.
        Strings expected = {"Info   : Running game"};
        for (const std::string &line : Prefixed(c.report))
            expected.push_back(line);
        expected.push_back("Info   : Exiting");
        EXPECT_EQ(run.log, expected) << c.name;
        // the same report on stderr, in the same order
        Strings errors;
        // stderr may carry other lines, so those without the prefix are left out. rfind with
        // position 0 tests for a prefix without searching further into the line.
        for (const std::string &line : Lines(run.err))
            if (line.rfind("Error  : ", 0) == 0) errors.push_back(line);
        EXPECT_EQ(errors, Prefixed(c.report)) << c.name << "\n" << run.err;
    }
}

// Deep recursion: the innermost and outermost calls, runs of the same call as one line.
TEST(ErrorReport, StackOverflowIsSummed) {
    TempDir dir;
    dir.write("data/game.nut",
              std::string(kFrames) + "function fail(n) {\n  return fail(n + 1) + 1;\n}\n");
    const EngineExit run = RunEngine(dir);
    EXPECT_EQ(run.status, 1);
    // Running game, eleven report lines and Exiting. This must be an assertion that stops the
    // test, because the slices below reach up to index 11 and would run past a shorter log.
    ASSERT_EQ(run.log.size(), 13u);
    EXPECT_EQ(Strings(run.log.begin() + 1, run.log.begin() + 5),
              (Strings{"Error  : Unhandled script exception: stack overflow",
                       "Error  : at /data/game.nut(9)", "Error  : Traceback, innermost call first:",
                       "Error  :   fail() /data/game.nut(9), 20 times"}));
    // The number of calls left out and the length of the outermost run depend on how deep the
    // stack got, so just the start of these two lines is compared.
    EXPECT_EQ(run.log[5].rfind("Error  :   ... ", 0), 0u) << run.log[5];
    EXPECT_EQ(run.log[6].rfind("Error  :   fail() /data/game.nut(9), ", 0), 0u) << run.log[6];
    EXPECT_EQ(
        Strings(run.log.begin() + 7, run.log.begin() + 11),
        (Strings{"Error  :   frame() /data/game.nut(3)", "Error  :   main() /data/game.nut(6)",
                 "Error  : Locals of fail():", "Error  :   this = the root table"}));
}

// A game's own error handler still runs, and the engine's Error line keeps the message.
TEST(ErrorReport, GameErrorHandlerKeepsWorking) {
    TempDir dir;
    dir.write("data/game.nut", "seterrorhandler(function(e) { print(\"handled: \" + e) });\n"
                               "function main() {\n  local x = 5;\n  x.foo();\n}\n");
    const EngineExit run = RunEngine(dir);
    EXPECT_EQ(run.status, 1);
    // The handler's print lands in the game's output file while the engine reports to its log; the
    // one error must produce both.
    EXPECT_EQ(Lines(ReadWhole(dir.path() / "data/output.txt")),
              (Strings{"handled: the index 'foo' does not exist"}));
    EXPECT_EQ(run.log,
              (Strings{"Info   : Running game",
                       "Error  : Unhandled script exception: the index 'foo' does not exist",
                       "Error  : at /data/game.nut(4)", "Error  : Traceback, innermost call first:",
                       "Error  :   main() /data/game.nut(4)",
                       "Error  : Locals of main():", "Error  :   this = the root table",
                       "Error  :   x = 5", "Info   : Exiting"}));
}

// Errors caught by the script leave no report behind for a later, different error.
TEST(ErrorReport, CaughtErrorsAreNotReported) {
    TempDir dir;
    dir.write("data/game.nut", "function main() {\n"
                               "  try { [3, 1].sort(function(a, b) { throw \"in sort\" }) }\n"
                               "  catch (e) { print(e) }\n"
                               "  throw \"later\";\n}\n");
    const EngineExit run = RunEngine(dir);
    EXPECT_EQ(Lines(ReadWhole(dir.path() / "data/output.txt")), (Strings{"in sort"}));
    ASSERT_GE(run.log.size(), 4u);
    EXPECT_EQ(run.log[1], "Error  : Unhandled script exception: later");
    EXPECT_EQ(run.log[2], "Error  : at /data/game.nut(4)");
    EXPECT_EQ(run.log[4], "Error  :   main() /data/game.nut(4)");
}

struct ExitCase {
    const char *name;
    std::string source; // data/game.nut; no data folder when empty
    Strings args;
    int status;
};

// The failures expect 1 whether they come before main or inside it. The last case fails because
// main wants a parameter and no -arg supplies one.
const ExitCase kExits[] = {
    {"main returns", "function main() {}", {}, 0},
    {"no data folder", "", {}, 1},
    {"compile error", "function main() {", {}, 1},
    {"no main function", "function start() {}", {}, 1},
    {"error while evaluating", "throw \"early\"", {}, 1},
    {"unhandled exception", "function main() { throw 5 }", {}, 1},
    {"wrong parameter count", "function main(a) {}", {}, 1},
};

TEST(ExitStatus, EveryOutcome) {
    for (const ExitCase &c : kExits) {
        TempDir dir;
        if (!c.source.empty()) dir.write("data/game.nut", c.source);
        // Death by a signal or a hang would give -1, so an expected 1 also shows that the engine
        // ended by itself.
        EXPECT_EQ(RunEngine(dir, c.args).status, c.status) << c.name;
    }
}

TEST(CommandLine, UnknownOptionsAreNamed) {
    TempDir dir;
    // main takes any number of arguments, so the count it prints shows how many values -arg
    // delivered.
    dir.write("data/game.nut", "function main(...) { print(vargv.len()) }");
    // -agr is no option and takes no value, so autoplay is looked at by itself; a plain word like
    // that draws no warning. -arg takes -x as its value, which leaves --help for the second
    // warning.
    const EngineExit run = RunEngine(dir, {"-agr", "autoplay", "-arg", "-x", "--help"});
    EXPECT_EQ(run.status, 0);
    const std::string options =
        "; the options are -arg, -common, -console, -data, -framelimit, -main, "
        "-noerrorscreen, -record, -replay, -vsync, -watch";
    const Strings warnings = {"Warning: Unknown option '-agr' ignored" + options,
                              "Warning: Unknown option '--help' ignored" + options};
    Strings printed; // stderr may hold a sanitizer's summary too
    for (const std::string &line : Lines(run.err))
        if (line.rfind("Warning: ", 0) == 0) printed.push_back(line);
    EXPECT_EQ(printed, warnings);
    const Strings log = Lines(ReadWhole(dir.path() / "engine.log"));
    ASSERT_GE(log.size(), 3u);
    // The warnings must be the two lines after the first one. The whole log is read for this,
    // because run.log leaves out what comes before Running game.
    EXPECT_EQ(Strings(log.begin() + 1, log.begin() + 3), warnings);
    // -x is the value of -arg, not an option
    EXPECT_EQ(Lines(ReadWhole(dir.path() / "data/output.txt")), (Strings{"1"}));
}

TEST(CommandLine, ConsoleEchoesPrints) {
    const char *const source = "function main() { print(\"one\"); print(\"two\") }";
    // One pass turns the echo on from the command line and the other from engine.cfg, with the
    // same expected result.
    for (const bool viaConfig : {false, true}) {
        TempDir dir;
        dir.write("data/game.nut", source);
        if (viaConfig) dir.write("engine.cfg", "[Engine]\nConsole=1\n");
        const EngineExit run = RunEngine(dir, viaConfig ? Strings{} : Strings{"-console"});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, "one\ntwo\n") << viaConfig;
        // output.txt stays as it is
        EXPECT_EQ(ReadWhole(dir.path() / "data/output.txt"), "one\ntwo\n");
    }
    // Without the switch the same game writes nothing to stdout, which shows that the echo above
    // comes from it.
    TempDir quiet;
    quiet.write("data/game.nut", source);
    EXPECT_EQ(RunEngine(quiet).out, "");
}

} // namespace
} // namespace tovrak::test
