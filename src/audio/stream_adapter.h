// Presents an engine stream to the decoders as a seekable byte source.
#pragma once

#include "core/stream.h"

#include <cstdint>

namespace tovrak::audio {

class StreamAdapter {
  public:
    enum SeekMode { BEGIN = 0, CURRENT = 1, END = 2 };

    explicit StreamAdapter(IStream *stream);
    ~StreamAdapter();
    StreamAdapter(const StreamAdapter &) = delete;
    StreamAdapter &operator=(const StreamAdapter &) = delete;

    int read(void *buffer, int size);
    // Modes other than BEGIN, CURRENT and END are refused without touching the stream.
    bool seek(int position, int mode);
    int tell();
    // The stream's size in bytes, -1 when it cannot seek; the position is kept.
    int length();

  private:
    IStream *stream_;
};

// Plain C callbacks for the decoder libraries; user data is the adapter.
int64_t AdapterLength(void *adapter);
int64_t AdapterSeek(int64_t offset, int whence, void *adapter);
int64_t AdapterRead(void *buffer, int64_t count, void *adapter);
int64_t AdapterTell(void *adapter);

} // namespace tovrak::audio
