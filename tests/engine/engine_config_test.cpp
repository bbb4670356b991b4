/*
 * Checks how the engine's settings come about: defaults in EngineConfig, then ApplyConfigFile,
 * then ApplyCommandLine, where a later step replaces what an earlier one set. The command line is
 * first tested alone from fixed starting values, and the config file alone against the defaults.
 * The remaining tests run both steps through Configured and cover switches, a number and paths,
 * including values that cannot be used.
 */
#include "engine/config_file.h"
#include "engine/engine_config.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tovrak {
namespace {

struct Case {
    const char *name;
    std::vector<const char *> argv;
    EngineConfig expected;
};

EngineConfig Config(std::string common, std::string data, std::string main,
                    std::vector<std::string> args = {}) {
    // Fields not set here keep their defaults; the command-line test compares just the four that
    // are set.
    EngineConfig config;
    config.commonPath = std::move(common);
    config.dataPath = std::move(data);
    config.mainScript = std::move(main);
    config.scriptArgs = std::move(args);
    return config;
}

// An option takes the argument after it as its value, whatever that looks like, and the scan goes
// on behind the pair. An unknown argument is skipped alone: in tovrak -DATA -main y, -DATA does
// not swallow -main, so mainScript becomes y. An option in last place has no value and changes
// nothing.
const Case kCases[] = {
    {"nothing", {"tovrak"}, Config("c", "d", "m")},
    {"each option", {"tovrak", "-common", "C", "-data", "D", "-main", "M"}, Config("C", "D", "M")},
    {"option in the last position is ignored", {"tovrak", "-data"}, Config("c", "d", "m")},
    {"a value is taken verbatim", {"tovrak", "-main", "-arg"}, Config("c", "d", "-arg")},
    {"arguments in order", {"tovrak", "-arg", "a", "-arg", "b"}, Config("c", "d", "m", {"a", "b"})},
    {"matching is case-sensitive", {"tovrak", "-DATA", "-data", "x"}, Config("c", "x", "m")},
    {"the next argument after an unknown one is scanned",
     {"tovrak", "-DATA", "-main", "y"},
     Config("c", "d", "y")},
    {"a later occurrence wins", {"tovrak", "-data", "1", "-data", "2"}, Config("c", "2", "m")},
    {"whole-word match", {"tovrak", "-dat", "x", "-datas", "y", "-arg=z"}, Config("c", "d", "m")},
    {"the program name is scanned too", {"-main", "n"}, Config("c", "d", "n")},
    {"an empty value", {"tovrak", "-arg", "", "-main", ""}, Config("c", "d", "", {""})},
    {"an option as a value of -arg",
     {"tovrak", "-arg", "-data", "x"},
     Config("c", "d", "m", {"-data"})},
};

TEST(EngineConfig, CommandLine) {
    for (const Case &c : kCases) {
        EngineConfig config = Config("c", "d", "m");
        // The vector has no null pointer at its end, unlike the argv of main, so the count alone
        // marks where the scan must stop.
        ApplyCommandLine(config, int(c.argv.size()), c.argv.data());
        EXPECT_EQ(config.commonPath, c.expected.commonPath) << c.name;
        EXPECT_EQ(config.dataPath, c.expected.dataPath) << c.name;
        EXPECT_EQ(config.mainScript, c.expected.mainScript) << c.name;
        EXPECT_EQ(config.scriptArgs, c.expected.scriptArgs) << c.name;
    }
}

TEST(EngineConfig, DefaultsAndConfigFile) {
    EngineConfig defaults;
    EXPECT_EQ(defaults.commonPath, "common");
    EXPECT_EQ(defaults.dataPath, "data");
    EXPECT_EQ(defaults.mainScript, "game");
    EXPECT_TRUE(defaults.scriptArgs.empty());

    ConfigFile file;
    // DataPath stands under [Other], so it must not reach the engine's settings, and dataPath
    // keeps its default.
    file.parse("[Engine]\nCommonPath=lib\nMainScript=menu\n[Other]\nDataPath=no\n");
    EngineConfig config;
    ApplyConfigFile(config, file);
    EXPECT_EQ(config.commonPath, "lib");
    EXPECT_EQ(config.dataPath, "data");
    EXPECT_EQ(config.mainScript, "menu");
    EXPECT_TRUE(config.vsync);
}

// The configuration from the file's text, then the command line over it.
EngineConfig Configured(const char *fileText, const std::vector<const char *> &argv) {
    ConfigFile file;
    file.parse(fileText);
    EngineConfig config;
    ApplyConfigFile(config, file);
    ApplyCommandLine(config, int(argv.size()), argv.data());
    return config;
}

TEST(EngineConfig, VSyncSwitch) {
    // Text that is neither a yes nor a no, such as maybe, leaves the default true. VSync=0 in the
    // file with -vsync 1 gives true, because the command line is applied last. A bare -vsync at
    // the end has no value and is ignored.
    const struct {
        const char *file;
        std::vector<const char *> argv;
        bool expected;
    } cases[] = {
        {"", {"tovrak"}, true},
        {"[Engine]\nVSync=0\n", {"tovrak"}, false},
        {"[Engine]\nVSync=1\n", {"tovrak"}, true},
        {"[Engine]\nVSync=off\n", {"tovrak"}, false},
        {"[Engine]\nVSync=maybe\n", {"tovrak"}, true},
        {"[Engine]\nVSync=0\n", {"tovrak", "-vsync", "1"}, true},
        {"", {"tovrak", "-vsync", "0"}, false},
        {"", {"tovrak", "-vsync", "no"}, false},
        {"", {"tovrak", "-vsync"}, true},
    };
    for (const auto &c : cases) {
        const EngineConfig config = Configured(c.file, c.argv);
        EXPECT_EQ(config.vsync, c.expected) << c.file << " " << c.argv.back();
    }
}

TEST(EngineConfig, FrameLimit) {
    // 0 is the default and also the result for text that is not a usable whole number: fast, -5,
    // 30.5 and 99999999999, which is too big for a 32-bit int. An explicit 0 still counts:
    // -framelimit 0 replaces the 60 from the file.
    const struct {
        const char *file;
        std::vector<const char *> argv;
        int expected;
    } cases[] = {
        {"", {"tovrak"}, 0},
        {"[Engine]\nFrameLimit=60\n", {"tovrak"}, 60},
        {"[Engine]\nFrameLimit=fast\n", {"tovrak"}, 0},
        {"[Engine]\nFrameLimit=-5\n", {"tovrak"}, 0},
        {"[Engine]\nFrameLimit=60\n", {"tovrak", "-framelimit", "0"}, 0},
        {"", {"tovrak", "-framelimit", "30"}, 30},
        {"", {"tovrak", "-framelimit", "30.5"}, 0},
        {"", {"tovrak", "-framelimit", "99999999999"}, 0},
        {"", {"tovrak", "-framelimit"}, 0},
    };
    for (const auto &c : cases) {
        const EngineConfig config = Configured(c.file, c.argv);
        EXPECT_EQ(config.frameLimit, c.expected) << c.file << " " << c.argv.back();
    }
}

TEST(EngineConfig, ToolOptions) {
    // On the command line -watch is a switch without a value, while -record and -replay take the
    // next argument. In -replay -watch the second word is therefore the replay path, and watch
    // stays false.
    const struct {
        const char *file;
        std::vector<const char *> argv;
        bool watch;
        const char *record;
        const char *replay;
    } cases[] = {
        {"", {"tovrak"}, false, "", ""},
        {"[Engine]\nWatch=1\n", {"tovrak"}, true, "", ""},
        {"[Engine]\nWatch=no\n", {"tovrak", "-watch"}, true, "", ""},
        {"", {"tovrak", "-record", "a.rec", "-replay", "-watch"}, false, "a.rec", "-watch"},
        {"", {"tovrak", "-replay"}, false, "", ""},
    };
    for (const auto &c : cases) {
        const EngineConfig config = Configured(c.file, c.argv);
        EXPECT_EQ(config.watch, c.watch) << c.file << " " << c.argv.back();
        EXPECT_EQ(config.recordPath, c.record);
        EXPECT_EQ(config.replayPath, c.replay);
    }
}

} // namespace
} // namespace tovrak
