// Decoders turn a byte stream into stereo float frames at the sound's own rate.
#pragma once

#include "audio/pcm.h"
#include "core/stream.h"

#include <memory>

namespace tovrak::audio {

class Decoder {
  public:
    virtual ~Decoder() = default;

    int rate() const { return rate_; }
    // In frames; for some formats (MP3) only an estimate until decoded.
    int length() const { return length_; }
    bool seekable() const { return seekable_; }

    // Up to frames stereo frames into out (2 floats each); fewer only at the end.
    virtual int read(float *out, int frames) = 0;
    virtual bool seek(int frame) = 0;

  protected:
    int rate_ = 44100;
    int length_ = 0;
    bool seekable_ = false;
};

// Null when the stream holds nothing a decoder recognises. The decoder keeps its own reference
// on the stream. Tracker modules are rendered at moduleRate.
std::unique_ptr<Decoder> OpenDecoder(IStream *stream, int moduleRate);

std::unique_ptr<Decoder> OpenSndfileDecoder(IStream *stream);
// Ogg Vorbis (any Ogg data but Opus and FLAC) is decoded by libvorbisfile, never by
// libsndfile, which leaks on damaged files.
bool IsOggVorbis(IStream *stream);
std::unique_ptr<Decoder> OpenVorbisDecoder(IStream *stream);
std::unique_ptr<Decoder> OpenModuleDecoder(IStream *stream, int rate);

// Decodes from the decoder's current position to the end; null when the sound is too long to
// hold whole or memory runs out.
std::shared_ptr<PcmData> DecodeAll(Decoder &decoder);

} // namespace tovrak::audio
