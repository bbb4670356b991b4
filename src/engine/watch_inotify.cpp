// The watch over Linux's inotify: one watch per folder, added as folders appear.
#include "engine/watch.h"

#include "core/log.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <map>
#include <sys/stat.h>

namespace tovrak {

namespace {

// IN_CREATE matters for new folders only; files count once closed after writing or moved in.
constexpr uint32_t kFolderEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE;

struct Watch {
    // A value of -1 means that nothing is being watched.
    int fd = -1;
    std::string root;                   // the data folder as given
    // An event carries just the descriptor and a name within that folder, so this map is what
    // gives back the path.
    std::map<int, std::string> folders; // watch descriptor -> path below the root, "" or "a/b/"
};

Watch g_watch;

// The name must be longer than the ending: ".nut" alone does not count.
bool IsScriptName(const std::string &name) {
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".nut") == 0;
}

// Adds the folder and, depth first, every folder below it.
void AddFolder(const std::string &relative) {
    const std::string path = g_watch.root + "/" + relative;
    // The watch is added before the folder is read, so a subfolder created in between is not
    // missed. If it turns up both ways, inotify returns the same descriptor and the map entry is
    // just written again.
    const int wd = inotify_add_watch(g_watch.fd, path.c_str(), kFolderEvents | IN_ONLYDIR);
    if (wd < 0) return;
    g_watch.folders[wd] = relative;
    DIR *dir = opendir(path.c_str());
    if (!dir) return;
    while (const dirent *entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat info;
        // lstat does not follow links, so a linked folder is not entered and cannot lead the
        // recursion in a circle.
        if (lstat((path + name).c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            AddFolder(relative + name + "/");
    }
    closedir(dir);
}

} // namespace

bool StartScriptWatch(Log &log, const std::string &dataFolder) {
    EndScriptWatch();
    g_watch.fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (g_watch.fd < 0) {
        LogWarning(log) << "Could not watch the scripts: " << std::strerror(errno);
        return false;
    }
    g_watch.root = dataFolder;
    AddFolder("");
    // The root is added first, so an empty map means the root itself failed. A subfolder that
    // cannot be watched is skipped without a message.
    if (g_watch.folders.empty()) {
        LogWarning(log) << "Could not watch the scripts: folder '" << dataFolder
                        << "' cannot be watched";
        EndScriptWatch();
        return false;
    }
    LogInfo(log) << "Watching the scripts in '" << dataFolder << "'";
    return true;
}

void EndScriptWatch() {
    // Closing the inotify descriptor also removes the watches added to it.
    if (g_watch.fd >= 0) close(g_watch.fd);
    g_watch = Watch();
}

bool IsWatchingScripts() {
    return g_watch.fd >= 0;
}

std::vector<std::string> TakeChangedScripts() {
    std::vector<std::string> changed;
    if (g_watch.fd < 0) return changed;
    // The buffer is read as inotify_event records, hence the alignment; it has room for many
    // events per read.
    alignas(inotify_event) char buffer[8192];
    for (;;) {
        const ssize_t size = read(g_watch.fd, buffer, sizeof buffer);
        if (size <= 0) break; // EAGAIN: nothing more
        for (ssize_t at = 0; at < size;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            // Moving on comes first, so that each "continue" below goes to the next event. The
            // name's len includes its padding.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            const auto folder = g_watch.folders.find(event->wd);
            // Events without a known folder or without a name, such as a queue overflow, are
            // passed over.
            if (folder == g_watch.folders.end() || event->len == 0) continue;
            const std::string name = folder->second + event->name;
            if (event->mask & IN_ISDIR) {
                if (event->mask & (IN_CREATE | IN_MOVED_TO)) AddFolder(name + "/");
                continue;
            }
            // a new file is reported when its writer closes it
            if (!(event->mask & (IN_CLOSE_WRITE | IN_MOVED_TO)) || !IsScriptName(name)) continue;
            // Script paths start with "/data/" whatever the real folder is called: "b.nut" in "a/"
            // becomes "/data/a/b.nut".
            const std::string script = "/data/" + name;
            if (std::find(changed.begin(), changed.end(), script) == changed.end())
                changed.push_back(script);
        }
    }
    return changed;
}

} // namespace tovrak
