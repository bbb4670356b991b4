// JSON text to script values: strict RFC 8259 text, read iteratively (deep input costs heap,
// never native stack) straight into the VM's tables, arrays and interned strings.
#include "script/json.h"
#include "script/json_number.h"
#include "script/json_scan.h"

#include "state.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace tovrak {

namespace {

using sq::Array;
using sq::SharedState;
using sq::String;
using sq::Table;
using sq::Value;

bool IsJsonSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Equal bytes, for the short strings of a document without a library call.
bool SameBytes(const char *a, const char *b, uint32_t n) {
    if (n >= 8) {
        uint64_t x, y;
        for (uint32_t k = 0; k + 8 <= n; k += 8) {
            std::memcpy(&x, a + k, 8);
            std::memcpy(&y, b + k, 8);
            if (x != y) return false;
        }
        std::memcpy(&x, a + n - 8, 8);
        std::memcpy(&y, b + n - 8, 8);
        return x == y;
    }
    for (uint32_t k = 0; k < n; ++k)
        if (a[k] != b[k]) return false;
    return true;
}

// Member names, and many short values, repeat across the records of a document. Keeping the
// strings of recent short texts that repeat spares most of them the intern table's probe.
class StringCache {
  public:
    explicit StringCache(SharedState *ss) : ss_(ss) {}
    ~StringCache() {
        for (String *&s : slots_)
            if (s) sq::DecRef(s);
    }
    StringCache(const StringCache &) = delete;
    StringCache &operator=(const StringCache &) = delete;

    String *get(const char *s, uint32_t length) {
        if (length == 0 || length > kMaxLength) return ss_->intern(s, length);
        String *&slot = slots_[Slot(s, length)];
        if (slot && slot->len == length && SameBytes(slot->data, s, length)) return slot;
        String *str = ss_->intern(s, length);
        // a string no one holds yet may never repeat: it earns a slot when it does
        if (str->refs == 0) return str;
        sq::AddRef(str);
        if (slot) sq::DecRef(slot);
        slot = str;
        return str;
    }

  private:
    static constexpr uint32_t kMaxLength = 32;
    static constexpr size_t kSlots = 256;

    static size_t Slot(const char *s, uint32_t length) {
        const auto byte = [s](uint32_t i) { return size_t(static_cast<unsigned char>(s[i])); };
        return (length * 131 + byte(0) * 31 + byte(length - 1) * 7 + byte(length / 2)) &
               (kSlots - 1);
    }

    SharedState *ss_;
    String *slots_[kSlots] = {};
};

// Four hex digits of a \u escape.
bool ReadHex4(const char *&s, const char *end, unsigned &code) {
    if (end - s < 4) return false;
    code = 0;
    for (int k = 0; k < 4; ++k) {
        const char c = *s++;
        code <<= 4;
        if (c >= '0' && c <= '9')
            code += unsigned(c - '0');
        else if (c >= 'A' && c <= 'F')
            code += unsigned(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f')
            code += unsigned(c - 'a' + 10);
        else
            return false;
    }
    return true;
}

void AppendUtf8(std::string &out, unsigned code) {
    if (code < 0x80) {
        out.push_back(char(code));
    } else if (code < 0x800) {
        out.push_back(char(0xC0 | (code >> 6)));
        out.push_back(char(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(char(0xE0 | (code >> 12)));
        out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(char(0x80 | (code & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (code >> 18)));
        out.push_back(char(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(char(0x80 | (code & 0x3F)));
    }
}

// One open container. A table sits in values_ at `at`, with its key above it while a member's
// value is read; an array's items are the values from `at` up.
struct Open {
    size_t at;
    uint32_t members;
    bool table;
};

class Reader {
  public:
    Reader(SharedState *ss, const char *text, size_t length)
        : ss_(ss), s_(text), end_(text + length), names_(ss), texts_(ss) {}

    // The one value of the text into out.
    bool read(Value &out) {
        skipSpace();
        if (!value()) return false;
        skipSpace();
        if (s_ != end_) return false;
        out = std::move(values_.back());
        return true;
    }

  private:
    char peek() const { return s_ < end_ ? *s_ : '\0'; }
    void skipSpace() {
        while (s_ < end_ && IsJsonSpace(*s_))
            ++s_;
    }
    bool literal(const char *word, size_t length) {
        if (size_t(end_ - s_) < length || std::memcmp(s_, word, length) != 0) return false;
        s_ += length;
        return true;
    }

    // After the opening quote: the string's bytes, unescaped, into an interned string.
    String *string(bool name) {
        const char *start = s_;
        const char *stop = JsonPlainRunEnd(s_, end_);
        if (stop < end_ && *stop == '"') {
            s_ = stop + 1;
            const uint32_t length = uint32_t(stop - start);
            return (name ? names_ : texts_).get(start, length);
        }
        scratch_.assign(start, stop);
        s_ = stop;
        for (;;) {
            if (s_ >= end_) return nullptr;
            const char c = *s_;
            if (c == '"') break;
            if (static_cast<unsigned char>(c) < 0x20) return nullptr;
            if (c != '\\') {
                stop = JsonPlainRunEnd(s_, end_);
                scratch_.append(s_, stop);
                s_ = stop;
                continue;
            }
            if (++s_ == end_) return nullptr;
            switch (*s_++) {
            case '"': scratch_.push_back('"'); break;
            case '\\': scratch_.push_back('\\'); break;
            case '/': scratch_.push_back('/'); break;
            case 'b': scratch_.push_back('\b'); break;
            case 'f': scratch_.push_back('\f'); break;
            case 'n': scratch_.push_back('\n'); break;
            case 'r': scratch_.push_back('\r'); break;
            case 't': scratch_.push_back('\t'); break;
            case 'u': {
                unsigned code = 0;
                if (!ReadHex4(s_, end_, code)) return nullptr;
                // a high surrogate needs its low half; a lone low one is written as it is
                if (code >= 0xD800 && code <= 0xDBFF) {
                    unsigned low = 0;
                    if (!literal("\\u", 2) || !ReadHex4(s_, end_, low)) return nullptr;
                    if (low < 0xDC00 || low > 0xDFFF) return nullptr;
                    code = (((code - 0xD800) << 10) | (low - 0xDC00)) + 0x10000;
                }
                AppendUtf8(scratch_, code);
                break;
            }
            default: return nullptr;
            }
        }
        ++s_;
        return (name ? names_ : texts_).get(scratch_.data(), uint32_t(scratch_.size()));
    }

    // A member name and its colon, the quote next.
    bool name() {
        if (peek() != '"') return false;
        ++s_;
        String *key = string(true);
        if (!key) return false;
        values_.push_back(Value(key));
        skipSpace();
        if (peek() != ':') return false;
        ++s_;
        skipSpace();
        return true;
    }

    bool open(bool table) {
        if (open_.size() >= size_t(kMaxJsonDepth)) return false;
        ++s_;
        skipSpace();
        if (table) {
            // Sibling objects tend to have one shape: size the table like the last one at
            // this depth so that it does not grow member by member.
            const size_t depth = open_.size();
            const uint32_t hint = depth < sizes_.size() ? sizes_[depth] : 0;
            values_.push_back(Value(sq::NewTable(ss_, hint)));
        }
        open_.push_back({table ? values_.size() - 1 : values_.size(), 0, table});
        return true;
    }

    // The container on top of open_ is complete: its value goes on top of values_.
    void close() {
        const Open done = open_.back();
        open_.pop_back();
        if (done.table) {
            if (open_.size() >= sizes_.size()) sizes_.resize(open_.size() + 1);
            sizes_[open_.size()] = std::min(done.members, kMaxSizeHint);
            return;
        }
        Array *array = sq::NewArray(ss_);
        Value holder(array);
        array->items.assign(std::make_move_iterator(values_.begin() + ptrdiff_t(done.at)),
                            std::make_move_iterator(values_.end()));
        values_.resize(done.at);
        values_.push_back(std::move(holder));
    }

    // The value at the cursor, containers and all, onto values_.
    bool value() {
        for (;;) {
            // one value starts here: a scalar, or a container to open
            switch (peek()) {
            case '{':
                if (!open(true)) return false;
                if (peek() == '}') {
                    ++s_;
                    close();
                    break;
                }
                if (!name()) return false;
                continue;
            case '[':
                if (!open(false)) return false;
                if (peek() == ']') {
                    ++s_;
                    close();
                    break;
                }
                continue;
            case '"': {
                ++s_;
                String *str = string(false);
                if (!str) return false;
                values_.push_back(Value(str));
                break;
            }
            case 't':
                if (!literal("true", 4)) return false;
                values_.push_back(Value::Bool(true));
                break;
            case 'f':
                if (!literal("false", 5)) return false;
                values_.push_back(Value::Bool(false));
                break;
            case 'n':
                if (!literal("null", 4)) return false;
                values_.push_back(Value());
                break;
            default: {
                JsonNumber number;
                if (!ReadJsonNumber(s_, end_, number)) return false;
                values_.push_back(number.integer ? Value::Int(number.i) : Value::Float(number.f));
                break;
            }
            }
            // a value is complete on top of values_: place it, then close what it completes
            for (;;) {
                if (open_.empty()) return true;
                Open &into = open_.back();
                if (into.table) {
                    const size_t n = values_.size();
                    values_[into.at].table()->set(std::move(values_[n - 2]),
                                                  std::move(values_[n - 1]));
                    values_.resize(n - 2);
                    ++into.members;
                }
                skipSpace();
                const char c = peek();
                if (c == ',') {
                    ++s_;
                    skipSpace();
                    if (into.table && !name()) return false;
                    break;
                }
                if (c != (into.table ? '}' : ']')) return false;
                ++s_;
                close();
            }
        }
    }

    SharedState *ss_;
    const char *s_;
    const char *end_;
    StringCache names_; // member names
    StringCache texts_; // string values
    std::vector<Value> values_;
    std::vector<Open> open_;
    std::string scratch_;
    // Member count of the last object ended at each depth; capped so that one huge object
    // does not make every small sibling after it huge.
    static constexpr uint32_t kMaxSizeHint = 64;
    std::vector<uint32_t> sizes_;
};

} // namespace

bool ParseJSON(HSQUIRRELVM v, const char *text, SQInteger length) {
    if (!text || length <= 0) return false;
    Value result;
    {
        Reader reader(v->ss, text, size_t(length));
        if (!reader.read(result)) return false;
    }
    v->push(result);
    return true;
}

} // namespace tovrak
