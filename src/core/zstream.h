// ZStream: zlib-format compression or decompression of data fed in pieces.
#pragma once

#include "core/refcounted.h"

#include <zlib.h>

namespace tovrak {

class Blob;

class ZStream : public RefImpl<IRefCounted> {
  public:
    enum Mode { MODE_NONE = -1, MODE_COMPRESS = 0, MODE_DECOMPRESS = 1 };

    static constexpr int kDefaultBufferSize = 1024;
    static constexpr int kMinBufferSize = 128;

    ZStream();
    ZStream(const ZStream &) = delete;
    ZStream &operator=(const ZStream &) = delete;

    int getMode() const { return mode_; }
    int getBufferSize() const;
    // Sizes below the minimum are ignored (true); false only when the buffer cannot grow.
    bool setBufferSize(int size);

    // Each replaces the content of out with the output the call produced. Starting the
    // other direction discards what the earlier stream had not produced yet.
    bool compress(Blob *out, const void *input, int length);
    bool decompress(Blob *out, const void *input, int length);
    // Flushes the rest of the output into out and ends the stream; fails without one.
    bool finish(Blob *out);

  protected:
    ~ZStream() override;

  private:
    bool start(int mode);
    void end();
    bool process(Blob *out, const void *input, int length);
    bool run(Blob *out, int flush);

    static constexpr int kMinRoom = 64 * 1024;

    int mode_ = MODE_NONE;
    z_stream stream_{};
    Blob *buffer_ = nullptr;
};

} // namespace tovrak
