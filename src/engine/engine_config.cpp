/*
 * Fills an EngineConfig from the parsed config file and from the program arguments; the caller
 * applies the file first, so an argument overrides a key. Both ways share the value parsers, which
 * take the current setting as fallback, so text they cannot read leaves it as it was. One table of
 * options drives both the argument scan and the list printed in warnings. Nothing is logged here,
 * because the log is opened only afterwards: rejected arguments are collected in the config for
 * the caller to report.
 */
#include "engine/engine_config.h"

#include "engine/config_file.h"

#include <strings.h>

#include <cstring>

namespace tovrak {

namespace {

// 1/0, true/false, yes/no, on/off; anything else keeps the fallback.
bool ParseSwitch(const std::string &value, bool fallback) {
    // Spellings are compared exactly, so a mixed form such as "tRUE" matches neither list and
    // keeps the fallback.
    for (const char *yes : {"1", "true", "yes", "on", "True", "Yes", "On", "TRUE"})
        if (value == yes) return true;
    for (const char *no : {"0", "false", "no", "off", "False", "No", "Off", "FALSE"})
        if (value == no) return false;
    return fallback;
}

// A frame rate: a whole number 0 or more; anything else keeps the fallback.
int ParseFrameRate(const std::string &value, int fallback) {
    // At most six digits keep std::stoi within int: "999999" is converted, "1000000" keeps the
    // fallback. "-5" and " 60" keep it too, since every character must be a digit.
    if (value.empty() || value.size() > 6 ||
        value.find_first_not_of("0123456789") != std::string::npos)
        return fallback;
    return std::stoi(value);
}

bool IsArchiveName(const char *word) {
    const size_t n = std::strlen(word);
    // The length test comes first, so word + n - 4 never points before the string; it also refuses
    // a bare ".zip".
    return n > 4 && word[0] != '-' && strcasecmp(word + n - 4, ".zip") == 0;
}

struct CommandLineOption {
    const char *name;
    bool takesValue;
    // value is null for an option that takes none.
    void (*apply)(EngineConfig &config, const char *value);
};

// In the order the warning about an unknown option lists them.
const CommandLineOption kOptions[] = {
    {"-arg", true, [](EngineConfig &c, const char *value) { c.scriptArgs.push_back(value); }},
    {"-common", true, [](EngineConfig &c, const char *value) { c.commonPath = value; }},
    {"-console", false, [](EngineConfig &c, const char *) { c.console = true; }},
    {"-data", true, [](EngineConfig &c, const char *value) { c.dataPath = value; }},
    {"-framelimit", true,
     [](EngineConfig &c, const char *value) {
         c.frameLimit = ParseFrameRate(value, c.frameLimit);
     }},
    {"-main", true, [](EngineConfig &c, const char *value) { c.mainScript = value; }},
    {"-noerrorscreen", false, [](EngineConfig &c, const char *) { c.errorScreen = false; }},
    {"-record", true, [](EngineConfig &c, const char *value) { c.recordPath = value; }},
    {"-replay", true, [](EngineConfig &c, const char *value) { c.replayPath = value; }},
    {"-vsync", true,
     [](EngineConfig &c, const char *value) { c.vsync = ParseSwitch(value, c.vsync); }},
    {"-watch", false, [](EngineConfig &c, const char *) { c.watch = true; }},
};

const CommandLineOption *FindOption(const char *name) {
    for (const CommandLineOption &option : kOptions)
        if (std::strcmp(option.name, name) == 0) return &option;
    return nullptr;
}

bool LookupSwitch(const ConfigFile &file, const char *key, bool fallback) {
    return ParseSwitch(file.lookup("Engine", key, ""), fallback);
}

} // namespace

// Each current field is handed in as its own default. Script arguments and the tape paths are not
// read here; they come from the command line alone.
void ApplyConfigFile(EngineConfig &config, const ConfigFile &file) {
    config.commonPath = file.lookup("Engine", "CommonPath", config.commonPath);
    config.dataPath = file.lookup("Engine", "DataPath", config.dataPath);
    config.mainScript = file.lookup("Engine", "MainScript", config.mainScript);
    config.errorScreen = LookupSwitch(file, "ErrorScreen", config.errorScreen);
    config.console = LookupSwitch(file, "Console", config.console);
    config.vsync = LookupSwitch(file, "VSync", config.vsync);
    config.watch = LookupSwitch(file, "Watch", config.watch);
    config.frameLimit = ParseFrameRate(file.lookup("Engine", "FrameLimit", ""), config.frameLimit);
}

void ApplyCommandLine(EngineConfig &config, int argc, const char *const *argv) {
    // Index 0, the program name, is scanned too; it simply never matches.
    for (int i = 0; i < argc; ++i) {
        const char *argument = argv[i];
        const CommandLineOption *option = FindOption(argument);
        if (!option) {
            if (i > 0 && argument[0] == '-') config.unknownOptions.push_back(argument);
            if (i > 0 && IsArchiveName(argument)) config.dataPath = argument; // tovrak game.zip
            continue;
        }
        if (!option->takesValue) {
            option->apply(config, nullptr);
            continue;
        }
        // Any following word counts as a value, so only the last argument can lack one.
        if (i + 1 >= argc) {
            config.optionsWithoutValue.push_back(argument);
            continue;
        }
        // Advancing i keeps the value from being scanned as an option: "-data -watch" sets
        // dataPath to "-watch" and does not turn watch on.
        option->apply(config, argv[++i]); // the value, whatever it looks like
    }
}

std::string OptionNames() {
    std::string names;
    for (const CommandLineOption &option : kOptions) {
        if (!names.empty()) names += ", ";
        names += option.name;
    }
    return names;
}

} // namespace tovrak
