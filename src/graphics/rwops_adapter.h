// Lends an engine stream to SDL as an SDL_RWops for one image-library call.
#pragma once

#include "core/stream.h"

#include <SDL_rwops.h>

namespace tovrak::io {

class SDLRWopsAdapter {
  public:
    // Holds a reference to the stream until destroyed; never closes it.
    explicit SDLRWopsAdapter(IStream *stream);
    ~SDLRWopsAdapter();
    SDLRWopsAdapter(const SDLRWopsAdapter &) = delete;
    SDLRWopsAdapter &operator=(const SDLRWopsAdapter &) = delete;

    SDL_RWops *rwops() { return &ops_; }
    // True once any write came up short: the image library does not always notice.
    bool writeFailed() const { return writeFailed_; }

  private:
    static SDLRWopsAdapter *self(SDL_RWops *ops);
    static Sint64 SDLCALL size(SDL_RWops *ops);
    static Sint64 SDLCALL seek(SDL_RWops *ops, Sint64 offset, int whence);
    static size_t SDLCALL read(SDL_RWops *ops, void *ptr, size_t size, size_t maxnum);
    static size_t SDLCALL write(SDL_RWops *ops, const void *ptr, size_t size, size_t num);
    static int SDLCALL close(SDL_RWops *ops);

    IStream *stream_;
    SDL_RWops ops_;
    bool writeFailed_ = false;
};

} // namespace tovrak::io
