// EngineConfig: the values that steer start-up, from engine.cfg and the command line.
#pragma once

#include <string>
#include <vector>

namespace tovrak {

class ConfigFile;

struct EngineConfig {
    std::string commonPath = "common";
    std::string dataPath = "data";
    std::string mainScript = "game";
    std::vector<std::string> scriptArgs;
    bool vsync = true;
};

// Section "Engine", keys "CommonPath", "DataPath", "MainScript", and "VSync" (0 or 1; any other
// value keeps the setting); absent keys keep the defaults.
void ApplyConfigFile(EngineConfig &config, const ConfigFile &file);

// -common, -data and -main replace a value, -arg appends one, -vsync takes 0 or 1; an option counts
// only when a value follows it, and that value is taken verbatim. Everything else is ignored.
void ApplyCommandLine(EngineConfig &config, int argc, const char *const *argv);

} // namespace tovrak
