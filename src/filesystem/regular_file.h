// Opening files that must be regular files: never blocks on a pipe or device, and can refuse
// to follow a link at the last path element.
#pragma once

#include <cstdio>
#include <string>

namespace tovrak {

// REPLACE_LINKS is for the files the engine makes for itself: a link in their place is removed
// and a regular file made instead, so that nothing is ever written through it.
enum LinkRule { FOLLOW_LINKS, REPLACE_LINKS };

// Mode 0 reads, 1 writes (create, truncate), 2 appends (create); null when the path names
// anything but a regular file or opening fails. errno tells why.
std::FILE *OpenRegularFile(const std::string &osPath, int mode, LinkRule links);

} // namespace tovrak
