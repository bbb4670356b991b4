// JSON conversion. Writing walks containers with an explicit frame stack over sq_next; reading
// drives RapidJSON's iterative SAX reader and builds the script values straight on the VM
// stack. Neither recurses natively, so deep input costs heap, not native stack.
#include "script/json.h"

#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

namespace tovrak {

namespace {

// A script string cannot be longer; a shared sub-value written many times can reach it.
constexpr size_t kMaxJsonText = size_t(1) << 30;

// ---- writing ------------------------------------------------------------------------------

// 0: copied as it is; otherwise the letter of a short escape, or 'u' for \u00XX.
struct EscapeTable {
    char code[256] = {};
    constexpr EscapeTable() {
        for (int c = 0; c < 0x20; ++c)
            code[c] = 'u';
        code[int('\b')] = 'b';
        code[int('\f')] = 'f';
        code[int('\n')] = 'n';
        code[int('\r')] = 'r';
        code[int('\t')] = 't';
        code[int('"')] = '"';
        code[int('\\')] = '\\';
    }
};
constexpr EscapeTable kEscapes;

void AppendString(std::string &out, const char *s, size_t length) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out.push_back('"');
    size_t run = 0;
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const char code = kEscapes.code[c];
        if (!code) continue;
        out.append(s + run, i - run);
        run = i + 1;
        if (code == 'u') {
            const char escape[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
            out.append(escape, sizeof escape);
        } else {
            const char escape[] = {'\\', code};
            out.append(escape, sizeof escape);
        }
    }
    out.append(s + run, length - run);
    out.push_back('"');
}

template <typename T> void AppendChars(std::string &out, T value) {
    char text[32];
    const std::to_chars_result r = std::to_chars(text, text + sizeof text, value);
    out.append(text, r.ptr);
}

// The general format with 6 significant digits, as a C++ output stream writes a float.
bool AppendFloat(std::string &out, SQFloat value) {
    if (!std::isfinite(value)) return false; // JSON has no spelling for them
    char text[32];
    const std::to_chars_result r =
        std::to_chars(text, text + sizeof text, double(value), std::chars_format::general, 6);
    out.append(text, r.ptr);
    return true;
}

bool IsContainer(SQObjectType type) {
    return type == OT_ARRAY || type == OT_TABLE;
}

bool AppendScalar(HSQUIRRELVM v, SQInteger idx, SQObjectType type, std::string &out) {
    switch (type) {
    case OT_NULL: out.append("null"); return true;
    case OT_BOOL: {
        SQBool b = SQFalse;
        sq_getbool(v, idx, &b);
        out.append(b == 1 ? "true" : "false");
        return true;
    }
    case OT_INTEGER: {
        SQInteger i = 0;
        sq_getinteger(v, idx, &i);
        AppendChars(out, i);
        return true;
    }
    case OT_FLOAT: {
        SQFloat f = 0;
        sq_getfloat(v, idx, &f);
        return AppendFloat(out, f);
    }
    case OT_STRING: {
        const SQChar *s = nullptr;
        SQInteger n = 0;
        sq_getstringandsize(v, idx, &s, &n);
        AppendString(out, s, size_t(n));
        return true;
    }
    default: return false;
    }
}

// One open container. Its value and its sq_next iterator are the top two VM slots of the frame.
struct Frame {
    const void *object;
    bool table;
    bool first;
};

class Writer {
  public:
    explicit Writer(HSQUIRRELVM v) : v_(v) {}

    // The value at idx (absolute) into out_; the caller restores the stack.
    bool write(SQInteger idx) {
        const SQObjectType type = sq_gettype(v_, idx);
        if (!IsContainer(type)) return AppendScalar(v_, idx, type, out_);
        sq_push(v_, idx);
        if (!open(type)) return false;
        while (!frames_.empty()) {
            Frame &frame = frames_.back();
            if (SQ_FAILED(sq_next(v_, -2))) {
                out_.push_back(frame.table ? '}' : ']');
                onPath_.erase(frame.object);
                frames_.pop_back();
                sq_pop(v_, 2);
                continue;
            }
            if (!frame.first) out_.push_back(',');
            frame.first = false;
            if (frame.table) {
                if (sq_gettype(v_, -2) != OT_STRING) return false;
                AppendScalar(v_, -2, OT_STRING, out_);
                out_.push_back(':');
            }
            const SQObjectType inner = sq_gettype(v_, -1);
            if (IsContainer(inner)) {
                sq_remove(v_, -2); // the key; the container stays as the new frame's value
                if (!open(inner)) return false;
            } else {
                if (!AppendScalar(v_, -1, inner, out_)) return false;
                sq_pop(v_, 2);
            }
            if (out_.size() > kMaxJsonText) return false;
        }
        return true;
    }

    const std::string &text() const { return out_; }

  private:
    // The container on the top of the stack starts a frame; a container already on the path
    // from the root is a cycle.
    bool open(SQObjectType type) {
        HSQOBJECT object;
        sq_getstackobj(v_, -1, &object);
        const void *id = reinterpret_cast<const void *>(static_cast<uintptr_t>(object._bits));
        if (frames_.size() >= size_t(kMaxJsonDepth) || !onPath_.insert(id).second) return false;
        out_.push_back(type == OT_TABLE ? '{' : '[');
        sq_pushnull(v_);
        frames_.push_back({id, type == OT_TABLE, true});
        return true;
    }

    HSQUIRRELVM v_;
    std::string out_;
    std::vector<Frame> frames_;
    std::unordered_set<const void *> onPath_;
};

// ---- reading ------------------------------------------------------------------------------

// Member names repeat across the records of a document. Keeping the VM strings of recent short
// names spares most of them the VM's interning (a probe into its large string table).
class KeyCache {
  public:
    explicit KeyCache(HSQUIRRELVM v) : v_(v) {}
    ~KeyCache() {
        for (Entry &entry : entries_)
            if (entry.length) sq_release(v_, &entry.string);
    }
    KeyCache(const KeyCache &) = delete;
    KeyCache &operator=(const KeyCache &) = delete;

    void push(const char *s, size_t length) {
        if (length == 0 || length > kMaxLength) {
            sq_pushstring(v_, s, SQInteger(length));
            return;
        }
        Entry &entry = entries_[Slot(s, length)];
        if (entry.length == length && std::memcmp(entry.text, s, length) == 0) {
            sq_pushobject(v_, entry.string);
            return;
        }
        sq_pushstring(v_, s, SQInteger(length));
        if (entry.length) sq_release(v_, &entry.string);
        sq_getstackobj(v_, -1, &entry.string);
        sq_addref(v_, &entry.string);
        entry.text = sq_objtostring(&entry.string);
        entry.length = length;
    }

  private:
    static constexpr size_t kMaxLength = 32;
    static constexpr size_t kSlots = 256;

    static size_t Slot(const char *s, size_t length) {
        const auto byte = [s](size_t i) { return size_t(static_cast<unsigned char>(s[i])); };
        return (length * 131 + byte(0) * 31 + byte(length - 1) * 7 + byte(length / 2)) &
               (kSlots - 1);
    }

    struct Entry {
        HSQOBJECT string{};
        const char *text = nullptr;
        size_t length = 0; // 0: empty slot
    };

    HSQUIRRELVM v_;
    Entry entries_[kSlots];
};

// Receives RapidJSON's events and keeps the containers being filled on the VM stack: an
// object as [table, key] while its member's value is read, an array as [array].
class Builder {
  public:
    using Ch = char;

    explicit Builder(HSQUIRRELVM v) : v_(v), keys_(v) {}

    bool Null() {
        sq_pushnull(v_);
        return place();
    }
    bool Bool(bool b) {
        sq_pushbool(v_, b ? SQTrue : SQFalse);
        return place();
    }
    bool Int(int i) {
        sq_pushinteger(v_, i);
        return place();
    }
    // Integers past 32 bits become floats.
    bool Uint(unsigned u) {
        if (u <= unsigned(INT32_MAX))
            sq_pushinteger(v_, SQInteger(u));
        else
            sq_pushfloat(v_, SQFloat(u));
        return place();
    }
    bool Int64(int64_t i) {
        sq_pushfloat(v_, SQFloat(i));
        return place();
    }
    bool Uint64(uint64_t u) {
        sq_pushfloat(v_, SQFloat(u));
        return place();
    }
    // A magnitude beyond the largest float is refused rather than read as an infinity, which
    // could not be written back.
    bool Double(double d) {
        if (!(std::fabs(d) <= double(FLT_MAX))) return false;
        sq_pushfloat(v_, SQFloat(d));
        return place();
    }
    bool RawNumber(const Ch *, rapidjson::SizeType, bool) { return false; }
    bool String(const Ch *s, rapidjson::SizeType length, bool) {
        sq_pushstring(v_, s, SQInteger(length));
        return place();
    }
    bool Key(const Ch *s, rapidjson::SizeType length, bool) {
        keys_.push(s, length);
        return true;
    }
    bool StartObject() {
        if (containers_.size() >= size_t(kMaxJsonDepth)) return false;
        // Sibling objects tend to have one shape: size the table like the last one at this
        // depth so that it does not grow member by member.
        const size_t depth = containers_.size();
        sq_newtableex(v_, depth < sizes_.size() ? sizes_[depth] : 0);
        containers_.push_back(true);
        return true;
    }
    bool EndObject(rapidjson::SizeType members) {
        containers_.pop_back();
        const size_t depth = containers_.size();
        if (depth >= sizes_.size()) sizes_.resize(depth + 1);
        sizes_[depth] = SQInteger(std::min<rapidjson::SizeType>(members, kMaxSizeHint));
        return place();
    }
    bool StartArray() {
        if (containers_.size() >= size_t(kMaxJsonDepth)) return false;
        sq_newarray(v_, 0);
        containers_.push_back(false);
        return true;
    }
    bool EndArray(rapidjson::SizeType) {
        containers_.pop_back();
        return place();
    }

  private:
    // The finished value on the top goes into the container below it (the root stays).
    bool place() {
        if (containers_.empty()) return true;
        if (containers_.back()) return SQ_SUCCEEDED(sq_newslot(v_, -3, SQFalse));
        return SQ_SUCCEEDED(sq_arrayappend(v_, -2));
    }

    HSQUIRRELVM v_;
    KeyCache keys_;
    std::vector<bool> containers_; // true: object
    // Member count of the last object ended at each depth; capped so that one huge object
    // does not make every small sibling after it huge.
    static constexpr rapidjson::SizeType kMaxSizeHint = 64;
    std::vector<SQInteger> sizes_;
};

bool IsJsonSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

bool StringifyValue(HSQUIRRELVM v, SQInteger idx) {
    const SQInteger top = sq_gettop(v);
    if (idx < 0) idx = top + idx + 1;
    Writer writer(v);
    const bool ok = writer.write(idx);
    sq_settop(v, top);
    if (!ok) return false;
    sq_pushstring(v, writer.text().data(), SQInteger(writer.text().size()));
    return true;
}

bool ParseJSON(HSQUIRRELVM v, const char *text, SQInteger length) {
    if (!text || length <= 0) return false;
    const SQInteger top = sq_gettop(v);
    rapidjson::MemoryStream stream(text, size_t(length));
    Builder builder(v);
    rapidjson::Reader reader;
    constexpr unsigned kFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseStopWhenDoneFlag;
    bool ok = !reader.Parse<kFlags>(stream, builder).IsError();
    // The reader stops after the value (and at a NUL byte, which JSON never allows outside
    // strings): only whitespace may follow.
    for (size_t at = stream.Tell(); ok && at < size_t(length); ++at)
        ok = IsJsonSpace(text[at]);
    if (!ok || sq_gettop(v) != top + 1) {
        sq_settop(v, top);
        return false;
    }
    return true;
}

} // namespace tovrak
