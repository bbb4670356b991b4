/*
 * Opens zip archives through libzip and serves their entries from a checked index. Open and
 * FromMemory both go through OpenSource, which opens the handle and lets Index accept or refuse
 * the archive as a whole. After that the index does not change, so find and list work from it
 * without the lock. Only read goes back to the shared library handle, and it holds the lock while
 * doing so.
 */
#include "filesystem/archive.h"

#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <map>
#include <mutex>

namespace tovrak {

struct Archive::Impl {
    zip_t *zip = nullptr;
    std::vector<unsigned char> memory; // the archive itself, when it came from memory
    // Keys are normalised names, with "" for the root. The sorted order is what list relies on,
    // and std::less<> allows lookups by string_view without making a string.
    std::map<std::string, Entry, std::less<>> entries;
    // libzip's handle is not safe for two readers at once; the decoder threads may read too
    mutable std::mutex lock;

    // This body runs before the members are destroyed, so the handle is gone before the memory it
    // may read from.
    ~Impl() {
        if (zip) zip_discard(zip);
    }
};

namespace {

// The shortest zip archive is its end-of-directory record alone.
constexpr int kEndRecordSize = 22;

std::string LibraryError(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

bool ParentOf(const std::string &name, std::string &parent) {
    const size_t slash = name.rfind('/');
    if (slash == std::string::npos) {
        parent.clear();
        return !name.empty();
    }
    parent = name.substr(0, slash);
    return true;
}

// Every entry is checked before any is used: one bad entry refuses the whole archive, so a
// game never runs half of a damaged or hostile file.
bool Index(Archive::Impl &impl, std::string &reason) {
    const zip_int64_t count = zip_get_num_entries(impl.zip, 0);
    if (count < 0 || uint64_t(count) > Archive::kMaxEntries) {
        reason = "too many entries";
        return false;
    }
    // The root is put in first, so that it can be found and listed even in an archive without
    // entries.
    impl.entries.emplace("", Archive::Entry{"", 0, 0, true, 0, false});
    uint64_t total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(impl.zip, zip_uint64_t(i), ZIP_FL_ENC_RAW, &st) != 0 || !st.name) {
            reason = std::string("damaged entry: ") + zip_strerror(impl.zip);
            return false;
        }
        const std::string raw = st.name;
        const bool directory = !raw.empty() && raw.back() == '/';
        const std::string name = Archive::Normalise(raw);
        // Normalise would quietly drop a leading slash, so the raw name is checked for it as well.
        // An empty result stands for a refused part such as "..", or for a name with no parts.
        if (name.empty() || raw[0] == '/' || raw.find('\\') != std::string::npos) {
            reason = "entry '" + raw + "' names a place outside the archive";
            return false;
        }
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(impl.zip, zip_uint64_t(i), 0, &system, &attributes) ==
                0 &&
            system == ZIP_OPSYS_UNIX) {
            // Entries made on Unix keep the file mode in the upper 16 bits of the attributes.
            const mode_t mode = mode_t(attributes >> 16);
            if (S_ISLNK(mode)) {
                reason = "entry '" + raw + "' is a link";
                return false;
            }
        }
        // A size the archive does not state counts as 0; read then refuses the entry if it does
        // hold data.
        const uint64_t size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        const uint64_t packed = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
        if (!directory) {
            // The entry's own size is tested first, so no more than kMaxEntrySize is added to the
            // total at a time and the sum cannot wrap.
            if (size > Archive::kMaxEntrySize || (total += size) > Archive::kMaxTotalSize) {
                reason = "entry '" + raw + "' unpacks past the size limit";
                return false;
            }
            // Dividing avoids an overflow that multiplying the packed size could cause. An entry
            // of 4 MiB gives 4194304 / 1032 = 4064, so it is refused when packed into fewer than
            // 4064 bytes.
            if (size > (uint64_t(1) << 20) && size / Archive::kMaxRatio > packed) {
                reason = "entry '" + raw + "' unpacks to too many times its size";
                return false;
            }
        }
        Archive::Entry entry{
            name,      directory ? 0 : size, (st.valid & ZIP_STAT_MTIME) ? int64_t(st.mtime) : 0,
            directory, zip_uint64_t(i),      true};
        auto [at, fresh] = impl.entries.emplace(name, entry);
        if (!fresh) {
            // A folder listed twice does no harm and the first entry stays; a repeated file, or a
            // file and a folder of one name, refuses the archive.
            if (at->second.directory && directory) continue;
            reason = "entry '" + raw + "' is there twice";
            return false;
        }
    }
    // Folders that only the names of their files show; a file may not also be a folder.
    std::vector<std::string> names;
    // The names are copied because the loop below adds to the map while it runs.
    for (const auto &[name, entry] : impl.entries)
        names.push_back(name);
    for (const std::string &name : names) {
        std::string parent = name;
        // For "a/b/c.nut" this adds "a/b" and then "a", where they are absent.
        while (ParentOf(parent, parent)) {
            auto [at, fresh] =
                impl.entries.emplace(parent, Archive::Entry{parent, 0, 0, true, 0, false});
            if (!at->second.directory) {
                reason = "entry '" + parent + "' is a file and a folder";
                return false;
            }
            // A folder already present has its parents handled in its own turn or by an earlier
            // climb.
            if (!fresh) break;
        }
    }
    return true;
}

// Opens the archive over the library source that makeSource(&error) creates.
template <typename MakeSource>
std::unique_ptr<Archive::Impl> OpenSource(MakeSource makeSource, std::string &reason) {
    zip_error_t error;
    zip_error_init(&error);
    std::unique_ptr<Archive::Impl> impl;
    if (zip_source_t *source = makeSource(&error)) {
        impl = std::make_unique<Archive::Impl>();
        impl->zip = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
        // An opened handle owns its source; after a failed open the source is still ours to free.
        if (!impl->zip) zip_source_free(source);
    }
    if (!impl || !impl->zip) {
        reason = zip_error_strerror(&error);
        zip_error_fini(&error);
        return nullptr;
    }
    zip_error_fini(&error);
    // When Index refuses, dropping impl also discards the handle.
    if (!Index(*impl, reason)) return nullptr;
    return impl;
}

} // namespace

Archive::Archive(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Archive::~Archive() = default;

std::unique_ptr<Archive> Archive::Open(const std::string &osPath, std::string &reason) {
    struct stat info;
    if (stat(osPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        reason = "not a regular file";
        return nullptr;
    }
    if (info.st_size < kEndRecordSize) { // the library takes an empty file for an empty archive
        reason = "not a zip archive";
        return nullptr;
    }
    std::unique_ptr<Impl> impl = OpenSource(
        [&](zip_error_t *error) { return zip_source_file_create(osPath.c_str(), 0, -1, error); },
        reason);
    if (!impl) return nullptr;
    return std::unique_ptr<Archive>(new Archive(std::move(impl)));
}

std::unique_ptr<Archive> Archive::FromMemory(const void *data, size_t size, std::string &reason) {
    if (size < size_t(kEndRecordSize)) {
        reason = "not a zip archive";
        return nullptr;
    }
    std::vector<unsigned char> copy(static_cast<const unsigned char *>(data),
                                    static_cast<const unsigned char *>(data) + size);
    std::unique_ptr<Impl> impl = OpenSource(
        [&](zip_error_t *error) {
            // The 0 tells libzip not to free the buffer. It reads from these bytes for as long as
            // the handle is open, so they have to live as long as the handle.
            return zip_source_buffer_create(copy.data(), copy.size(), 0, error);
        },
        reason);
    if (!impl) return nullptr;
    impl->memory = std::move(copy); // the vector's buffer does not move with it
    return std::unique_ptr<Archive>(new Archive(std::move(impl)));
}

// "/a//b/" becomes "a/b", while "a/../b" gives an empty string: ".." is refused, not resolved. An
// empty input gives an empty string too.
std::string Archive::Normalise(std::string_view name) {
    std::string out;
    size_t pos = 0;
    while (pos < name.size()) {
        size_t end = name.find('/', pos);
        if (end == std::string_view::npos) end = name.size();
        const std::string_view part = name.substr(pos, end - pos);
        pos = end + 1;
        if (part.empty()) continue;
        if (part == "." || part == ".." || part.find(':') != std::string_view::npos ||
            part.find('\0') != std::string_view::npos)
            return std::string();
        if (!out.empty()) out += '/';
        out += part;
    }
    return out;
}

// The name must already be in normalised form, since "a/" does not match "a". The pointer is valid
// for as long as the archive lives.
const Archive::Entry *Archive::find(std::string_view name) const {
    const auto it = impl_->entries.find(name);
    return it == impl_->entries.end() ? nullptr : &it->second;
}

bool Archive::list(std::string_view name, std::vector<std::string> &names) const {
    names.clear();
    const Entry *dir = find(name);
    if (!dir || !dir->directory) return false;
    // With the slash, the walk for "a" covers "a/b", "a/b/c" and "a/d" but not "a.txt"; "b" and
    // "d" are returned, in sorted order. The root's prefix is empty, so its walk covers the whole
    // index.
    const std::string prefix = name.empty() ? std::string() : std::string(name) + "/";
    for (auto it = impl_->entries.lower_bound(prefix);
         it != impl_->entries.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it) {
        const std::string rest = it->first.substr(prefix.size());
        if (!rest.empty() && rest.find('/') == std::string::npos) names.push_back(rest);
    }
    return true;
}

bool Archive::read(const Entry &entry, std::vector<unsigned char> &out, std::string &reason) const {
    out.clear();
    // This has to come before the library is asked: an implied folder's index is 0, which is a
    // real entry's number.
    if (entry.directory) {
        reason = "a folder";
        return false;
    }
    // Held to the end, because the open file and the error text both belong to the shared handle.
    std::lock_guard<std::mutex> hold(impl_->lock);
    zip_file_t *file = zip_fopen_index(impl_->zip, entry.index, 0);
    if (!file) {
        reason = zip_strerror(impl_->zip);
        return false;
    }
    // Index has already limited the size to kMaxEntrySize, which bounds this allocation.
    out.resize(size_t(entry.size));
    // The index's size bounds the work: a stream that gives more or less is damaged.
    const zip_int64_t got = zip_fread(file, out.data(), entry.size);
    unsigned char extra;
    // Asking for one more byte finds data longer than stated, and reaching the end lets libzip
    // compare the checksum.
    const zip_int64_t more = got == zip_int64_t(entry.size) ? zip_fread(file, &extra, 1) : 0;
    const int closed = zip_fclose(file);
    if (got != zip_int64_t(entry.size) || more != 0 || closed != 0) {
        reason = "damaged data in '" + entry.name + "'";
        if (closed != 0) reason += ": " + LibraryError(closed);
        out.clear();
        return false;
    }
    return true;
}

} // namespace tovrak
