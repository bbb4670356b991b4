/*
 * Lays out a case folder as a playable game folder and, once the engine has run there, compares
 * what it left behind with the case's expectations. PrepareCase has to come before the run and
 * CheckCase after it, both with the same two folders. They share no state except the files on
 * disk. Problems are gathered as text in a vector, so one check can report several failures
 * together.
 */
#include "game_case.h"

#include "png_pixels.h"
#include "text.h"
#include "wav_fixture.h"
#include "zlib_data.h"

#include <fstream>

namespace tovrak::test {
namespace fs = std::filesystem;

namespace {

// Creates the parent folders first, because an ofstream does not create them; "folder/a.txt"
// depends on this.
void Write(const fs::path &file, const std::string &content) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
}

std::string Listing(const std::vector<std::string> &lines) {
    std::string text;
    for (const std::string &line : lines)
        text += "  | " + line + "\n";
    return text;
}

// The first differing line, then what the game printed in full.
std::string OutputDifference(const std::vector<std::string> &got,
                             const std::vector<std::string> &want) {
    size_t at = 0;
    while (at < got.size() && at < want.size() && got[at] == want[at])
        ++at;
    std::string text = "output.txt differs from expected.txt at line " + std::to_string(at + 1) +
                       "\n  want: " + (at < want.size() ? want[at] : "(no more lines)") +
                       "\n  got:  " + (at < got.size() ? got[at] : "(no more lines)") +
                       "\n  the game printed " + std::to_string(got.size()) + " lines:\n";
    return text + Listing(got);
}

void CheckPngs(const fs::path &caseDir, const fs::path &data, std::vector<std::string> &problems) {
    for (const std::string &line : Lines(ReadWhole(caseDir / "pngs.txt"))) {
        // The first space ends the file name, so a name here cannot contain one; the rest is
        // compared as a whole with DescribePng's text.
        const size_t space = line.find(' ');
        const std::string name = line.substr(0, space), want = line.substr(space + 1);
        const std::string got = DescribePng(data / name);
        if (got != want)
            problems.push_back(name + ": pixels\n  want: " + want + "\n  got:  " + got);
    }
}

void CheckInflates(const fs::path &caseDir, const fs::path &data,
                   std::vector<std::string> &problems) {
    for (const std::string &line : Lines(ReadWhole(caseDir / "inflates.txt"))) {
        const size_t space = line.find(' ');
        const std::string written = line.substr(0, space), plain = line.substr(space + 1);
        // A file that was not written gives this one problem and skips the header and content
        // checks.
        if (!fs::is_regular_file(data / written)) {
            problems.push_back(written + ": the game did not write it");
            continue;
        }
        const std::string packed = ReadWhole(data / written);
        // An empty file gives an empty substr and fails here too. The inflate check still follows,
        // so one file can add two problems.
        if (packed.substr(0, 1) != "\x78")
            problems.push_back(written + ": no zlib header (first byte 0x78)");
        if (Inflate(packed) != ReadWhole(data / plain))
            problems.push_back(written + ": does not inflate to " + plain);
    }
}

} // namespace

std::vector<std::string> PrepareCase(const fs::path &caseDir, const fs::path &gameDir,
                                     CaseFixtures fixtures) {
    std::vector<std::string> problems;
    for (const char *required : {"game.nut", "expected.txt"})
        if (!fs::is_regular_file(caseDir / required))
            problems.push_back(std::string("the case has no ") + required + ": " +
                               caseDir.string());
    // Returns only after both names were looked up, so both can be reported, and before anything
    // is written to gameDir.
    if (!problems.empty()) return problems;
    const fs::path data = gameDir / "data";
    const fs::path prelude = caseDir.parent_path() / "prelude.nut";
    // The prelude lies beside the case folders and is joined without a separator, so it needs its
    // own final newline to keep its last line apart from the game's first.
    Write(data / "game.nut", ReadWhole(prelude) + ReadWhole(caseDir / "game.nut"));
    Write(data / "tone.wav", SquareWav(22050));
    Write(data / "text.txt", "this is not a sound\n");
    Write(data / "folder/a.txt", "abc");
    Write(data / "folder/b.txt", "defg");
    if (fixtures.zlib) {
        const std::string plain = ZlibPlain();
        Write(data / "plain.bin", plain);
        Write(data / "plain.z", Deflate(plain));
    }
    // Copied last, so a case can replace a shared fixture of the same name; without
    // overwrite_existing the copy would throw on such a file.
    if (fs::is_directory(caseDir / "files"))
        fs::copy(caseDir / "files", data,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::create_directories(gameDir / "common");
    return problems;
}

std::vector<std::string> CaseArguments(const fs::path &caseDir) {
    return Lines(ReadWhole(caseDir / "args.txt"));
}

std::vector<std::string> CheckCase(const fs::path &caseDir, const fs::path &gameDir, int exitCode) {
    std::vector<std::string> problems;
    const fs::path data = gameDir / "data";
    if (exitCode != 0) problems.push_back("the engine exited with " + std::to_string(exitCode));
    // Matches the text anywhere in a line, including the two spaces before the colon.
    for (const std::string &line : Lines(ReadWhole(gameDir / "engine.log")))
        if (line.find("Error  : ") != std::string::npos) problems.push_back("engine.log: " + line);
    const std::vector<std::string> got = Lines(ReadWhole(data / "output.txt"));
    const std::vector<std::string> want = Lines(ReadWhole(caseDir / "expected.txt"));
    if (got != want) problems.push_back(OutputDifference(got, want));
    CheckPngs(caseDir, data, problems);
    CheckInflates(caseDir, data, problems);
    return problems;
}

} // namespace tovrak::test
