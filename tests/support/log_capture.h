// A Log writing into a temporary file whose lines tests read back.
#pragma once

#include "core/log.h"

#include <cstdio>
#include <string>
#include <vector>

namespace tovrak::test {

class LogCapture {
  public:
    LogCapture() { log.file = std::tmpfile(); }
    ~LogCapture() {
        if (log.file) std::fclose(log.file);
    }
    // A copy would hold the same FILE and close it a second time.
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    std::vector<std::string> lines() {
        std::vector<std::string> result;
        if (!log.file) return result;
        // Reading moves the position that log writes also use, so it is saved here and restored at
        // the end; later writes then continue after the existing text.
        const long end = std::ftell(log.file);
        std::rewind(log.file);
        std::string line;
        for (int c; (c = std::fgetc(log.file)) != EOF;) {
            if (c == '\n') {
                result.push_back(line);
                line.clear();
            } else {
                line.push_back(static_cast<char>(c));
            }
        }
        // Keeps a last line that has no newline yet.
        if (!line.empty()) result.push_back(line);
        std::fseek(log.file, end, SEEK_SET);
        return result;
    }

    Log log;
};

} // namespace tovrak::test
