// tovrakc: precompiles game scripts. Each .nut given, and every .nut under each folder given,
// is compiled and its .nutc written beside it, in the form the engine runs in place of the
// source. Exit status 0 when every script compiled, 1 when any failed, 2 for a bad command line.
#include "tools/game_archive.h"
#include "tools/script_compiler.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Printed to standard output with status 0 when help is asked for, and to standard error with
// status 2 for a bad command line.
constexpr const char *kUsage =
    "usage: tovrakc [-data FOLDER] [-q] PATH...\n"
    "       tovrakc --archive GAME.zip FOLDER\n"
    "  PATH    a .nut file, or a folder: every .nut below it is compiled\n"
    "  -data   the game's data folder, so scripts are named as the engine sees them\n"
    "          (/data/...); a folder PATH is taken as its own data folder otherwise\n"
    "  -q      print nothing for scripts that compile\n"
    "  --archive  packs FOLDER into GAME.zip, its scripts precompiled, for tovrak GAME.zip\n";

// source is the path opened on disk and shown in messages; sourceName is what the compiled closure
// records.
struct Job {
    fs::path source;
    std::string sourceName;
};

// "/data/lib/x.nut" when path lies inside the data folder, nothing otherwise.
bool NameInside(const fs::path &dataFolder, const fs::path &path, std::string &name) {
    std::error_code error;
    // Both paths are made canonical first, so that "game/../game/x.nut" and "game/x.nut" compare
    // alike and links in the existing part are resolved.
    const fs::path base = fs::weakly_canonical(dataFolder, error);
    if (error) return false;
    const fs::path full = fs::weakly_canonical(path, error);
    if (error) return false;
    const fs::path relative = full.lexically_relative(base);
    // With base "/g/data", "/g/data/lib/x.nut" gives "lib/x.nut" and is inside, while
    // "/g/other/x.nut" gives "../other/x.nut" and is not. Testing the first path element, not the
    // leading characters, keeps a folder called "..old" inside.
    if (relative.empty() || *relative.begin() == "..") return false;
    name = "/data/" + relative.generic_string();
    return true;
}

// A script outside the data folder, or with no data folder known, keeps the path it was given
// with, written with forward slashes.
std::string SourceName(const fs::path &dataFolder, const fs::path &path) {
    std::string name;
    if (!dataFolder.empty() && NameInside(dataFolder, path, name)) return name;
    return path.generic_string();
}

// An exact match on the last extension: the .nutc files of an earlier run are not taken for
// scripts, and neither is "X.NUT".
bool IsScript(const fs::path &path) {
    return path.extension() == ".nut";
}

// Folder contents in name order, so runs and their messages are repeatable.
bool CollectFolder(const fs::path &folder, const fs::path &dataFolder, std::vector<Job> &jobs) {
    std::vector<fs::path> found;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        // An error from this file test does not end the walk, because increment sets the code anew
        // before the loop condition reads it. An entry that cannot be examined is just passed
        // over.
        if (it->is_regular_file(error) && IsScript(it->path())) found.push_back(it->path());
    }
    // Nothing has reached jobs yet, so a folder whose listing breaks off adds none of its scripts.
    if (error) {
        std::fprintf(stderr, "tovrakc: %s: cannot list the folder: %s\n", folder.c_str(),
                     error.message().c_str());
        return false;
    }
    std::sort(found.begin(), found.end());
    // Without -data, the folder "game" is its own base and "game/lib/x.nut" is named
    // "/data/lib/x.nut".
    const fs::path base = dataFolder.empty() ? folder : dataFolder;
    for (const fs::path &path : found)
        jobs.push_back({path, SourceName(base, path)});
    return true;
}

// Returns the exit status for main. Errors are printed even when quiet; just the summary of a
// success is held back.
int Pack(const fs::path &archive, const fs::path &folder, bool quiet) {
    const tovrak::tools::PackResult result = tovrak::tools::PackGame(folder, archive);
    for (const std::string &error : result.errors)
        std::fprintf(stderr, "%s\n", error.c_str());
    if (!result.ok) {
        std::fprintf(stderr, "tovrakc: %s not written\n", archive.c_str());
        return 1;
    }
    if (!quiet)
        std::printf("%s -> %s: %d files, %d scripts precompiled\n", folder.c_str(), archive.c_str(),
                    result.files, result.scripts);
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    // Progress and errors keep their order when both go to one pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    fs::path dataFolder;
    bool quiet = false;
    std::vector<fs::path> paths;
    fs::path archive;
    // Paths are only collected here and handled after the loop, so an option applies to the whole
    // run wherever it stands. When -data is repeated, the last one counts.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-data") {
            if (i + 1 >= argc) {
                std::fputs(kUsage, stderr);
                return 2;
            }
            dataFolder = argv[++i];
        } else if (arg == "-q") {
            quiet = true;
        } else if (arg == "--archive" || arg == "-archive") {
            // Two values must follow: the archive name, and the folder, which goes into paths like
            // a plain PATH.
            if (i + 2 >= argc) {
                std::fputs(kUsage, stderr);
                return 2;
            }
            archive = argv[++i];
            paths.push_back(argv[++i]);
        } else if (arg == "-h" || arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (!arg.empty() && arg[0] == '-') {
            // Anything that starts with a dash ends up here if not known, so a script called
            // "-x.nut" has to be given as "./-x.nut".
            std::fprintf(stderr, "tovrakc: unknown option '%s'\n%s", arg.c_str(), kUsage);
            return 2;
        } else {
            paths.push_back(arg);
        }
    }
    if (paths.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (!archive.empty()) {
        // The folder given with --archive is already in the list, so any other count means an
        // extra PATH or a second --archive.
        if (paths.size() != 1) {
            std::fputs(kUsage, stderr);
            return 2;
        }
        return Pack(archive, paths[0], quiet);
    }

    std::vector<Job> jobs;
    // Turns false for a path that cannot be used. The remaining paths are still compiled, but the
    // exit status becomes 1.
    bool listed = true;
    for (const fs::path &path : paths) {
        std::error_code error;
        if (fs::is_directory(path, error)) {
            // CollectFolder stands to the left of && so that it still runs after an earlier path
            // has failed.
            listed = CollectFolder(path, dataFolder, jobs) && listed;
        } else if (fs::is_regular_file(path, error)) {
            if (!IsScript(path)) {
                std::fprintf(stderr, "tovrakc: %s: not a .nut script\n", path.c_str());
                listed = false;
            } else {
                jobs.push_back({path, SourceName(dataFolder, path)});
            }
        } else {
            std::fprintf(stderr, "tovrakc: %s: no such file or folder\n", path.c_str());
            listed = false;
        }
    }

    int failures = 0;
    // A script that fails is counted and the next one is tried, so one run shows the errors of all
    // of them.
    for (const Job &job : jobs) {
        const tovrak::tools::CompileResult result =
            tovrak::tools::PrecompileScript(job.source, job.sourceName);
        if (!result.ok) {
            std::fprintf(stderr, "%s\n", result.error.c_str());
            ++failures;
        } else if (!quiet) {
            std::printf("%s -> %s\n", job.source.c_str(),
                        tovrak::tools::CompiledPath(job.source).c_str());
        }
    }
    if (failures > 0)
        std::fprintf(stderr, "tovrakc: %d of %zu scripts failed to compile\n", failures,
                     jobs.size());
    // Reads as (failures == 0 && listed) ? 0 : 1. A folder with no scripts in it gives no jobs and
    // still ends with 0.
    return failures == 0 && listed ? 0 : 1;
}
