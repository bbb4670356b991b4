// Font files come through the engine's streams: read whole, then opened from memory.
#include "core/stream.h"
#include "graphics/font.h"

namespace tovrak {

Font *LoadTrueTypeFont(IStream *stream, int size) {
    if (size < Font::kMinSize || size > Font::kMaxSize) return nullptr;
    std::vector<uint8_t> bytes;
    constexpr int kChunk = 1 << 16;
    while (true) {
        const size_t have = bytes.size();
        if (have > kMaxFontFileBytes) return nullptr;
        bytes.resize(have + kChunk);
        const int got = stream->read(bytes.data() + have, kChunk);
        if (got < 0) return nullptr;
        bytes.resize(have + size_t(got));
        if (got == 0) break;
    }
    if (bytes.size() > kMaxFontFileBytes) return nullptr;
    return Font::createTrueType(std::move(bytes), size);
}

} // namespace tovrak
