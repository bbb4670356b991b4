// Script values to compact JSON text. Containers are walked with an explicit frame stack over
// the VM's own tables and arrays (no script runs meanwhile, so nothing changes under the walk),
// and the text grows in one buffer.
#include "script/json.h"
#include "script/json_number.h"
#include "script/json_scan.h"

#include "state.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <unordered_set>
#include <vector>

namespace tovrak {

namespace {

using sq::Table;
using sq::Value;

// A script string cannot be longer; a shared sub-value written many times can reach it.
constexpr size_t kMaxJsonText = size_t(1) << 30;

// Growing text; room() makes space for n more bytes and returns where they go.
class Text {
  public:
    char *room(size_t n) {
        if (size_t(cap_ - end_) < n) grow(n);
        return end_;
    }
    void done(char *end) { end_ = end; }
    void put(char c) { *room(1) = c, ++end_; }
    void put(const char *s, size_t n) {
        std::memcpy(room(n), s, n);
        end_ += n;
    }
    const char *data() const { return start_.get(); }
    size_t size() const { return size_t(end_ - start_.get()); }

  private:
    void grow(size_t n) {
        const size_t used = size();
        size_t capacity = used + n + (used + n) / 2 + 4096;
        std::unique_ptr<char[]> bigger(new char[capacity]);
        if (used) std::memcpy(bigger.get(), start_.get(), used);
        start_ = std::move(bigger);
        end_ = start_.get() + used;
        cap_ = start_.get() + capacity;
    }

    std::unique_ptr<char[]> start_;
    char *end_ = nullptr;
    char *cap_ = nullptr;
};

// The letter of a short escape, or 'u' for \u00XX, for every byte that needs one.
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

void WriteString(Text &out, const sq::String *str) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const char *s = str->data;
    const char *const end = s + str->len;
    out.put('"');
    for (;;) {
        const char *stop = JsonPlainRunEnd(s, end);
        out.put(s, size_t(stop - s));
        if (stop == end) break;
        const unsigned char c = static_cast<unsigned char>(*stop);
        const char code = kEscapes.code[c];
        if (code == 'u') {
            const char escape[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
            out.put(escape, sizeof escape);
        } else {
            const char escape[] = {'\\', code};
            out.put(escape, sizeof escape);
        }
        s = stop + 1;
    }
    out.put('"');
}

// A value that is not a container; false for the types JSON cannot hold and for the floats
// it has no spelling for.
bool WriteScalar(Text &out, const Value &value) {
    switch (value.tag()) {
    case sq::TAG_NULL: out.put("null", 4); return true;
    case sq::TAG_BOOL:
        if (value._bits & 1)
            out.put("true", 4);
        else
            out.put("false", 5);
        return true;
    case sq::TAG_INTEGER: {
        char *at = out.room(16);
        out.done(std::to_chars(at, at + 16, value.i()).ptr);
        return true;
    }
    case sq::TAG_FLOAT: {
        if (!std::isfinite(value.f())) return false;
        out.done(WriteJsonFloat(out.room(32), value.f()));
        return true;
    }
    case sq::TAG_STRING: WriteString(out, value.str()); return true;
    default: return false;
    }
}

bool IsContainer(const Value &value) {
    return value.tag() == sq::TAG_TABLE || value.tag() == sq::TAG_ARRAY;
}

// One open container and how far its walk has come.
struct Frame {
    const void *object;
    const Value *item; // arrays
    const Value *itemEnd;
    const Table::Node *node; // tables
    const Table::Node *nodeEnd;
    bool table;
    bool first;
};

class Writer {
  public:
    bool write(const Value &root) {
        if (!IsContainer(root)) return WriteScalar(out_, root);
        if (!open(root)) return false;
        while (!frames_.empty()) {
            Frame &frame = frames_.back();
            const Value *item;
            if (frame.table) {
                while (frame.node != frame.nodeEnd && frame.node->key.isNull())
                    ++frame.node;
                if (frame.node == frame.nodeEnd) {
                    close('}');
                    continue;
                }
                const Table::Node &node = *frame.node++;
                if (!node.key.isString()) return false;
                if (!frame.first) out_.put(',');
                WriteString(out_, node.key.str());
                out_.put(':');
                item = &node.val;
            } else {
                if (frame.item == frame.itemEnd) {
                    close(']');
                    continue;
                }
                if (!frame.first) out_.put(',');
                item = frame.item++;
            }
            frame.first = false;
            if (IsContainer(*item)) {
                if (!open(*item)) return false;
            } else if (!WriteScalar(out_, *item)) {
                return false;
            }
            if (out_.size() > kMaxJsonText) return false;
        }
        return true;
    }

    const Text &text() const { return out_; }

  private:
    // A container already on the path from the root is a cycle. The first levels are searched
    // in place; deeper ones, only on deep input, go into a set.
    static constexpr size_t kScanned = 32;

    bool onPath(const void *object) const {
        const size_t scanned = std::min(frames_.size(), kScanned);
        for (size_t k = 0; k < scanned; ++k)
            if (frames_[k].object == object) return true;
        return frames_.size() > kScanned && deep_.count(object);
    }

    bool open(const Value &container) {
        const void *object = container.gc();
        if (frames_.size() >= size_t(kMaxJsonDepth) || onPath(object)) return false;
        if (frames_.size() >= kScanned) deep_.insert(object);
        Frame frame{object, nullptr, nullptr, nullptr, nullptr, false, true};
        if (container.tag() == sq::TAG_TABLE) {
            const Table *table = container.table();
            frame.table = true;
            frame.node = table->nodes;
            frame.nodeEnd = table->nodes + table->size;
            out_.put('{');
        } else {
            const sq::ValueVector &items = container.array()->items;
            frame.item = items.data();
            frame.itemEnd = items.data() + items.size();
            out_.put('[');
        }
        frames_.push_back(frame);
        return true;
    }

    void close(char bracket) {
        out_.put(bracket);
        if (frames_.size() > kScanned) deep_.erase(frames_.back().object);
        frames_.pop_back();
    }

    Text out_;
    std::vector<Frame> frames_;
    std::unordered_set<const void *> deep_;
};

} // namespace

bool StringifyValue(HSQUIRRELVM v, SQInteger idx) {
    const Value root = v->at(idx);
    Writer writer;
    if (!writer.write(root)) return false;
    v->push(Value(v->ss->intern(writer.text().data(), uint32_t(writer.text().size()))));
    return true;
}

} // namespace tovrak
