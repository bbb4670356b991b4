// A streamed sound's decode-ahead buffer: the stream worker decodes chunks in playing order
// (wrapping to the start when the sound repeats), the mixer consumes them. Each side holds the
// source's lock only to move chunks between lists, never while decoding or for longer than one
// mixed block.
#pragma once

#include "audio/decoder.h"
#include "audio/mixer.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace tovrak::audio {

class StreamedSource {
  public:
    static constexpr int kChunkFrames = 4096;
    static constexpr int kChunks = 12;

    // The decoder is used only by the stream worker from now on.
    explicit StreamedSource(std::unique_ptr<Decoder> decoder);

    int rate() const { return rate_; }
    int length() const { return length_; }
    bool seekable() const { return seekable_; }

    // Any thread.
    void setRepeat(bool repeat);
    void seek(int frame);
    int position();
    // Detaches from the worker; the worker lets go at its next pass.
    void close();
    bool closed();
    // True once the buffer is full or holds the rest of the sound.
    bool waitForBuffer(std::chrono::milliseconds timeout);

    // Mixer thread: adds up to frames frames; false when the sound ended without repeat. An
    // empty buffer (the worker is behind) leaves the rest of the block silent and the position
    // where it was.
    bool mix(float *out, int frames, uint64_t step, StereoGain gain);

    // Stream worker: decodes one chunk when one is wanted; true when it did any work.
    bool service();

  private:
    struct Chunk {
        std::vector<float> samples;
        int frames = 0;
        int start = 0;          // source frame of the first sample
        bool endOfData = false; // the sound ends after this chunk
    };

    // A fixed ring of chunk indices, so the mixer thread never allocates.
    class IndexQueue {
      public:
        bool empty() const { return count_ == 0; }
        int size() const { return count_; }
        int front() const { return items_[head_]; }
        int at(int i) const { return items_[(head_ + i) % kChunks]; }
        void push(int index) { items_[(head_ + count_++) % kChunks] = index; }
        int pop() {
            const int index = items_[head_];
            head_ = (head_ + 1) % kChunks;
            --count_;
            return index;
        }

      private:
        int items_[kChunks] = {};
        int head_ = 0;
        int count_ = 0;
    };

    void restartLocked(int frame);
    bool bufferedLocked() const;

    const int rate_;
    const int length_;
    const bool seekable_;

    std::mutex mutex_;
    std::condition_variable filled_;
    Chunk chunks_[kChunks];
    IndexQueue ready_; // in playing order
    IndexQueue free_;
    uint64_t cursor_ = 0;     // 32.32 frames into the front ready chunk
    int base_ = 0;            // the position while nothing is ready
    uint32_t generation_ = 0; // bumped by every seek; stale chunks are thrown away
    int seekTarget_ = 0;      // -1 when the worker has no seek to make
    bool repeat_ = false;
    bool atEnd_ = false;      // the worker has decoded all there is for this generation
    bool cannotLoop_ = false; // empty, or the decoder could not go back to the start
    bool closed_ = false;

    // The worker's own state.
    std::unique_ptr<Decoder> decoder_;
    int decodeNext_ = 0;
    bool decoderAtEnd_ = false;
};

} // namespace tovrak::audio
