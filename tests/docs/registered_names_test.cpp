// Every name the engine registers for scripts is documented in docs/, and every API name the
// docs document is registered. What counts as documented is written in docs/README.md.
#include "game_runner.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>

namespace tovrak::test {
namespace {

namespace fs = std::filesystem;
using Names = std::set<std::string>;

// Lists the root table, each class's own members (inherited ones belong to the base class)
// and the members of every table in the root, one name a line.
constexpr const char *kListNames = R"(
function main() {
    foreach (name, value in getroottable()) {
        print(name);
        if (typeof value == "class") {
            local parent = value.getbase();
            foreach (member, memberValue in value)
                if (parent == null || !(member in parent) || parent[member] != memberValue)
                    print(name + "." + member);
        } else if (typeof value == "table") {
            foreach (member, memberValue in value)
                print(name + "." + member);
        }
    }
}
)";

// The root table of the stand-alone interpreter: the language's base library and the part of
// its standard library the VM offers, nothing of the engine.
Names LanguageNames() {
    TempDir dir;
    dir.write("list.nut", "foreach (name, value in getroottable()) print(name + \"\\n\");");
    const std::string command = std::string(TOVRAK_SQ) + " '" + dir.str() + "/list.nut'";
    Names names;
    std::FILE *pipe = popen(command.c_str(), "r");
    if (!pipe) return names;
    std::string text;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        text.append(buffer, n);
    pclose(pipe);
    for (const std::string &line : Lines(text))
        if (!line.empty()) names.insert(line);
    return names;
}

// The VM keeps metamethods out of a class's member list, so scripts cannot see them; they
// are read from the bindings' function rows. A row's debug name is "Class.name" of the class
// its table registers with, unless the row gives its own.
Names RegisteredMetamethods() {
    static const Names metamethods = {"_set",      "_get",       "_newslot",  "_delslot", "_add",
                                      "_sub",      "_mul",       "_div",      "_modulo",  "_unm",
                                      "_typeof",   "_cmp",       "_call",     "_cloned",  "_nexti",
                                      "_tostring", "_inherited", "_newmember"};
    const std::string src = TOVRAK_SOURCES;
    // the class table's rows read X(Name, TAG, number, valueSize), naming kNameClass
    const std::regex classRow(R"re(X\((\w+), \w+, \d+, \d+\))re");
    const std::regex registration(R"re(RegisterScriptClass\(\s*v,\s*(k\w+Class),\s*\{([^}]*)\})re");
    const std::regex tableStart(R"re(const ScriptFunction (\w+)\[\] = \{)re");
    const std::regex row(R"re(\{"(_\w+)",\s*(?:"([^"]*)",)?)re");
    const std::regex word(R"re(\w+)re");
    std::map<std::string, std::string> classNames;
    const std::string header = ReadWhole(src + "/script/binding.h");
    for (std::sregex_iterator m(header.begin(), header.end(), classRow), end; m != end; ++m)
        classNames[std::string("k").append((*m)[1].str()).append("Class")] = (*m)[1];
    EXPECT_FALSE(classNames.empty());
    Names names;
    for (const auto &entry : fs::recursive_directory_iterator(src)) {
        if (entry.path().extension() != ".cpp") continue;
        const std::string text = ReadWhole(entry.path());
        std::map<std::string, std::string> owners; // table -> class name
        for (std::sregex_iterator m(text.begin(), text.end(), registration), end; m != end; ++m) {
            const std::string tables = (*m)[2];
            for (std::sregex_iterator t(tables.begin(), tables.end(), word), end; t != end; ++t)
                owners[t->str()] = classNames[(*m)[1]];
        }
        for (std::sregex_iterator m(text.begin(), text.end(), tableStart), end; m != end; ++m) {
            const size_t from = static_cast<size_t>(m->position() + m->length());
            const size_t to = text.find("\n};", from);
            const std::string body = text.substr(from, to == std::string::npos ? 0 : to - from);
            const std::string owner = owners[(*m)[1]];
            for (std::sregex_iterator r(body.begin(), body.end(), row), end; r != end; ++r) {
                const std::string name = (*r)[1];
                const std::string debugName = (*r)[2].matched ? (*r)[2].str()
                                              : owner.empty() ? name
                                                              : owner + "." + name;
                const size_t dot = debugName.find('.');
                if (metamethods.count(name) && dot != std::string::npos &&
                    debugName.substr(dot + 1) == name)
                    names.insert(debugName);
            }
        }
    }
    return names;
}

// Everything a game's root table holds: the language's names and the engine's.
Names EngineNames() {
    GameRun run = RunGameSource(kListNames);
    EXPECT_EQ(run.game.back(), "Info   : Exiting");
    Names names;
    for (const std::string &name : run.output)
        if (name != "main") names.insert(name);
    for (const std::string &name : RegisteredMetamethods())
        names.insert(name);
    return names;
}

struct Documented {
    Names names;      // API names: headings and constant rows
    Names properties; // "Class.member" headings marked (member): read through Class._get
};

bool IsWord(const std::string &text, bool constant) {
    if (text.empty()) return false;
    const char first = text[0];
    if (constant ? !(first >= 'A' && first <= 'Z') : !(std::isalpha(first) || first == '_'))
        return false;
    for (char c : text)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    if (!constant) return true;
    for (char c : text)
        if (std::islower(static_cast<unsigned char>(c))) return false;
    return true;
}

// Name, or Class.member; constants are upper case after an optional class part. The
// language's own classes (regexp) are lower case.
bool IsApiName(const std::string &text, bool constant) {
    const size_t dot = text.find('.');
    if (dot == std::string::npos) return IsWord(text, constant);
    const std::string owner = text.substr(0, dot);
    return IsWord(owner, false) && IsWord(text.substr(dot + 1), constant);
}

// A documented name is a backticked name in a "###" heading, or the first cell of a table
// row when that is a backticked constant name.
Documented DocumentedNames() {
    Documented docs;
    for (const auto &entry : fs::directory_iterator(TOVRAK_DOCS)) {
        if (entry.path().extension() != ".md") continue;
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("### ", 0) == 0) {
                const bool property = line.find("(member)") != std::string::npos;
                for (size_t open = line.find('`'); open != std::string::npos;) {
                    const size_t close = line.find('`', open + 1);
                    if (close == std::string::npos) break;
                    const std::string name = line.substr(open + 1, close - open - 1);
                    if (IsApiName(name, false))
                        (property ? docs.properties : docs.names).insert(name);
                    open = line.find('`', close + 1);
                }
            } else if (line.rfind("| `", 0) == 0) {
                const size_t close = line.find('`', 3);
                if (close == std::string::npos) continue;
                const std::string name = line.substr(3, close - 3);
                const size_t bar = line.find_first_not_of(' ', close + 1);
                if (bar != std::string::npos && line[bar] == '|' && IsApiName(name, true))
                    docs.names.insert(name);
            }
        }
    }
    return docs;
}

std::string Listed(const Names &names) {
    std::string text;
    for (const std::string &name : names)
        text += "  " + name + "\n";
    return text;
}

// The language's base library and standard library are registered in the engine too, under the
// same names (the engine's own names win a clash, and none clashes today).
TEST(RegisteredNames, EngineHasTheLanguageLibrary) {
    const Names language = LanguageNames();
    ASSERT_GT(language.size(), 50u);
    for (const char *name : {"assert", "format", "regexp", "split", "srand", "PI", "_version_"})
        EXPECT_TRUE(language.count(name)) << name;
    const Names engine = EngineNames();
    Names missing;
    for (const std::string &name : language)
        if (!engine.count(name)) missing.insert(name);
    EXPECT_TRUE(missing.empty()) << "in sq but not in the engine:\n" << Listed(missing);
}

TEST(RegisteredNames, MatchTheReference) {
    const Names engine = EngineNames();
    ASSERT_GT(engine.size(), 100u);
    const Documented docs = DocumentedNames();

    Names undocumented, unregistered;
    for (const std::string &name : engine)
        if (!docs.names.count(name)) undocumented.insert(name);
    for (const std::string &name : docs.names)
        if (!engine.count(name)) unregistered.insert(name);
    EXPECT_TRUE(undocumented.empty()) << "registered but not in docs/:\n" << Listed(undocumented);
    EXPECT_TRUE(unregistered.empty()) << "in docs/ but not registered:\n" << Listed(unregistered);

    // A member read through _get belongs to a class that has one.
    Names orphans;
    for (const std::string &property : docs.properties) {
        const std::string cls = property.substr(0, property.find('.'));
        if (property.find('.') == std::string::npos || !engine.count(cls + "._get"))
            orphans.insert(property);
    }
    EXPECT_TRUE(orphans.empty()) << "(member) entries of classes without _get:\n"
                                 << Listed(orphans);
}

} // namespace
} // namespace tovrak::test
