#include "engine/engine.h"

#include "audio/audio.h"
#include "core/log.h"
#include "core/ticks.h"
#include "core/version.h"
#include "engine/config_file.h"
#include "engine/engine_config.h"
#include "engine/error_screen.h"
#include "engine/game_run.h"
#include "engine/game_stop.h"
#include "engine/main_script.h"
#include "engine/script_registry.h"
#include "filesystem/filesystem.h"
#include "filesystem/regular_file.h"
#include "input/input.h"
#include "script/vm.h"
#include "video/frame.h"
#include "video/frame_limit.h"
#include "video/leak_check.h"
#include "video/video.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <new>

namespace tovrak {

namespace {

// One service of the start-up: logged, started, and on success stopped at process exit.
struct StartupStep {
    const char *info;
    bool (*init)(Log &log, const EngineConfig &config);
    const char *error;
    void (*shutdown)();
};

const StartupStep kStartupSteps[] = {
    {"Initializing file system",
     [](Log &log, const EngineConfig &config) {
         return InitFileSystem(log, config.commonPath, config.dataPath);
     },
     "Could not initialize file system", DeinitFileSystem},
    {"Initializing system", [](Log &, const EngineConfig &) { return InitSystemTimer(); }, nullptr,
     DeinitSystemTimer},
    {"Initializing video",
     [](Log &log, const EngineConfig &config) {
         const bool ok = video::InitVideo(log);
         if (ok) video::SetVSync(config.vsync);
         if (ok) video::SetFrameRateLimit(config.frameLimit);
         KeepGraphicsDriversLoaded();
         return ok;
     },
     "Could not initialize video", video::DeinitVideo},
    {"Initializing audio", [](Log &log, const EngineConfig &) { return InitAudio(log); },
     "Could not initialize audio", DeinitAudio},
    {"Initializing input", [](Log &log, const EngineConfig &) { return InitInput(log); },
     "Could not initialize input", DeinitInput},
    {"Initializing script VM",
     [](Log &log, const EngineConfig &) {
         const bool ok = CreateScriptVM(log, GetScriptRegistrars());
         SetStoppableVM(GetScriptVM());
         return ok;
     },
     "Could not initialize script VM",
     [] {
         SetStoppableVM(nullptr);
         CloseScriptVM();
     }},
};

// The log lives for the whole process and is never closed: every line is flushed at once.
Log g_log;

void OpenLog(Log &log, const char *fileName) {
    // a regular file of our own: never written through a link, never a pipe to wait on
    if (fileName[0]) log.file = OpenRegularFile(fileName, 1, REPLACE_LINKS);
    log.maxLevel = LOG_DEBUG;
}

const char *const kOutOfMemory = "Out of memory";

// Exit statuses besides 0; a signal that stopped the game gives 128 + its number.
constexpr int kExitFailure = 1;
constexpr int kSignalExitBase = 128;

void WarnAboutOptions(Log &log, const EngineConfig &config) {
    for (const std::string &option : config.unknownOptions)
        LogWarning(log) << "Unknown option '" << option << "' ignored; the options are "
                        << OptionNames();
    for (const std::string &option : config.optionsWithoutValue)
        LogWarning(log) << "Option '" << option << "' ignored: it needs a value";
}

// The watch thread ends with the game, however RunMainScript is left.
struct CloseWatchScope {
    CloseWatchScope() { StartCloseWatch(); }
    ~CloseWatchScope() { EndCloseWatch(); }
    CloseWatchScope(const CloseWatchScope &) = delete;
    CloseWatchScope &operator=(const CloseWatchScope &) = delete;
};

int ExitStatus(GameOutcome outcome) {
    if (GetStopSignal() != 0) return kSignalExitBase + GetStopSignal();
    return outcome == GAME_FAILED ? kExitFailure : 0;
}

int RunEngine(int argc, char **argv) {
    EngineConfig config;
    {
        ConfigFile file;
        file.load("engine.cfg");
        ApplyConfigFile(config, file);
    }
    ApplyCommandLine(config, argc, argv);

    OpenLog(g_log, "engine.log");
    g_log.console = stderr;
    LogInfo(g_log) << "Tovrak Engine " << kVersionString << " " << kVersionAffix;
    WarnAboutOptions(g_log, config);
    InstallStopSignals();
    if (!StartTape(g_log, config)) return kExitFailure;

    // Video, audio and input each hand back only their own share of SDL; the last call that
    // ends SDL as a whole is registered first so that it runs after every service stopped.
    std::atexit(SDL_Quit);

    for (const StartupStep &step : kStartupSteps) {
        LogInfo(g_log) << step.info;
        bool ok = false;
        try {
            ok = step.init(g_log, config);
        } catch (const std::bad_alloc &) {
            step.shutdown(); // whatever the service had started before memory ran out
            LogError(g_log) << kOutOfMemory;
        }
        if (!ok) {
            if (step.error) LogError(g_log) << step.error;
            return GetStopSignal() ? kSignalExitBase + GetStopSignal() : kExitFailure;
        }
        std::atexit(step.shutdown);
    }
    LogInfo(g_log) << "Running game";
    SetPrintEcho(config.console);
    GameResult result;
    bool errorShown = false;
    {
        CloseWatchScope watch;
        result = RunGame(g_log, config, errorShown);
    }
    if (result.outcome == GAME_FAILED && config.errorScreen && !errorShown)
        ShowErrorScreen(g_log, result.errorLines);
    return ExitStatus(result.outcome);
}

} // namespace

// Scripts see running out of memory as script errors; the host's own work outside them is
// refused with one log line, and the engine returns as after any other failure.
int EngineMain(int argc, char **argv) {
    try {
        return RunEngine(argc, argv);
    } catch (const std::bad_alloc &) {
        LogError(g_log) << kOutOfMemory;
        return kExitFailure;
    }
}

} // namespace tovrak
