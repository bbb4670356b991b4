// The file system: the three roots, the script path sandbox and the queries over script paths.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tovrak {

struct Log;
class File;

enum FileMode { FILE_MODE_READ = 0, FILE_MODE_WRITE = 1, FILE_MODE_APPEND = 2 };

// Sets the roots (logging each) and makes the data root the current directory.
bool InitFileSystem(Log &log, const std::string &commonPath, const std::string &dataPath);
void DeinitFileSystem();

// The start directory, captured on first use; the other two are set by InitFileSystem.
const std::string &GetEngineRoot();
const std::string &GetCommonRoot();
const std::string &GetDataRoot();

// Maps a script path ("/data/...", "/common/...", "/engine/...") onto the OS; false when the
// sandbox refuses it. An accepted path never leads outside its root, links followed: a link
// (or a link that leads nowhere) pointing out of the root is refused.
bool ResolveScriptPath(std::string_view scriptPath, std::string &osPath);

// True when the OS path names one of the roots or a folder holding one: those are never
// removed or moved.
bool HoldsRoot(const std::string &osPath);

// A new File (count 1, owned by the caller) named after the script path, or null.
File *OpenScriptFile(std::string_view scriptPath, int mode);

// Every query resolves its paths through the sandbox first; a refusal or any error of the
// underlying file system gives the failure result.
bool ScriptPathExists(std::string_view path);
bool IsScriptFile(std::string_view path);
bool IsScriptDirectory(std::string_view path);
int GetScriptFileSize(std::string_view path);    // -1 on failure
int GetScriptFileModTime(std::string_view path); // seconds since 1970 UTC, -1 on failure
bool CreateScriptDirectory(std::string_view path);
bool RemoveScriptPath(std::string_view path);
// An existing target is refused unless replace is set and both are files: then the target is
// replaced in one step, so that it is either the old or the new file, never neither.
bool RenameScriptPath(std::string_view oldPath, std::string_view newPath, bool replace = false);
bool ListScriptDirectory(std::string_view path, std::vector<std::string> &names);

} // namespace tovrak
