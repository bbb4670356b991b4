#include "engine/engine_config.h"

#include "engine/config_file.h"

#include <cstring>

namespace tovrak {

namespace {

void ApplySwitch(bool &setting, const std::string &value) {
    if (value == "0") setting = false;
    if (value == "1") setting = true;
}

} // namespace

void ApplyConfigFile(EngineConfig &config, const ConfigFile &file) {
    config.commonPath = file.lookup("Engine", "CommonPath", config.commonPath);
    config.dataPath = file.lookup("Engine", "DataPath", config.dataPath);
    config.mainScript = file.lookup("Engine", "MainScript", config.mainScript);
    ApplySwitch(config.vsync, file.lookup("Engine", "VSync", ""));
}

void ApplyCommandLine(EngineConfig &config, int argc, const char *const *argv) {
    // Index 0, the program name, is scanned too; it simply never matches.
    for (int i = 0; i + 1 < argc; ++i) {
        const char *option = argv[i];
        const char *value = argv[i + 1];
        if (std::strcmp(option, "-common") == 0)
            config.commonPath = value;
        else if (std::strcmp(option, "-data") == 0)
            config.dataPath = value;
        else if (std::strcmp(option, "-main") == 0)
            config.mainScript = value;
        else if (std::strcmp(option, "-arg") == 0)
            config.scriptArgs.push_back(value);
        else if (std::strcmp(option, "-vsync") == 0)
            ApplySwitch(config.vsync, value);
        else
            continue;
        ++i; // skip the value
    }
}

} // namespace tovrak
