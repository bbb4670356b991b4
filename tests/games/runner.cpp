// Runs one script-game case folder through the engine and checks it (see game_case.h).
//   tovrak_game_case [--zlib] --engine EXE CASE   runs the case; exit status 0 when it passed
//   tovrak_game_case [--zlib] --prepare CASE DIR  only lays the case out in DIR, for tools that
//                                                  run the game their own way
#include "game_case.h"
#include "run_engine.h"
#include "temp_dir.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace tovrak::test;
namespace fs = std::filesystem;

int Usage() {
    std::fprintf(stderr, "usage: tovrak_game_case [--zlib] --engine EXE CASE\n"
                         "       tovrak_game_case [--zlib] --prepare CASE DIR\n");
    return 2;
}

int Report(const std::vector<std::string> &problems, const fs::path &caseDir,
           const fs::path &gameDir) {
    if (problems.empty()) {
        std::printf("passed: %s\n", caseDir.c_str());
        return 0;
    }
    for (const std::string &problem : problems)
        std::printf("FAILED: %s\n", problem.c_str());
    const std::string log = ReadWhole(gameDir / "engine.log");
    if (!log.empty()) std::printf("engine.log:\n%s", log.c_str());
    return 1;
}

} // namespace

int main(int argc, char **argv) {
    CaseFixtures fixtures;
    std::string engine;
    bool prepareOnly = false;
    std::vector<std::string> rest;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--zlib"))
            fixtures.zlib = true;
        else if (!std::strcmp(argv[i], "--engine") && i + 1 < argc)
            engine = argv[++i];
        else if (!std::strcmp(argv[i], "--prepare"))
            prepareOnly = true;
        else
            rest.push_back(argv[i]);
    }
    if (prepareOnly) {
        if (rest.size() != 2) return Usage();
        const std::vector<std::string> problems = PrepareCase(rest[0], rest[1], fixtures);
        for (const std::string &problem : problems)
            std::fprintf(stderr, "%s\n", problem.c_str());
        return problems.empty() ? 0 : 1;
    }
    if (engine.empty() || rest.size() != 1) return Usage();
    const fs::path caseDir = fs::absolute(rest[0]);
    TempDir game;
    std::vector<std::string> problems = PrepareCase(caseDir, game.path(), fixtures);
    if (problems.empty()) {
        const int status = RunInFolder(fs::absolute(engine), game.path(), CaseArguments(caseDir));
        problems = CheckCase(caseDir, game.path(), status);
    }
    return Report(problems, caseDir, game.path());
}
