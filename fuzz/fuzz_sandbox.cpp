// The script path sandbox: an accepted path, once "." and ".." and repeated slashes are folded
// away as the OS would, still names its root or a place under it.
#include "core/log.h"
#include "filesystem/filesystem.h"

#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace fs = std::filesystem;

namespace {

std::string g_top;

bool Inside(const std::string &osPath, const std::string &root) {
    const std::string normal = fs::path(osPath).lexically_normal().generic_string();
    const std::string base = fs::path(root).lexically_normal().generic_string();
    if (normal == base || normal == base + "/") return true;
    return normal.size() > base.size() && normal.compare(0, base.size(), base) == 0 &&
           normal[base.size()] == '/';
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    using namespace tovrak;
    GetEngineRoot(); // captured before InitFileSystem changes the current directory
    char pattern[] = "/tmp/tovrak-fuzz-sandbox-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    g_top = pattern;
    fs::create_directories(g_top + "/data");
    fs::create_directories(g_top + "/common");
    Log log;
    if (!InitFileSystem(log, g_top + "/common", g_top + "/data")) std::abort();
    fs::current_path(GetEngineRoot()); // libFuzzer's corpus paths are relative to it
    std::atexit([] {
        std::error_code error;
        fs::remove_all(g_top, error);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    using namespace tovrak;
    const std::string_view path(reinterpret_cast<const char *>(data), size);
    std::string osPath;
    if (!ResolveScriptPath(path, osPath)) return 0;
    const std::string *root = path.starts_with("/data")     ? &GetDataRoot()
                              : path.starts_with("/common") ? &GetCommonRoot()
                              : path.starts_with("/engine") ? &GetEngineRoot()
                                                            : nullptr;
    if (!root || !Inside(osPath, *root)) {
        std::fprintf(stderr, "escaped: '%.*s' -> '%s'\n", int(size), path.data(), osPath.c_str());
        std::abort();
    }
    return 0;
}
