// ConfigFile: the [section] and key=value text of engine.cfg.
#pragma once

#include <cstddef>
#include <map>
#include <string>

namespace tovrak {

class ConfigFile {
  public:
    using Section = std::map<std::string, std::string>;
    using Sections = std::map<std::string, Section>;

    // Clears the map, then parses the file; a missing or unreadable file leaves it empty.
    void load(const std::string &fileName);
    // Parses text as one whole file (the same rules as load).
    void parse(const std::string &text);

    std::string lookup(const std::string &section, const std::string &key,
                       const std::string &defaultValue) const;
    const Sections &sections() const { return sections_; }

  private:
    Sections sections_;
};

// The byte-by-byte state machine behind ConfigFile; its state carries over chunk boundaries.
class ConfigParser {
  public:
    explicit ConfigParser(ConfigFile::Sections &sections) : sections_(sections) {}
    void feed(const char *bytes, std::size_t count);
    void finish();

  private:
    enum State {
        OUTSIDE,
        HEADER_START,
        SKIP_OUTSIDE,
        HEADER_NAME,
        HEADER_END,
        LINE_START,
        KEY,
        SKIP_LINE,
        VALUE_START,
        VALUE,
    };
    void step(unsigned char byte);
    void store();

    ConfigFile::Sections &sections_;
    State state_ = OUTSIDE;
    std::string header_, section_, key_, value_;
};

} // namespace tovrak
