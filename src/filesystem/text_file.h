// A whole text file read or written in one call. A write goes to a file beside the target that
// then replaces it in one step, so the target always holds either the old or the new text.
#pragma once

#include <string>
#include <string_view>

namespace tovrak {

enum TextFileResult {
    TEXT_FILE_OK = 0,
    TEXT_FILE_NOT_OPENED = 1, // missing, refused by the sandbox, a folder
    TEXT_FILE_READ_ERROR = 2,
    TEXT_FILE_WRITE_ERROR = 3, // the bytes, or the replacing, did not reach the disk
};

TextFileResult ReadScriptTextFile(std::string_view scriptPath, std::string &text);
TextFileResult WriteScriptTextFile(std::string_view scriptPath, std::string_view text);

} // namespace tovrak
