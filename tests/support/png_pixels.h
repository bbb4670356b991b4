// A PNG file's pixels as text, for comparing a written image with the expected one.
#pragma once

#include <filesystem>
#include <string>

namespace tovrak::test {

// "width height RRGGBBAA ..." (upper-case hex, row by row), or the loader's error.
std::string DescribePng(const std::filesystem::path &file);

} // namespace tovrak::test
