// A game archive as the data root: its files show under /data beneath the game's save folder,
// which holds everything the game writes and is looked at first.
#pragma once

#include "filesystem/archive.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tovrak {

void SetDataArchive(std::unique_ptr<Archive> archive);
const Archive *GetDataArchive();

// The archive's entry for a /data script path, or null (no archive, not /data, not in it).
const Archive::Entry *FindArchiveEntry(std::string_view scriptPath);

// Before a write to osPath (the save-folder place of a /data path): the folders above it that
// only the archive has are made in the save folder. True when there is nothing to make.
bool MakeSaveFolders(std::string_view scriptPath, const std::string &osPath);

// The save folder for a game archive: $XDG_DATA_HOME/tovrak/<name>, or
// ~/.local/share/tovrak/<name>, where name is the archive's file name without its extension.
std::string SaveFolderFor(const std::string &archivePath);

} // namespace tovrak
