// The main script: which file is loaded, how main is called, and what each failure logs.
#include "game_runner.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tovrak::test {
namespace {

using Strings = std::vector<std::string>;

// Outcomes compares game as it stands except for the compile error row, which it picks out by
// name; renaming that row sends it to the plain comparison, where its one-line game list does not
// match.
struct Case {
    const char *name;
    std::string source;
    Strings args;
    Strings game;   // engine.log from "Running game" on
    Strings output; // output.txt
    int exitCode;   // 1 for every failure
};

// A failure before main is entered (compile error, no usable main, error in the script body) ends
// the log without "Exiting"; an exception from calling main still logs it, though both exit with
// 1. A native function such as print does not count as a main function. Parameter counts include
// this: main(a) without -arg is "1 passed, 2 required" while the hint speaks of 0 arguments. In
// the "early" row the traceback's main() is the script body itself, hence the vargv among its
// locals.
const Case kCases[] = {
    {"prints hi",
     "function main() { print(\"hi\") }",
     {},
     {"Info   : Running game", "Info   : Exiting"},
     {"hi"},
     0},
    {"arguments in order with the root table as this",
     "function main(a, b) { print(a + b); print(this == getroottable()) }",
     {"-arg", "x", "-arg", "y"},
     {"Info   : Running game", "Info   : Exiting"},
     {"xy", "true"},
     0},
    {"a UTF-8 byte-order mark before the script is skipped",
     "\xEF\xBB\xBF"
     "function main() { print(\"bom\") }",
     {},
     {"Info   : Running game", "Info   : Exiting"},
     {"bom"},
     0},
    {"no -arg calls main without parameters",
     "function main(...) { print(vargv.len()) }",
     {},
     {"Info   : Running game", "Info   : Exiting"},
     {"0"},
     0},
    {"compile error with line and column",
     "function main() {\n  local x = ;\n}",
     {},
     {"Info   : Running game"},
     {},
     1},
    {"main not defined",
     "function start() {}",
     {},
     {"Info   : Running game", "Error  : Could not call main function, symbol not defined"},
     {},
     1},
    {"main is not a function",
     "main <- 5",
     {},
     {"Info   : Running game",
      "Error  : Could not call main function, symbol defined, but is not a function"},
     {},
     1},
    {"main is a native function",
     "main <- print",
     {},
     {"Info   : Running game",
      "Error  : Could not call main function, symbol defined, but is not a function"},
     {},
     1},
    {"error while evaluating the script",
     "throw \"early\"",
     {},
     {"Info   : Running game", "Error  : Could not evaluate main script: early",
      "Error  : at /data/game.nut(1)",
      "Error  : Traceback, innermost call first:", "Error  :   main() /data/game.nut(1)",
      "Error  : Locals of main():", "Error  :   this = the root table",
      "Error  :   vargv = array (0 items)"},
     {},
     1},
    {"uncaught exception in main",
     "function main() { throw 5 }",
     {},
     {"Info   : Running game", "Error  : Unhandled script exception: 5",
      "Error  : at /data/game.nut(1)",
      "Error  : Traceback, innermost call first:", "Error  :   main() /data/game.nut(1)",
      "Error  : Locals of main():", "Error  :   this = the root table", "Info   : Exiting"},
     {},
     1},
    {"parameter count mismatch",
     "function main(a) { print(a) }",
     {},
     {"Info   : Running game",
      "Error  : Unhandled script exception: wrong number of parameters (1 passed, 2 required)",
      "Error  : main() was called with 0 arguments (one per -arg value); declare it as function "
      "main(...) to take any number, in vargv",
      "Info   : Exiting"},
     {},
     1},
    {"native error carries the script position",
     "function main() {\n  File.Open(\"/nowhere/x\")\n}",
     {},
     {"Info   : Running game",
      "Error  : Unhandled script exception: /data/game.nut(2), in function File.Open(): Could "
      "not open file '/nowhere/x'",
      "Error  : at /data/game.nut(2)", "Error  : Called as File.Open(\"/nowhere/x\")",
      "Error  : Traceback, innermost call first:", "Error  :   main() /data/game.nut(2)",
      "Error  : Locals of main():", "Error  :   this = the root table", "Info   : Exiting"},
     {},
     1},
};

TEST(MainScript, Outcomes) {
    for (const Case &c : kCases) {
        GameRun run = RunGameSource(c.source, c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name;
        if (std::string(c.name) == "compile error with line and column") {
            // Guards the three indices below; four lines also rule out an "Exiting" line after the
            // compile error.
            ASSERT_EQ(run.game.size(), 4u) << c.name;
            EXPECT_EQ(run.game[1].rfind("Error  : Could not compile '/data/game.nut': "
                                        "/data/game.nut(2:",
                                        0),
                      0u)
                << run.game[1];
            // the line itself, marked where the compiler stopped
            EXPECT_EQ(run.game[2], "Error  :   2 |   local x = ;");
            // The caret is expected under the ';', the 13th character of the source line.
            EXPECT_EQ(run.game[3], "Error  :     |             ^");
        } else {
            EXPECT_EQ(run.game, c.game) << c.name;
        }
        EXPECT_EQ(run.output, c.output) << c.name;
    }
}

TEST(MainScript, StartUpOrder) {
    GameRun run = RunGameSource("function main() {}");
    Strings steps;
    // Other log lines may come between the steps; only the order of the steps themselves is fixed.
    for (const std::string &line : run.log)
        if (line.rfind("Info   : Initializing", 0) == 0 || line == "Info   : Running game")
            steps.push_back(line);
    EXPECT_EQ(steps, (Strings{"Info   : Initializing file system", "Info   : Initializing system",
                              "Info   : Initializing video", "Info   : Initializing audio",
                              "Info   : Initializing input", "Info   : Initializing script VM",
                              "Info   : Running game"}));
    // The banner has to come before everything else in the log, not just before the steps.
    EXPECT_EQ(run.log.front(), "Info   : Tovrak Engine 2.0.0 Beta 3");
}

TEST(MainScript, MissingScript) {
    struct Missing {
        const char *main;
        std::string error;
    };
    // Each message repeats the name as it was given. "game" must not be found in the directory
    // above data, and "../game" would reach that very file if the path were followed out of the
    // data root.
    const Missing cases[] = {
        {"game", "Error  : Could not find main script 'game'"},
        {"../game", "Error  : Could not find main script '../game'"},
        {"a:b", "Error  : Could not find main script 'a:b'"},
    };
    for (const Missing &c : cases) {
        TempDir dir;
        dir.write("data/other.nut", "function main() {}");
        dir.write("game.nut", "function main() {}"); // outside the data root
        GameRun run = RunGame(dir, {"-main", c.main});
        EXPECT_EQ(run.game, (Strings{"Info   : Running game", c.error})) << c.main;
    }
}

TEST(MainScript, ChosenByMainOption) {
    TempDir dir;
    // There is no game.nut here, so the output also shows that the default script is not needed
    // when -main names another.
    dir.write("data/menu.nut", "function main() { print(\"menu\") }");
    GameRun run = RunGame(dir, {"-main", "menu"});
    EXPECT_EQ(run.output, (Strings{"menu"}));
}

TEST(MainScript, TextScriptBeatsBytecode) {
    TempDir dir;
    dir.write("data/game.nut", "function main() { print(\"text\") }");
    // These bytes would fail to load, so the printed text shows that the .nutc file was passed
    // over. RequireScript has the opposite preference: there the .nutc form is tried first.
    dir.write("data/game.nutc", "not bytecode");
    GameRun run = RunGame(dir);
    EXPECT_EQ(run.output, (Strings{"text"}));
}

// records and reasons are parallel arrays. The lengths 4 and 8 are explicit because the table
// record contains zero bytes, at which a plain literal would end. The first two are readable
// records of the wrong kind and share a reason; "junk" does not start with a known marker. Without
// a game.nut the bytecode is what gets loaded.
TEST(MainScript, BytecodeThatIsNotAClosure) {
    TempDir dir;
    // A serialized null record, then a serialized table with no slots.
    const std::string records[] = {std::string("\x86\xDF\x9E\x6A", 4),
                                   std::string("\x21\x83\x21\x88\0\0\0\0", 8), "junk"};
    // the reason says what was wrong with the file
    const char *const reasons[] = {"not a compiled script", "not a compiled script",
                                   "unknown value marker"};
    for (size_t i = 0; i < std::size(records); ++i) {
        dir.write("data/game.nutc", records[i]);
        GameRun run = RunGame(dir);
        EXPECT_EQ(run.game, (Strings{"Info   : Running game",
                                     std::string("Error  : Could not load bytecode from "
                                                 "'/data/game.nutc': ") +
                                         reasons[i]}));
    }
}

// src.nut lies outside data, so the game cannot fall back on the text and only the .nutc file can
// produce the output.
TEST(MainScript, RunsBytecode) {
    TempDir dir;
    dir.write("src.nut", "function main(a) { print(\"compiled \" + a) }");
    // The closure comes from a separate program and not from DumpObject, so its file lacks the
    // record marker, which the test puts in front itself.
    const std::string command = std::string(TOVRAK_SQ) + " -c " + dir.str() + "/closure.cnut " +
                                dir.str() + "/src.nut > /dev/null";
    // Without closure.cnut there would be nothing to put in game.nutc, so a failed command ends
    // the test.
    ASSERT_EQ(std::system(command.c_str()), 0);
    // The closure record: its marker, then the VM's own closure bytes.
    dir.write("data/game.nutc",
              std::string("\xF8\xB2\x08\x59", 4) + ReadWhole(dir.path() / "closure.cnut"));
    GameRun run = RunGame(dir, {"-arg", "yes"});
    EXPECT_EQ(run.game, (Strings{"Info   : Running game", "Info   : Exiting"}));
    EXPECT_EQ(run.output, (Strings{"compiled yes"}));
}

} // namespace
} // namespace tovrak::test
