// The engine log: one line per message, a fixed 9-character level prefix, flushed at once.
#pragma once

#include <cstdio>
#include <sstream>
#include <string>
#include <string_view>

namespace tovrak {

enum LogLevel { LOG_INFO = 0, LOG_WARNING = 1, LOG_ERROR = 2, LOG_DEBUG = 3 };

struct Log {
    std::FILE *file = nullptr; // null when opening failed: lines are dropped
    int maxLevel = LOG_DEBUG;
    std::FILE *console = nullptr; // Warning and Error lines also go here when set

    void writeLine(int level, std::string_view text);
};

// Collects one message with stream insertions and writes it as one line when destroyed.
class LogEntry {
  public:
    LogEntry(Log &log, int level) : log_(log), level_(level) {}
    // the text is read in place: a destructor must not need memory, which may have run out
    ~LogEntry() { log_.writeLine(level_, text_.view()); }
    LogEntry(const LogEntry &) = delete;
    LogEntry &operator=(const LogEntry &) = delete;

    template <typename T> LogEntry &operator<<(const T &value) {
        text_ << value;
        return *this;
    }

  private:
    Log &log_;
    int level_;
    std::ostringstream text_;
};

inline LogEntry LogInfo(Log &log) {
    return LogEntry(log, LOG_INFO);
}
inline LogEntry LogWarning(Log &log) {
    return LogEntry(log, LOG_WARNING);
}
inline LogEntry LogError(Log &log) {
    return LogEntry(log, LOG_ERROR);
}

} // namespace tovrak
