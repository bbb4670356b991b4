// -record and -replay without a window: clocks, the random seed and the frames come back the
// same, a replay stops with the recording, and a game that reads what the recording does not
// have there fails.
#include "engine_process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>

namespace tovrak::test {
namespace {

// Frames until main's argument; each prints what the clocks and rand gave.
const char *const kGame = R"(
function main(frames) {
    print("rand " + Math.rand());
    for (local i = 0; i < frames.tointeger(); ++i) {
        UpdateSystem();
        print("frame " + i + " ticks " + GetTicks() + " time " + GetTime());
        Sleep(3);
    }
}
)";

std::string Output(const TempDir &dir) {
    return ReadWhole(dir.path() / "data" / "output.txt");
}

// Compares whole lines, so a message that merely contains the wanted text does not count.
bool Has(const std::vector<std::string> &lines, const std::string &line) {
    for (const std::string &got : lines)
        if (got == line) return true;
    return false;
}

// Each test starts with a fresh folder holding kGame, a five-frame recording of it in run.rec and
// the output of that run in recorded_.
class ReplayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_.write("data/game.nut", kGame);
        const EngineExit record = RunEngine(dir_, {"-record", "run.rec", "-arg", "5"});
        // A fatal failure in SetUp keeps the test body from running, so no replay is tried without
        // a good recording.
        ASSERT_EQ(record.status, 0) << record.err;
        // Has to be read now: a replay writes the same output.txt, and its text is later compared
        // with this copy.
        recorded_ = Output(dir_);
    }
    TempDir dir_;
    std::string recorded_;
};

TEST_F(ReplayTest, SameGameGivesTheSameOutputTwice) {
    // The second round also shows that replaying leaves run.rec usable.
    for (int run = 0; run < 2; ++run) {
        const EngineExit replay = RunEngine(dir_, {"-replay", "run.rec", "-arg", "5"});
        EXPECT_EQ(replay.status, 0) << replay.err;
        EXPECT_EQ(Output(dir_), recorded_);
        EXPECT_TRUE(Has(replay.log, "Info   : Exiting"));
    }
}

struct Case {
    const char *name;
    const char *game; // null: the recorded one
    const char *frames;
    int status;
    const char *logLine;
};

// The recording has five frames, each reading ticks and then time. Asking for 100 frames runs out
// of recording, which is a normal end with status 0; asking for 3 leaves a 'frame' unread, which
// is an error. The other rows differ within frame 1: GetTime() is evaluated before GetTicks(), a
// third read meets the next 'frame', or a second UpdateSystem() comes while 'ticks' is still
// unread.
const Case kCases[] = {
    {"recording ends first", nullptr, "100", 0, "Info   : Stopped at the end of the recording"},
    {"game ends first", nullptr, "3", 1,
     "Error  : The game left the recording at frame 3: the game ended where the recording has "
     "'frame'"},
    {"game reads another value",
     "function main(n) { UpdateSystem(); print(GetTime() + GetTicks()); }", "5", 1,
     "Error  : The game left the recording at frame 1: the game read 'time' where the recording "
     "has 'ticks'"},
    {"game reads more in a frame",
     "function main(n) { UpdateSystem(); GetTicks(); GetTime(); GetTicks(); }", "5", 1,
     "Error  : The game left the recording at frame 1: the game read 'ticks' where the recording "
     "has 'frame'"},
    {"game reads less in a frame",
     "function main(n) { Math.rand(); UpdateSystem(); UpdateSystem(); }", "5", 1,
     "Error  : The game left the recording at frame 1: the game went on to the next frame where "
     "the recording has 'ticks'"},
};

TEST_F(ReplayTest, EndsWithTheRecordingOrFailsWhereTheGameLeftIt) {
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        // A null game leaves the script in place rather than restoring it. The rows that use the
        // recorded game therefore have to stand before the first row that writes its own, or they
        // would run the script of the row above them.
        if (c.game) dir_.write("data/game.nut", c.game);
        const EngineExit replay = RunEngine(dir_, {"-replay", "run.rec", "-arg", c.frames});
        EXPECT_EQ(replay.status, c.status) << replay.err;
        EXPECT_TRUE(Has(replay.log, c.logLine)) << ReadWhole(dir_.path() / "engine.log");
    }
}

TEST(ReplayFileTest, UnreadableRecordingsAreRefused) {
    TempDir dir;
    // Prints when it runs, so the empty output checked at the end shows that main did not run when
    // both options were given.
    dir.write("data/game.nut", "function main() { print(\"ran\") }");
    dir.write("text.rec", "hello\n");
    dir.write("future.rec", "tovrak-recording 9\nend\n");
    // The three rows fail at different stages: opening the file, recognising its first line, and
    // accepting the version number in it.
    const std::pair<const char *, const char *> cases[] = {
        {"missing.rec", "Error  : Could not replay 'missing.rec': could not open the file"},
        {"text.rec", "Error  : Could not replay 'text.rec': not a recording"},
        {"future.rec", "Error  : Could not replay 'future.rec': recording version 9 is not 1"},
    };
    for (const auto &[file, line] : cases) {
        const EngineExit run = RunEngine(dir, {"-replay", file});
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(ReadWhole(dir.path() / "engine.log").find(line), std::string::npos) << line;
    }
    const EngineExit both = RunEngine(dir, {"-record", "a.rec", "-replay", "text.rec"});
    EXPECT_EQ(both.status, 1);
    EXPECT_EQ(Output(dir), "");
}

// Joystick and gamepad reads, and the events the poll queues as a pad comes and goes: recorded
// with virtual devices (the test host), replayed by the product with no device at all.
TEST(ReplayDevicesTest, PadsComeBackWithoutDevices) {
    TempDir dir;
    dir.write("data/game.nut", ReadWhole(GAMEPAD_PLUG_GAME));
    // The cd makes pads.rec and the data folder resolve inside dir. The single quotes keep each
    // pad description, which contains a space, as one argument.
    const std::string record = "cd '" + dir.str() + "' && " + TOVRAK_TEST_HOST +
                               " --gamepad '6:15:0:Pad One' --plug-gamepad '6:15:0:Pad Later'" +
                               " -record pads.rec >/dev/null 2>&1";
    const int status = std::system(record.c_str());
    // std::system returns a wait status, not an exit code, so it is decoded first. A failed cd
    // also ends here, because && passes its status on.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::string recorded = Output(dir);
    // Without this check and the next one, the comparison below would also hold for a run in which
    // no pad was ever plugged in.
    ASSERT_NE(recorded.find("event: joy=1 type=8"), std::string::npos) << recorded;
    EXPECT_NE(ReadWhole(dir.path() / "pads.rec").find("queued 8 1 0"), std::string::npos);

    const EngineExit replay = RunEngine(dir, {"-replay", "pads.rec"});
    EXPECT_EQ(replay.status, 0) << replay.err;
    EXPECT_EQ(Output(dir), recorded);
}

} // namespace
} // namespace tovrak::test
