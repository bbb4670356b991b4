/*
 * Lets SDL read, write and seek in an engine stream through a table of static callbacks. Those
 * that touch the stream find their adapter through the pointer the constructor stores in the
 * SDL_RWops, so the adapter must outlive SDL's use of it. They all work at the stream's own
 * position, so whatever SDL reads or seeks moves it for the caller too.
 */
#include "graphics/rwops_adapter.h"

#include <climits>
#include <cstdint>

namespace tovrak::io {

SDLRWopsAdapter::SDLRWopsAdapter(IStream *stream) : stream_(stream), ops_{} {
    stream_->grab();
    ops_.size = size;
    ops_.seek = seek;
    ops_.read = read;
    ops_.write = write;
    ops_.close = close;
    ops_.type = SDL_RWOPS_UNKNOWN;
    ops_.hidden.unknown.data1 = this;
}

SDLRWopsAdapter::~SDLRWopsAdapter() {
    stream_->drop();
}

SDLRWopsAdapter *SDLRWopsAdapter::self(SDL_RWops *ops) {
    return static_cast<SDLRWopsAdapter *>(ops->hidden.unknown.data1);
}

// Measured by seeking to the end and back; if the seek back fails the result is -1 and the
// position is not restored.
Sint64 SDLRWopsAdapter::size(SDL_RWops *ops) {
    IStream *s = self(ops)->stream_;
    const int here = s->tell();
    if (here < 0 || !s->seek(0, SEEK_ORIGIN_END)) return -1;
    const int end = s->tell();
    if (!s->seek(here, SEEK_ORIGIN_BEGIN)) return -1;
    return end;
}

Sint64 SDLRWopsAdapter::seek(SDL_RWops *ops, Sint64 offset, int whence) {
    // whence goes to the stream untranslated, so both sets of constants must agree.
    static_assert(RW_SEEK_SET == SEEK_ORIGIN_BEGIN && RW_SEEK_CUR == SEEK_ORIGIN_CURRENT &&
                  RW_SEEK_END == SEEK_ORIGIN_END);
    IStream *s = self(ops)->stream_;
    if (whence != RW_SEEK_SET && whence != RW_SEEK_CUR && whence != RW_SEEK_END)
        return SDL_SetError("Invalid seek mode");
    // The stream takes an int offset; the cast below would change a larger one.
    if (offset < INT_MIN || offset > INT_MAX) return SDL_SetError("Seek offset out of range");
    if (!s->seek(static_cast<int>(offset), whence)) return SDL_SetError("Seek failed");
    return s->tell();
}

size_t SDLRWopsAdapter::read(SDL_RWops *ops, void *ptr, size_t size, size_t maxnum) {
    if (size == 0 || maxnum == 0) return 0;
    // Keeps size * maxnum from wrapping; asking for fewer items is a valid short read.
    if (maxnum > SIZE_MAX / size) maxnum = SIZE_MAX / size;
    IStream *s = self(ops)->stream_;
    auto *out = static_cast<unsigned char *>(ptr);
    size_t total = size * maxnum, done = 0;
    while (done < total) {
        const size_t chunk = total - done > size_t(INT_MAX) ? size_t(INT_MAX) : total - done;
        const int got = s->read(out + done, static_cast<int>(chunk));
        if (got <= 0) break;
        done += size_t(got);
        if (size_t(got) < chunk) break;
    }
    // Counts whole items only: 10 bytes read with size 4 return 2, though the stream has moved 10.
    return done / size;
}

size_t SDLRWopsAdapter::write(SDL_RWops *ops, const void *ptr, size_t size, size_t num) {
    SDLRWopsAdapter *a = self(ops);
    if (size == 0 || num == 0) return 0;
    if (num > SIZE_MAX / size) {
        a->writeFailed_ = true;
        return 0;
    }
    const auto *in = static_cast<const unsigned char *>(ptr);
    const size_t total = size * num;
    size_t done = 0;
    while (done < total) {
        const size_t chunk = total - done > size_t(INT_MAX) ? size_t(INT_MAX) : total - done;
        const int put = a->stream_->write(in + done, static_cast<int>(chunk));
        if (put <= 0) break;
        done += size_t(put);
        if (size_t(put) < chunk) break;
    }
    // The flag stays set for the adapter's life, so a later good write cannot hide this one.
    if (done < total) a->writeFailed_ = true;
    return done / size;
}

// The stream belongs to the caller; the library only ever borrows it.
int SDLRWopsAdapter::close(SDL_RWops *) {
    return 0;
}

} // namespace tovrak::io
