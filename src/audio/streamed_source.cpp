/*
 * Plays a sound from a fixed set of chunks passed between two index queues. service() takes a free
 * chunk, decodes into it unlocked and queues it as ready; mix() resamples from the front ready
 * chunk and hands it back. Seeks and endings go through restartLocked(), which empties the ready
 * queue and bumps the generation, so that a chunk decoded meanwhile is dropped. The mutex guards
 * the state both sides share.
 */
#include "audio/streamed_source.h"
#include "audio/stream_worker.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace tovrak::audio {

namespace {

// Frame counts near the int range (a module claiming 2^31 - 1 frames) must not wrap negative.
int SaturatedEnd(int start, int frames) {
    return int(std::min<int64_t>(int64_t(start) + frames, INT_MAX));
}

} // namespace

// rate_, length_ and seekable_ are declared before decoder_, so they are read before the pointer
// is moved away.
StreamedSource::StreamedSource(std::unique_ptr<Decoder> decoder)
    : rate_(decoder->rate()), length_(decoder->length()), seekable_(decoder->seekable()),
      decoder_(std::move(decoder)) {
    for (int i = 0; i < kChunks; ++i) {
        chunks_[i].samples.resize(static_cast<size_t>(kChunkFrames) * 2);
        free_.push(i);
    }
}

void StreamedSource::setRepeat(bool repeat) {
    std::lock_guard<std::mutex> lock(mutex_);
    repeat_ = repeat;
    // The worker stopped at the end; now it should go on from the start.
    if (repeat && atEnd_ && !cannotLoop_) {
        // decoderAtEnd_ is still set, so the next service() wraps to the start; chunks already
        // queued keep playing.
        atEnd_ = false;
        WakeStreamWorker();
    }
}

void StreamedSource::seek(int frame) {
    std::lock_guard<std::mutex> lock(mutex_);
    restartLocked(std::clamp(frame, 0, length_));
}

int StreamedSource::position() {
    std::lock_guard<std::mutex> lock(mutex_);
    int64_t at = base_;
    if (!ready_.empty()) {
        const Chunk &c = chunks_[ready_.front()];
        // A front chunk starting at 8192 with the cursor at 100.5 gives 8292. The cursor may
        // already lie past the chunk's end, hence the min.
        at = int64_t(c.start) + int64_t(std::min<uint64_t>(cursor_ >> 32, c.frames));
    }
    // A damaged file may decode past the length it declares; the position stays inside it.
    return int(std::clamp<int64_t>(at, 0, length_ > 0 ? length_ : INT_MAX));
}

void StreamedSource::close() {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
    filled_.notify_all();
}

bool StreamedSource::closed() {
    std::lock_guard<std::mutex> lock(mutex_);
    return closed_;
}

bool StreamedSource::waitForBuffer(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    return filled_.wait_for(lock, timeout, [this] { return closed_ || bufferedLocked(); });
}

bool StreamedSource::bufferedLocked() const {
    return seekTarget_ < 0 && (free_.empty() || atEnd_);
}

void StreamedSource::restartLocked(int frame) {
    // A chunk being decoded right now is in neither queue; the new generation makes service()
    // return it to free_ itself.
    ++generation_;
    while (!ready_.empty())
        free_.push(ready_.pop());
    cursor_ = 0;
    base_ = frame;
    seekTarget_ = frame;
    atEnd_ = false;
    WakeStreamWorker();
}

bool StreamedSource::mix(float *out, int frames, uint64_t step, StereoGain gain) {
    std::lock_guard<std::mutex> lock(mutex_);
    int k = 0;
    while (k < frames) {
        if (ready_.empty()) {
            if (!atEnd_) return true;
            const bool again = repeat_ && !cannotLoop_;
            // Nothing is queued and nothing is coming, so the source is made ready to play from
            // the start again.
            restartLocked(0);
            return again;
        }
        const Chunk &c = chunks_[ready_.front()];
        const uint64_t end = static_cast<uint64_t>(c.frames) << 32;
        if (cursor_ >= end) {
            // The fraction left over carries into the next chunk, also across a loop.
            cursor_ -= end;
            base_ = SaturatedEnd(c.start, c.frames);
            const bool endOfData = c.endOfData;
            free_.push(ready_.pop());
            WakeStreamWorker();
            if (endOfData && !repeat_) {
                // If repeat was turned off late, chunks of the next round may be queued already;
                // the restart throws them away.
                restartLocked(0);
                return false;
            }
            continue;
        }
        const float *src = c.samples.data();
        const float *next = nullptr; // the frame after this chunk, for interpolation
        // When the data ends exactly on a chunk boundary, the last chunk has no frames; the final
        // frame is then held instead.
        if (ready_.size() > 1 && chunks_[ready_.at(1)].frames > 0)
            next = chunks_[ready_.at(1)].samples.data();
        // step is 32.32 too. At 1.5 source frames per output frame, a cursor at 4095.5 blends
        // frame 4095 equally with the next chunk's first, then moves to 4097 and enters that chunk
        // at 1.
        for (; k < frames && cursor_ < end; ++k, cursor_ += step) {
            const int i = static_cast<int>(cursor_ >> 32);
            const float *a = src + static_cast<size_t>(i) * 2;
            const float *b = i + 1 < c.frames ? a + 2 : next ? next : a;
            const float t =
                static_cast<float>(static_cast<uint32_t>(cursor_)) * (1.0f / 4294967296.0f);
            out[k * 2] += (a[0] + (b[0] - a[0]) * t) * gain.left;
            out[k * 2 + 1] += (a[1] + (b[1] - a[1]) * t) * gain.right;
        }
    }
    return true;
}

bool StreamedSource::service() {
    int target;
    int index;
    uint32_t generation;
    bool wrap = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (closed_ || free_.empty()) return false;
        target = seekTarget_;
        if (target < 0) {
            if (atEnd_) return false;
            if (decoderAtEnd_) {
                if (!repeat_) {
                    atEnd_ = true;
                    filled_.notify_all();
                    return false;
                }
                wrap = true;
            }
        }
        seekTarget_ = -1;
        generation = generation_;
        // In neither queue, the chunk is out of the mixer's reach, so it can be filled without the
        // lock.
        index = free_.pop();
    }

    bool ok = true;
    bool rewindFailed = false;
    if (target >= 0 || wrap) {
        const int to = target >= 0 ? target : 0;
        ok = decoder_->seek(to);
        decodeNext_ = to;
        rewindFailed = !ok && to == 0;
    }
    Chunk &c = chunks_[index];
    // A failed seek becomes an empty chunk marked as the end of the data.
    const int got = ok ? decoder_->read(c.samples.data(), kChunkFrames) : 0;
    c.frames = got;
    c.start = decodeNext_;
    c.endOfData = got < kChunkFrames;
    decodeNext_ = SaturatedEnd(decodeNext_, got);
    decoderAtEnd_ = c.endOfData;

    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_ || generation != generation_) {
        free_.push(index);
        return true;
    }
    ready_.push(index);
    // Without this, a repeating sound with no frames would keep the worker wrapping and queueing
    // empty chunks.
    if (rewindFailed || (ok && c.start == 0 && got == 0)) cannotLoop_ = true;
    if (c.endOfData && (!repeat_ || cannotLoop_)) atEnd_ = true;
    filled_.notify_all();
    return true;
}

} // namespace tovrak::audio
