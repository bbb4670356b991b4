// A zip archive read as a game folder: the entries are checked once when it is opened, and a
// file's content is read whole, within the limits, when it is asked for.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tovrak {

class Archive {
  public:
    // An entry may not unpack to more than a script string or blob can hold.
    static constexpr uint64_t kMaxEntrySize = uint64_t(1) << 30;
    static constexpr uint64_t kMaxTotalSize = uint64_t(4) << 30;
    static constexpr uint64_t kMaxEntries = 65536;
    // Past 1 MiB an entry may not claim to unpack to more than this many times its packed size.
    static constexpr uint64_t kMaxRatio = 1032;

    struct Entry {
        std::string name; // "dir/file.nut"; directories without the trailing slash
        uint64_t size = 0;
        int64_t mtime = 0;
        bool directory = false;
        uint64_t index = 0; // the library's entry number; directories implied by names have none
        bool stored = false;
    };

    // Null with the reason when the file is no zip archive, is damaged, or holds an entry
    // that could lead outside it or unpack past the limits.
    static std::unique_ptr<Archive> Open(const std::string &osPath, std::string &reason);
    static std::unique_ptr<Archive> FromMemory(const void *data, size_t size, std::string &reason);
    ~Archive();

    // name relative to the archive's root ("" is the root itself); null when absent.
    const Entry *find(std::string_view name) const;
    // The names directly inside a directory; false when name is no directory.
    bool list(std::string_view name, std::vector<std::string> &names) const;
    // A file's whole content; false with the reason when it cannot be read as the index says.
    bool read(const Entry &entry, std::vector<unsigned char> &out, std::string &reason) const;

    // The name scripts use: separators doubled or at the ends removed; empty when not allowed.
    static std::string Normalise(std::string_view name);

    struct Impl; // the library's handle and the checked index

  private:
    explicit Archive(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace tovrak
