// Game archives: any bytes opened as a zip archive either are refused with a reason or give an
// index whose every file reads back, within the limits, or fails with a reason.
#include "filesystem/archive.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    using tovrak::Archive;
    std::string reason;
    std::unique_ptr<Archive> archive = Archive::FromMemory(data, size, reason);
    if (!archive) {
        if (reason.empty()) std::abort();
        return 0;
    }
    std::vector<std::string> pending{""};
    std::vector<unsigned char> bytes;
    while (!pending.empty()) {
        const std::string dir = pending.back();
        pending.pop_back();
        std::vector<std::string> names;
        if (!archive->list(dir, names)) std::abort(); // every listed folder lists
        for (const std::string &name : names) {
            const std::string full = dir.empty() ? name : dir + "/" + name;
            const Archive::Entry *entry = archive->find(full);
            if (!entry || Archive::Normalise(full) != full) std::abort();
            if (entry->directory) {
                pending.push_back(full);
            } else if (archive->read(*entry, bytes, reason)) {
                if (bytes.size() != entry->size) std::abort();
            } else if (reason.empty()) {
                std::abort();
            }
        }
    }
    return 0;
}
