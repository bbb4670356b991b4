/*
 * Reads [section] headers and key=value lines into nested maps and answers lookups from them. load
 * and parse clear the old content, then feed a ConfigParser that fills the same maps. The parser
 * moves one byte at a time and keeps its state between feeds, so a chunk may end in the middle of
 * a line. finish must follow the last feed, or a value without a newline after it is lost.
 * Malformed lines are skipped without an error.
 */
#include "engine/config_file.h"

#include <cstdio>

namespace tovrak {

namespace {

enum ByteClass { NEWLINE, SPACE, PRINTABLE, OPEN, CLOSE, EQUALS, OTHER };

// A carriage return counts as a newline, so CR LF is a line end plus an empty line. Tabs and bytes
// above 0x7E are OTHER, which makes a key line invalid.
ByteClass Classify(unsigned char byte) {
    switch (byte) {
    case '\n':
    case '\r': return NEWLINE;
    case ' ': return SPACE;
    case '[': return OPEN;
    case ']': return CLOSE;
    case '=': return EQUALS;
    default: return byte >= 0x21 && byte <= 0x7E ? PRINTABLE : OTHER;
    }
}

// Only trailing spaces can occur: no state collects a leading one.
std::string TrimTrailingSpaces(const std::string &text) {
    const std::size_t end = text.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

} // namespace

// "key = a b " is stored as "key" with "a b". A repeated key overwrites the earlier value.
void ConfigParser::store() {
    sections_[TrimTrailingSpaces(section_)][TrimTrailingSpaces(key_)] = TrimTrailingSpaces(value_);
}

void ConfigParser::step(unsigned char byte) {
    const ByteClass c = Classify(byte);
    switch (state_) {
    case OUTSIDE:
        // Until a header is complete, lines such as a=1 are skipped: they have no section.
        if (c == OPEN)
            state_ = HEADER_START;
        else if (c != NEWLINE && c != SPACE)
            state_ = SKIP_OUTSIDE;
        break;
    case HEADER_START:
        if (c == NEWLINE)
            state_ = OUTSIDE;
        else if (c == PRINTABLE)
            header_.assign(1, char(byte)), state_ = HEADER_NAME;
        else if (c != SPACE)
            state_ = SKIP_OUTSIDE;
        break;
    case SKIP_OUTSIDE:
        if (c == NEWLINE) state_ = OUTSIDE;
        break;
    case HEADER_NAME:
        // A header without its closing bracket leads back to OUTSIDE, so the keys below it are
        // dropped instead of joining the previous section.
        if (c == NEWLINE)
            state_ = OUTSIDE;
        else if (c == SPACE || c == PRINTABLE)
            header_ += char(byte);
        else if (c == CLOSE)
            section_ = header_, state_ = HEADER_END;
        else
            state_ = SKIP_OUTSIDE;
        break;
    case HEADER_END:
        // The rest of the header line is ignored: "[a] b=1" stores nothing.
        if (c == NEWLINE) state_ = LINE_START;
        break;
    case LINE_START:
        // There is no comment syntax: ";a=1" stores the key ";a".
        if (c == PRINTABLE)
            key_.assign(1, char(byte)), state_ = KEY;
        else if (c == OPEN)
            state_ = HEADER_START;
        else if (c != NEWLINE && c != SPACE)
            state_ = SKIP_LINE;
        break;
    case KEY:
        if (c == NEWLINE)
            state_ = LINE_START;
        else if (c == SPACE || c == PRINTABLE)
            key_ += char(byte);
        else if (c == EQUALS)
            state_ = VALUE_START;
        else
            state_ = SKIP_LINE;
        break;
    case SKIP_LINE:
        if (c == NEWLINE) state_ = LINE_START;
        break;
    case VALUE_START:
        // "key=" stores nothing, so its lookup yields the default.
        if (c == NEWLINE)
            state_ = LINE_START;
        else if (c == PRINTABLE || c == OPEN || c == CLOSE)
            value_.assign(1, char(byte)), state_ = VALUE;
        else if (c != SPACE)
            state_ = SKIP_LINE;
        break;
    case VALUE:
        // A second equals sign ends the value: "a=b=c" stores "b".
        if (c == NEWLINE)
            store(), state_ = LINE_START;
        else if (c == EQUALS || c == OTHER)
            store(), state_ = SKIP_LINE;
        else
            value_ += char(byte);
        break;
    }
}

void ConfigParser::feed(const char *bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        step(static_cast<unsigned char>(bytes[i]));
}

void ConfigParser::finish() {
    if (state_ == VALUE) store();
    state_ = OUTSIDE;
}

void ConfigFile::load(const std::string &fileName) {
    sections_.clear();
    if (fileName.empty()) return;
    std::FILE *file = std::fopen(fileName.c_str(), "rb");
    // The sections are already cleared, so after a failed open every lookup returns its default.
    if (!file) return;
    ConfigParser parser(sections_);
    char chunk[1024];
    std::size_t count;
    while ((count = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        parser.feed(chunk, count);
    parser.finish();
    std::fclose(file);
}

void ConfigFile::parse(const std::string &text) {
    sections_.clear();
    ConfigParser parser(sections_);
    parser.feed(text.data(), text.size());
    parser.finish();
}

std::string ConfigFile::lookup(const std::string &section, const std::string &key,
                               const std::string &defaultValue) const {
    const auto s = sections_.find(section);
    if (s == sections_.end()) return defaultValue;
    const auto k = s->second.find(key);
    return k == s->second.end() ? defaultValue : k->second;
}

} // namespace tovrak
