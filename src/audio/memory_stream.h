// A read-only stream over bytes of its own, so a decoder on another thread never shares an
// engine stream with the script.
#pragma once

#include "core/stream.h"

#include <vector>

namespace tovrak::audio {

class MemoryStream : public RefImpl<IStream> {
  public:
    explicit MemoryStream(std::vector<unsigned char> bytes) : bytes_(std::move(bytes)) {}

    // The whole content of the stream (from its start when it can seek), leaving the stream's
    // position as it was; null when the bytes do not fit in memory.
    static MemoryStream *CopyOf(IStream *stream);

    bool isOpen() override { return true; }
    bool isReadable() override { return true; }
    bool isWriteable() override { return false; }
    bool close() override { return false; }
    int tell() override { return position_; }
    bool seek(int offset, int origin) override;
    int read(void *buffer, int size) override;
    int write(const void *, int) override { return -1; }
    bool flush() override { return false; }
    bool eof() override { return eof_; }

  private:
    std::vector<unsigned char> bytes_;
    int position_ = 0;
    bool eof_ = false;
};

} // namespace tovrak::audio
