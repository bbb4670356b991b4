/*
 * Writes the game's outside answers and events to a text file, one "kind payload" line each, and
 * hands them back in the same order in a replay. One shared Tape holds the state: StartRecording
 * or StartReplay sets its mode, the Tape functions write or consume entries, and EndTape turns it
 * off. A replay works only while the game asks for the same kinds in the same order. The first
 * mismatch, damaged value or end of the entries met by a read stops it for good, and value queries
 * then return the live value they were given.
 */
#include "replay/tape.h"

#include "replay/tape_text.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

namespace tovrak::replay {

namespace {

const char *const kMagic = "tovrak-recording";
// Compared for equality on reading, so changing it makes existing recordings unreadable.
constexpr int kVersion = 1;
const char *const kFrameKind = "frame";
const char *const kEndKind = "end";

// The line "joystick-axis -37" has the kind "joystick-axis" and the payload "-37".
struct Entry {
    std::string kind;
    std::string payload;
};

struct Tape {
    TapeMode mode = TAPE_OFF;
    std::FILE *file = nullptr;  // recording
    std::vector<Entry> entries; // replay
    // Index of the first entry not yet consumed.
    std::size_t next = 0;
    // Set by Stop and not cleared again, not even by EndTape.
    bool stopped = false;
    long frame = 0;
    // Empty unless the replay diverged; TapeDiverged tests just that.
    std::string divergence;
    void (*stopHandler)(TapeStop) = nullptr;
    std::map<std::string, std::string> names; // what TapeName handed out last, per kind
};

Tape g_tape;

// The payload must hold no line break, as each line is read back as one entry. An empty payload is
// written without the space and reads back as empty.
void Write(const char *kind, const std::string &payload) {
    if (!g_tape.file) return;
    if (payload.empty())
        std::fprintf(g_tape.file, "%s\n", kind);
    else
        std::fprintf(g_tape.file, "%s %s\n", kind, payload.c_str());
}

// A recording cut short has no end line, so running out of entries counts as the end too.
bool AtEnd() {
    return g_tape.next >= g_tape.entries.size() || g_tape.entries[g_tape.next].kind == kEndKind;
}

// The flag is set before the handler is called, so a handler that uses the tape cannot set off a
// second stop.
void Stop(TapeStop why) {
    if (g_tape.stopped) return;
    g_tape.stopped = true;
    if (g_tape.stopHandler) g_tape.stopHandler(why);
}

// Builds a text such as "at frame 12: the game read 'joystick-axis' where the recording has
// 'frame'". It is stored before Stop, so the handler can already read it.
void Diverge(const std::string &what) {
    if (g_tape.stopped) return;
    const std::string found = AtEnd() ? "its end" : "'" + g_tape.entries[g_tape.next].kind + "'";
    g_tape.divergence = "at frame " + std::to_string(g_tape.frame) + ": " + what +
                        " where the recording has " + found;
    Stop(TAPE_DIVERGED);
}

// The next entry's payload when it is of this kind; otherwise the replay stops.
std::optional<std::string> Next(const char *kind) {
    if (g_tape.stopped) return std::nullopt;
    if (AtEnd()) {
        Stop(TAPE_ENDED);
        return std::nullopt;
    }
    // On a mismatch the position stays put, which lets Diverge name the entry found.
    if (g_tape.entries[g_tape.next].kind != kind) {
        Diverge(std::string("the game read '") + kind + "'");
        return std::nullopt;
    }
    return g_tape.entries[g_tape.next++].payload;
}

// Call this only straight after a successful Next, whose step forward it takes back.
void Damaged(const char *kind) {
    --g_tape.next; // name the damaged entry itself
    Diverge(std::string("the game read '") + kind + "', a damaged entry,");
}

// Splits the file at line breaks and checks the first line as the header. The entries are
// collected locally and handed over at the end, so a refused file leaves the tape's entries alone.
bool ReadEntries(std::FILE *file, std::string &error) {
    std::vector<Entry> entries;
    std::string line;
    bool first = true;
    for (int c = std::fgetc(file);; c = std::fgetc(file)) {
        if (c != '\n' && c != EOF) {
            line += static_cast<char>(c);
            continue;
        }
        // The file ended right after a line break; without this an empty line would be handled as
        // well.
        if (c == EOF && line.empty()) break;
        // Only the first space separates, so "event key 1 4 0 0" keeps "key 1 4 0 0" as its
        // payload. Without a space the whole line is the kind.
        const std::size_t space = line.find(' ');
        Entry entry{line.substr(0, space),
                    space == std::string::npos ? "" : line.substr(space + 1)};
        line.clear();
        if (first) {
            if (entry.kind != kMagic) {
                error = "not a recording";
                return false;
            }
            // atoi gives 0 for text that is no number, which fails the comparison as well.
            if (std::atoi(entry.payload.c_str()) != kVersion) {
                error =
                    "recording version " + entry.payload + " is not " + std::to_string(kVersion);
                return false;
            }
            first = false;
        } else if (!entry.kind.empty()) {
            entries.push_back(std::move(entry));
        }
        if (c == EOF) break;
    }
    // Reached with an empty file, where no header line was seen.
    if (first) {
        error = "not a recording";
        return false;
    }
    g_tape.entries = std::move(entries);
    return true;
}

} // namespace

TapeMode GetTapeMode() {
    return g_tape.mode;
}

bool StartRecording(const std::string &path, std::string &error) {
    // Opening for writing empties a file that already exists.
    std::FILE *file = std::fopen(path.c_str(), "w");
    if (!file) {
        error = "could not create the file";
        return false;
    }
    g_tape.file = file;
    g_tape.mode = TAPE_RECORDING;
    std::fprintf(file, "%s %d\n", kMagic, kVersion);
    return true;
}

bool StartReplay(const std::string &path, std::string &error) {
    std::FILE *file = std::fopen(path.c_str(), "r");
    if (!file) {
        error = "could not open the file";
        return false;
    }
    const bool ok = ReadEntries(file, error);
    std::fclose(file);
    // The mode changes only once the whole file has been read and accepted.
    if (ok) g_tape.mode = TAPE_REPLAYING;
    return ok;
}

// The divergence text is kept, so it can still be asked for after the tape is off.
void EndTape() {
    if (g_tape.file) {
        Write(kEndKind, "");
        std::fclose(g_tape.file);
        g_tape.file = nullptr;
    }
    g_tape.mode = TAPE_OFF;
}

void SetTapeStopHandler(void (*stop)(TapeStop why)) {
    g_tape.stopHandler = stop;
}

// Returns the live value when off or recording, and the recorded one in a replay. If the entry is
// missing, of another kind or damaged, the live value serves as fallback.
int64_t TapeInteger(const char *kind, int64_t value) {
    if (g_tape.mode == TAPE_RECORDING) Write(kind, std::to_string(value));
    if (g_tape.mode != TAPE_REPLAYING) return value;
    const std::optional<std::string> payload = Next(kind);
    if (!payload) return value;
    char *end = nullptr;
    const long long recorded = std::strtoll(payload->c_str(), &end, 10);
    // The rest must be empty: "12x" stops at the x. An empty payload needs its own test, because
    // there the parse ends at the terminator at once.
    if (payload->empty() || *end) {
        Damaged(kind);
        return value;
    }
    return recorded;
}

double TapeFloat(const char *kind, double value) {
    if (g_tape.mode == TAPE_RECORDING) {
        char text[40];
        std::snprintf(text, sizeof text, "%.17g", value); // enough digits to read back exactly
        Write(kind, text);
    }
    if (g_tape.mode != TAPE_REPLAYING) return value;
    const std::optional<std::string> payload = Next(kind);
    if (!payload) return value;
    char *end = nullptr;
    const double recorded = std::strtod(payload->c_str(), &end);
    if (payload->empty() || *end) {
        Damaged(kind);
        return value;
    }
    return recorded;
}

// "-" for null, "=" and the escaped text otherwise.
const char *TapeName(const char *kind, const char *value) {
    if (g_tape.mode == TAPE_RECORDING) {
        std::string payload = value ? "=" : "-";
        if (value) payload += EscapeTapeText(value);
        Write(kind, payload);
    }
    if (g_tape.mode != TAPE_REPLAYING) return value;
    const std::optional<std::string> payload = Next(kind);
    if (!payload) return value;
    // Null and the empty name stay apart: one is "-", the other begins with "=".
    if (*payload == "-") return nullptr;
    const std::optional<std::string> text = payload->empty() || (*payload)[0] != '='
                                                ? std::nullopt
                                                : UnescapeTapeText(payload->substr(1));
    if (!text) {
        Damaged(kind);
        return value;
    }
    // The returned pointer stays valid until the next replayed name of the same kind overwrites
    // this string; other kinds do not disturb it.
    std::string &kept = g_tape.names[kind];
    kept = *text;
    return kept.c_str();
}

// False only in a replay that has stopped or stops here.
bool TapeNextFrame() {
    if (g_tape.mode == TAPE_RECORDING) {
        ++g_tape.frame;
        Write(kFrameKind, std::to_string(g_tape.frame));
        std::fflush(g_tape.file); // a crash loses at most the frame being recorded
        return true;
    }
    if (g_tape.mode != TAPE_REPLAYING) return true;
    if (g_tape.stopped) return false;
    if (AtEnd()) {
        Stop(TAPE_ENDED);
        return false;
    }
    // Anything but a frame entry means the game consumed less in this frame than was recorded.
    if (g_tape.entries[g_tape.next].kind != kFrameKind) {
        Diverge("the game went on to the next frame");
        return false;
    }
    ++g_tape.next;
    ++g_tape.frame;
    return true;
}

void TapeWrite(const char *kind, const std::string &payload) {
    if (g_tape.mode == TAPE_RECORDING) Write(kind, payload);
}

// Unlike Next, another kind here is no divergence: callers loop over entries whose number varies
// from frame to frame and stop at the first that differs.
std::optional<std::string> TapeTake(const char *kind) {
    if (g_tape.mode != TAPE_REPLAYING || g_tape.stopped || AtEnd()) return std::nullopt;
    if (g_tape.entries[g_tape.next].kind != kind) return std::nullopt;
    return g_tape.entries[g_tape.next++].payload;
}

// A game that ends with entries left over has also diverged, whereas one that ends at the tape's
// end has not.
void TapeGameEnded() {
    if (g_tape.mode == TAPE_REPLAYING && !g_tape.stopped && !AtEnd()) Diverge("the game ended");
}

bool TapeDiverged() {
    return !g_tape.divergence.empty();
}

const std::string &TapeDivergence() {
    return g_tape.divergence;
}

} // namespace tovrak::replay
