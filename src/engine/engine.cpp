#include "engine/engine.h"

#include "engine/config_file.h"
#include "engine/engine_config.h"
#include "engine/log.h"
#include "engine/ticks.h"
#include "engine/version.h"
#include "filesystem/filesystem.h"

#include <cstdio>
#include <cstdlib>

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
    // Video, audio, input and the script VM join here, in this order, each as one row:
    //   {"Initializing video", ... InitVideo(log) ..., "Could not initialize video", DeinitVideo},
    //   {"Initializing audio", ... InitAudio(log) ..., "Could not initialize audio", DeinitAudio},
    //   {"Initializing input", ... InitInput(log) ..., "Could not initialize input", DeinitInput},
    //   {"Initializing script VM", ... CreateScriptVM(log) ..., "Could not initialize script VM",
    //    CloseScriptVM},
};

// The log lives for the whole process and is never closed: every line is flushed at once.
Log g_log;

void OpenLog(Log &log, const char *fileName) {
    if (fileName[0]) log.file = std::fopen(fileName, "w");
    log.maxLevel = LOG_DEBUG;
}

int RunGame(Log &log, const EngineConfig &) {
    // Until the script VM is built there is nothing that can run the main script.
    LogError(log) << "Could not run game: the script VM is not available yet";
    return 0;
}

} // namespace

int EngineMain(int argc, char **argv) {
    EngineConfig config;
    {
        ConfigFile file;
        file.load("engine.cfg");
        ApplyConfigFile(config, file);
    }
    ApplyCommandLine(config, argc, argv);

    OpenLog(g_log, "engine.log");
    LogInfo(g_log) << "Tovrak Engine " << kVersionString << " " << kVersionAffix;

    for (const StartupStep &step : kStartupSteps) {
        LogInfo(g_log) << step.info;
        if (!step.init(g_log, config)) {
            if (step.error) LogError(g_log) << step.error;
            return 0;
        }
        std::atexit(step.shutdown);
    }
    return RunGame(g_log, config);
}

} // namespace tovrak
