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
    bool errorScreen = true; // an unhandled error is shown in the window until it is closed
    bool console = false;    // what the script prints also goes to standard output
    bool vsync = true;       // swaps wait for the display's vertical blank
    int frameLimit = 0;      // swaps wait to keep at most this many frames a second; 0: none
    bool watch = false;      // changed scripts reach OnScriptsChanged or restart the game
    std::string recordPath;  // -record: the input the game reads is written here
    std::string replayPath;  // -replay: the game reads the input recorded here
    // Arguments that start with "-" but are no option, and options that lack their value.
    std::vector<std::string> unknownOptions;
    std::vector<std::string> optionsWithoutValue;
};

// Section "Engine", keys "CommonPath", "DataPath", "MainScript", "ErrorScreen", "Console",
// "VSync" and "Watch" (the last four 1/0, true/false, yes/no, on/off); absent keys keep the
// defaults. "FrameLimit" is a frame rate, a whole number (0 for none); other values keep it.
void ApplyConfigFile(EngineConfig &config, const ConfigFile &file);

// -common, -data and -main replace a value, -arg appends one; these count only when a value
// follows them, and that value is taken verbatim; -vsync takes a switch value like the file's,
// -framelimit a frame rate. -record and -replay take a file name. -console, -noerrorscreen and
// -watch stand alone. Other arguments starting with "-" are collected as unknown; a word ending in
// ".zip" is the game archive to run (as -data); the rest is ignored.
void ApplyCommandLine(EngineConfig &config, int argc, const char *const *argv);

// The options that exist, as a warning about an unknown one lists them: "-arg, -common, ...".
std::string OptionNames();

} // namespace tovrak
