/*
 * Checks ZStream against zlib itself: what it compresses must inflate with uncompress, and what
 * compress2 makes must come back unchanged through decompress. Most of the data goes through Pipe,
 * which feeds a stream piece by piece, copies the output blob after each call and adds what finish
 * still gives. The first compress or decompress opens a stream, and finish closes it and returns
 * the mode to MODE_NONE, so one object can serve several streams in turn. The other tests cover
 * calls out of order, broken or cut input, and a blob used as both input and output.
 */
#include "core/zstream.h"

#include "core/blob.h"
#include "counted_ref.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

namespace tovrak {
namespace {

using test::Ref;

using Bytes = std::vector<unsigned char>;

Bytes Content(Blob *b) {
    return Bytes(b->getBuffer(), b->getBuffer() + b->getSize());
}

// The size is also the seed, so equal arguments give equal bytes. The compressible form repeats a
// 14-character phrase: index 14 is 't' again, and the terminating zero is never used.
Bytes Sample(size_t size, bool compressible) {
    std::mt19937 random(size);
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = compressible ? "tovrak engine "[i % 14] : (unsigned char)random();
    return bytes;
}

// Feeds data in pieces of the given length, then finishes; all output concatenated.
bool Pipe(ZStream *z, bool compressing, const Bytes &data, size_t piece, Bytes &result) {
    Ref<Blob> out(Blob::Create());
    result.clear();
    // The last piece may be shorter: 100000 bytes in pieces of 777 make 128 full ones and a last
    // one of 544. A piece of 0 would never advance, and empty data opens no stream, so finish then
    // fails.
    for (size_t at = 0; at < data.size(); at += piece) {
        const int n = int(std::min(piece, data.size() - at));
        const bool ok = compressing ? z->compress(out, data.data() + at, n)
                                    : z->decompress(out, data.data() + at, n);
        if (!ok) return false;
        // Copied now because the next call replaces the blob's contents.
        Bytes part = Content(out);
        result.insert(result.end(), part.begin(), part.end());
    }
    if (!z->finish(out)) return false;
    Bytes part = Content(out);
    result.insert(result.end(), part.begin(), part.end());
    return true;
}

Bytes ZlibInflate(const Bytes &compressed, size_t expected) {
    // The spare byte lets output that is one byte too long come back with its real length, so the
    // caller's comparison fails. Anything longer makes uncompress return Z_BUF_ERROR.
    Bytes plain(expected + 1);
    // Holds the capacity going in and the number of bytes written coming out, hence the resize
    // below.
    uLongf length = plain.size();
    EXPECT_EQ(uncompress(plain.data(), &length, compressed.data(), compressed.size()), Z_OK);
    plain.resize(length);
    return plain;
}

Bytes ZlibDeflate(const Bytes &plain) {
    Bytes compressed(compressBound(plain.size()));
    uLongf length = compressed.size();
    EXPECT_EQ(compress2(compressed.data(), &length, plain.data(), plain.size(), 9), Z_OK);
    compressed.resize(length);
    return compressed;
}

TEST(ZStream, BufferSize) {
    Ref<ZStream> z(new ZStream);
    EXPECT_EQ(z->getMode(), ZStream::MODE_NONE);
    EXPECT_EQ(z->getBufferSize(), 1024);
    // A size of 100 returns true yet leaves 1024 in place, while 128 below is taken. The result
    // therefore does not tell whether the size changed.
    EXPECT_TRUE(z->setBufferSize(100));
    EXPECT_EQ(z->getBufferSize(), 1024);
    EXPECT_TRUE(z->setBufferSize(4096));
    EXPECT_EQ(z->getBufferSize(), 4096);
    EXPECT_TRUE(z->setBufferSize(128));
    EXPECT_EQ(z->getBufferSize(), 128);
}

TEST(ZStream, SmallInputComesOutOfFinish) {
    const Bytes data = Sample(10, false);
    Ref<ZStream> z(new ZStream);
    Ref<Blob> out(Blob::Create());
    ASSERT_TRUE(z->compress(out, data.data(), 10));
    EXPECT_LE(out->getSize(), 10);
    Bytes all = Content(out);
    ASSERT_TRUE(z->finish(out));
    Bytes rest = Content(out);
    all.insert(all.end(), rest.begin(), rest.end());
    ASSERT_FALSE(all.empty());
    // The first byte of a zlib header: 8 in the low half means deflate, 7 in the high half a 32
    // KiB window.
    EXPECT_EQ(all[0], 0x78);
    EXPECT_EQ(ZlibInflate(all, 10), data);
    EXPECT_EQ(z->getMode(), ZStream::MODE_NONE);
}

TEST(ZStream, RoundTrips) {
    struct Case {
        size_t size;
        bool compressible;
        size_t piece;
        int bufferSize;
    } cases[] = {
        {1, false, 1, 1024},       {1000, true, 1000, 1024},    {100000, false, 100000, 1024},
        {100000, false, 777, 128}, {300000, true, 4096, 65536}, {65536, false, 1, 128},
    };
    for (const Case &c : cases) {
        const Bytes data = Sample(c.size, c.compressible);
        // One object runs three streams in a row, so each finish must leave it ready for either
        // direction.
        Ref<ZStream> z(new ZStream);
        z->setBufferSize(c.bufferSize);
        Bytes compressed;
        ASSERT_TRUE(Pipe(z, true, data, c.piece, compressed)) << c.size;
        EXPECT_EQ(ZlibInflate(compressed, data.size()), data) << c.size;
        Bytes plain;
        ASSERT_TRUE(Pipe(z, false, compressed, c.piece, plain)) << c.size;
        EXPECT_EQ(plain, data) << c.size;
        // And data from any other zlib deflater.
        ASSERT_TRUE(Pipe(z, false, ZlibDeflate(data), c.piece, plain)) << c.size;
        EXPECT_EQ(plain, data) << c.size;
    }
}

TEST(ZStream, FinishWithoutAStreamFails) {
    Ref<ZStream> z(new ZStream);
    Ref<Blob> out(Blob::Create());
    EXPECT_FALSE(z->finish(out));
    ASSERT_TRUE(z->compress(out, "abc", 3));
    EXPECT_TRUE(z->finish(out));
    EXPECT_FALSE(z->finish(out));
}

TEST(ZStream, GarbageFailsToDecompress) {
    // The first two fail zlib's header check, which wants the first two bytes, read as one
    // big-endian number, to divide by 31: 0xFFFF leaves 1. The third has a valid header, 0x789C =
    // 31 * 996, but its next byte 0xFF announces block type 3, which deflate does not define.
    const std::string inputs[] = {"this is not zlib data at all", std::string(5000, '\xff'),
                                  std::string("\x78\x9c\xff\xff\xff\xff", 6)};
    for (const std::string &input : inputs) {
        Ref<ZStream> z(new ZStream);
        Ref<Blob> out(Blob::Create());
        EXPECT_FALSE(z->decompress(out, input.data(), int(input.size())));
    }
}

TEST(ZStream, TruncatedDataGivesWhatThereIs) {
    const Bytes data = Sample(5000, true);
    Bytes compressed = ZlibDeflate(data);
    compressed.resize(compressed.size() / 2);
    Ref<ZStream> z(new ZStream);
    Bytes plain;
    // finish succeeds although the end of the stream never came, so its result does not reveal cut
    // data.
    ASSERT_TRUE(Pipe(z, false, compressed, compressed.size(), plain));
    EXPECT_LT(plain.size(), data.size());
    EXPECT_TRUE(std::equal(plain.begin(), plain.end(), data.begin()));
}

TEST(ZStream, InputAfterTheEndIsIgnored) {
    const Bytes data = Sample(300, false);
    Bytes compressed = ZlibDeflate(data);
    compressed.insert(compressed.end(), {'t', 'a', 'i', 'l'});
    Ref<ZStream> z(new ZStream);
    Bytes plain;
    ASSERT_TRUE(Pipe(z, false, compressed, compressed.size(), plain));
    EXPECT_EQ(plain, data);
}

TEST(ZStream, OutputReplacesTheOutBlob) {
    const Bytes data = Sample(200000, false);
    Ref<ZStream> z(new ZStream);
    Ref<Blob> out(Blob::Create());
    ASSERT_TRUE(z->compress(out, data.data(), int(data.size())));
    const int first = out->getSize();
    ASSERT_GT(first, 0);
    // One more byte yields less than the first call did; if output were appended, the size could
    // not fall below first.
    ASSERT_TRUE(z->compress(out, data.data(), 1));
    EXPECT_LT(out->getSize(), first);
}

TEST(ZStream, ChangingDirectionStartsAFreshStream) {
    const Bytes data = Sample(1000, true);
    const Bytes compressed = ZlibDeflate(data);
    Ref<ZStream> z(new ZStream);
    Ref<Blob> out(Blob::Create());
    ASSERT_TRUE(z->compress(out, "abcdef", 6));
    EXPECT_EQ(z->getMode(), ZStream::MODE_COMPRESS);
    Bytes plain;
    // The compression begun above was never finished. Decompressing must discard it, or "abcdef"
    // would disturb the result; the second half does the same the other way round.
    ASSERT_TRUE(Pipe(z, false, compressed, 100, plain));
    EXPECT_EQ(plain, data);
    ASSERT_TRUE(z->decompress(out, compressed.data(), 10));
    Bytes again;
    ASSERT_TRUE(Pipe(z, true, data, data.size(), again));
    EXPECT_EQ(ZlibInflate(again, data.size()), data);
}

TEST(ZStream, InputInsideTheOutBlob) {
    const Bytes data = Sample(50000, false);
    Ref<Blob> blob(Blob::Create());
    blob->write(data.data(), int(data.size()));
    Ref<ZStream> z(new ZStream);
    // The input points into the blob that receives the output, so the blob must not be overwritten
    // or reallocated while input is still to be read.
    ASSERT_TRUE(z->compress(blob, blob->getBuffer(), blob->getSize()));
    Bytes compressed = Content(blob);
    Ref<Blob> rest(Blob::Create());
    ASSERT_TRUE(z->finish(rest));
    Bytes tail = Content(rest);
    compressed.insert(compressed.end(), tail.begin(), tail.end());
    EXPECT_EQ(ZlibInflate(compressed, data.size()), data);
}

// A stream dropped before its finish ends its zlib state (the sanitizer build's leak check sees
// any loss); what it gave out until then is what zlib gives for that much input.
TEST(ZStream, DestroyedMidStream) {
    {
        ZStream *z = new ZStream;
        Ref<Blob> out(Blob::Create());
        ASSERT_TRUE(z->compress(out, "abc", 3));
        EXPECT_EQ(z->getMode(), ZStream::MODE_COMPRESS);
        // the header of the default level; the three bytes wait for more input
        EXPECT_EQ(Content(out), (Bytes{0x78, 0x9C}));
        z->drop();
    }
    {
        // "0123456789" as one stored block: header, block header, the bytes, the Adler-32 sum
        const Bytes stream = {0x78, 0x01, 0x01, 0x0A, 0x00, 0xF5, 0xFF, '0',  '1',  '2', '3',
                              '4',  '5',  '6',  '7',  '8',  '9',  0x0A, 0xFF, 0x02, 0x0E};
        ZStream *z = new ZStream;
        Ref<Blob> out(Blob::Create());
        // The zlib header takes 2 bytes, the block header 1, the length and its complement 2 each.
        // That makes 7, so 11 bytes include four of the data.
        ASSERT_TRUE(z->decompress(out, stream.data(), 11)); // cut after four bytes of the block
        EXPECT_EQ(z->getMode(), ZStream::MODE_DECOMPRESS);
        EXPECT_EQ(Content(out), (Bytes{'0', '1', '2', '3'}));
        z->drop();
    }
}

} // namespace
} // namespace tovrak
