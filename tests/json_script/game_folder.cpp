#include "game_folder.h"

#include "core/log.h"
#include "filesystem/filesystem.h"

#include <algorithm>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace tovrak::test {

namespace fs = std::filesystem;

std::vector<std::string> Lines(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> GameNames(const fs::path &gamesDir) {
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(gamesDir))
        if (fs::exists(entry.path() / "game.nut")) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

void InstallGame(const TempDir &dir, const fs::path &game) {
    dir.write("data/game.nut", ReadWhole(game / "game.nut"));
    fs::create_directories(dir.path() / "common");
}

namespace {

// Calls the closure on the top of the stack with the root table as this; pops it.
bool CallWithRoot(HSQUIRRELVM v) {
    sq_pushroottable(v);
    const bool ok = SQ_SUCCEEDED(sq_call(v, 1, SQFalse, SQTrue));
    sq_poptop(v);
    return ok;
}

} // namespace

std::vector<std::string> RunInProcess(const TempDir &dir,
                                      std::span<const ScriptRegistrar> registrars) {
    const fs::path start = fs::current_path();
    Log log;
    std::string failure;
    if (!InitFileSystem(log, (dir.path() / "common").string(), (dir.path() / "data").string()))
        failure = "file system did not start";
    else if (!CreateScriptVM(log, registrars))
        failure = "VM did not start";
    else {
        HSQUIRRELVM v = GetScriptVM();
        const std::string source = ReadWhole(dir.path() / "data/game.nut");
        if (!CompileFromBuffer("/data/game.nut", source.data(), int(source.size())) ||
            !CallWithRoot(v)) {
            failure = GetLastScriptError();
        } else {
            sq_pushroottable(v);
            sq_pushstring(v, "main", -1);
            if (SQ_FAILED(sq_get(v, -2)))
                failure = "no main";
            else if (!CallWithRoot(v))
                failure = GetLastScriptError();
            sq_poptop(v);
        }
    }
    CloseScriptVM();
    DeinitFileSystem();
    fs::current_path(start);
    std::vector<std::string> lines = Lines(ReadWhole(dir.path() / "data/output.txt"));
    if (!failure.empty()) lines.push_back("uncaught: " + failure);
    return lines;
}

int RunEngine(const TempDir &dir, const std::string &exe) {
    std::vector<char *> argv{const_cast<char *>(exe.c_str()), nullptr};
    const pid_t pid = fork();
    if (pid == 0) {
        // a failing game with its window shown must not wait on the error screen
        setenv("CI", "1", 0);
        if (chdir(dir.path().c_str()) == 0) execv(exe.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

} // namespace tovrak::test
