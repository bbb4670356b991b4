// Data for the games that read and write zlib streams: zlib itself makes what they read and
// checks what they write.
#pragma once

#include <string>

namespace tovrak::test {

// Compressible but not trivial: runs of counters broken by pseudo-random bytes.
std::string ZlibPlain();

std::string Deflate(const std::string &plain);

// What zlib reads from the bytes; "corrupt" when it refuses them.
std::string Inflate(const std::string &packed);

} // namespace tovrak::test
