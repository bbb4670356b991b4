// Stopping a game that never returns to the engine: SIGINT and SIGTERM, a second signal, and
// a close request from the window system that the game does not read. Shutdown runs as after
// any end: "Exiting" is logged and the files the game wrote are complete.
#include "engine_process.h"
#include "x_client.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

namespace tovrak::test {
namespace {

using Strings = std::vector<std::string>;

// The file stays open in a global until shutdown releases it.
const char *const kBusyLoop = R"nut(
saved <- File.Open("/data/saved.txt", File.OUT);
function main() {
  saved.writeString("progress");
  print("looping");
  local i = 0;
  while (true) { i++; }
}
)nut";

struct SignalCase {
    int signal;
    int status;
    const char *line;
};

TEST(Stop, SignalEndsABusyLoop) {
    const SignalCase cases[] = {{SIGINT, 130, "Info   : Stopped by SIGINT"},
                                {SIGTERM, 143, "Info   : Stopped by SIGTERM"}};
    for (const SignalCase &c : cases) {
        TempDir dir;
        dir.write("data/game.nut", kBusyLoop);
        EngineProcess engine(dir, {"-data", "data"});
        ASSERT_TRUE(engine.waitForOutput("looping"));
        engine.signal(c.signal);
        const EngineExit run = engine.finish(5);
        EXPECT_EQ(run.status, c.status) << c.line;
        EXPECT_EQ(run.log, (Strings{"Info   : Running game", c.line, "Info   : Exiting"}));
        EXPECT_EQ(ReadWhole(dir.path() / "data/saved.txt"), "progress");
        std::printf("stopped %.3f s after the signal\n", run.seconds);
    }
}

// A try/catch around the loop does not keep the game running.
TEST(Stop, ScriptsCannotCatchTheStop) {
    TempDir dir;
    dir.write("data/game.nut", "function main() {\n  print(\"looping\");\n"
                               "  for (;;) try { while (true) {} } catch (e) { print(e) }\n}\n");
    EngineProcess engine(dir, {});
    ASSERT_TRUE(engine.waitForOutput("looping"));
    engine.signal(SIGTERM);
    const EngineExit run = engine.finish(5);
    EXPECT_EQ(run.status, 143);
    EXPECT_EQ(Lines(ReadWhole(dir.path() / "data/output.txt")), (Strings{"looping"}));
}

// A game asleep in an engine function notices the first signal only when it wakes up; the
// second one ends the process at once.
TEST(Stop, SecondSignalEndsAtOnce) {
    TempDir dir;
    dir.write("data/game.nut", "function main() {\n  print(\"sleeping\");\n  Sleep(60000);\n}\n");
    EngineProcess engine(dir, {});
    ASSERT_TRUE(engine.waitForOutput("sleeping"));
    engine.signal(SIGINT);
    EXPECT_EQ(engine.finish(0.3).status, -1); // still asleep
    engine.signal(SIGINT);
    const EngineExit run = engine.finish(5);
    EXPECT_EQ(run.status, 130);
    EXPECT_NE(run.err.find("Second stop signal"), std::string::npos) << run.err;
}

struct CloseCase {
    const char *name;
    const char *source;
    Strings log;
};

TEST(Stop, CloseRequest) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X server";
    const CloseCase cases[] = {
        {"a game that never reads its events is stopped",
         "function main() {\n  SetWindowMode(64, 48, false);\n  print(\"shown\");\n"
         "  while (true) {}\n}\n",
         {"Info   : Running game", "Info   : Stopped by a close request the game did not read",
          "Info   : Exiting"}},
        {"a game that reads them quits by itself",
         "function main() {\n  SetWindowMode(64, 48, false);\n  print(\"shown\");\n"
         "  for (;;) {\n    UpdateSystem();\n    local e;\n    while ((e = GetWindowEvent()) != "
         "null)\n"
         "      if (e.type == WE_WINDOW_CLOSE) { print(\"closed\"); return; }\n"
         "    Sleep(5);\n  }\n}\n",
         {"Info   : Running game", "Info   : Exiting"}},
    };
    for (const CloseCase &c : cases) {
        TempDir dir;
        dir.write("data/game.nut", c.source);
        EngineProcess engine(dir, {});
        ASSERT_TRUE(engine.waitForOutput("shown")) << c.name;
        engine.markTime();
        ASSERT_TRUE(SendCloseRequest(engine.pid())) << c.name;
        const EngineExit run = engine.finish(10);
        EXPECT_EQ(run.status, 0) << c.name;
        EXPECT_EQ(run.log, c.log) << c.name;
        std::printf("%s: ended %.3f s after the request\n", c.name, run.seconds);
    }
}

} // namespace
} // namespace tovrak::test
