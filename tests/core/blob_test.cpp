/*
 * Pins down how a Blob behaves as a growable stream in memory. Four pieces of state are checked
 * against each other: size, capacity, position and the end-of-file flag. Writes move the position
 * and may raise the size and capacity, seeks move the position and clear the flag, and reads that
 * run short set it, while resizing and clearing leave both position and flag alone. Each test
 * makes its own blobs, so the tests do not depend on their order.
 */
#include "core/blob.h"
#include "counted_ref.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace tovrak {
namespace {

using test::Ref;

// Copies the content up to the size, not the capacity.
std::vector<unsigned char> Bytes(Blob *blob) {
    return std::vector<unsigned char>(blob->getBuffer(), blob->getBuffer() + blob->getSize());
}

TEST(Blob, FreshBlobHasNoStorage) {
    Ref<Blob> b(Blob::Create());
    EXPECT_EQ(b->getBuffer(), nullptr);
    EXPECT_EQ(b->getCapacity(), 0);
    EXPECT_EQ(b->getSize(), 0);
    EXPECT_EQ(b->tell(), 0);
    EXPECT_FALSE(b->eof());
    // The count is still 1 inside the Ref, so Ref takes over the reference that Create returns and
    // does not add its own.
    EXPECT_EQ(b->refCount(), 1);
    EXPECT_TRUE(b->isOpen());
    EXPECT_TRUE(b->isReadable());
    EXPECT_TRUE(b->isWriteable());
    EXPECT_TRUE(b->flush());
}

TEST(Blob, ReserveRoundsUpToPowersOfTwo) {
    struct Case {
        int request, capacity;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 4}, {5, 8}, {100, 128}, {4096, 4096}, {4097, 8192}};
    // A request of 5 gives a capacity of 8, while an exact power such as 4096 stays as it is. A
    // request of 0 allocates nothing, so the buffer remains null.
    for (const Case &c : cases) {
        Ref<Blob> b(Blob::Create());
        EXPECT_TRUE(b->reserve(c.request));
        EXPECT_EQ(b->getCapacity(), c.capacity) << c.request;
        EXPECT_EQ(b->getSize(), 0);
        EXPECT_EQ(b->getBuffer() == nullptr, c.capacity == 0);
    }
}

TEST(Blob, ReserveNeverShrinksAndKeepsContent) {
    Ref<Blob> b(Blob::Create());
    b->write("abc", 3);
    ASSERT_TRUE(b->reserve(1000));
    EXPECT_EQ(b->getCapacity(), 1024);
    // A request below the current capacity succeeds and changes nothing.
    EXPECT_TRUE(b->reserve(10));
    EXPECT_EQ(b->getCapacity(), 1024);
    EXPECT_EQ(b->getSize(), 3);
    EXPECT_EQ(b->tell(), 3);
    EXPECT_EQ(std::memcmp(b->getBuffer(), "abc", 3), 0);
}

TEST(Blob, CreateSetsSizeAndCapacity) {
    Ref<Blob> b(Blob::Create(5));
    EXPECT_EQ(b->getSize(), 5);
    EXPECT_EQ(b->getCapacity(), 8);
    // A negative size counts as 0 here, whereas resize(-1) is refused in a later test.
    Ref<Blob> negative(Blob::Create(-3));
    EXPECT_EQ(negative->getSize(), 0);
}

TEST(Blob, PositionBeyondShrunkSize) {
    Ref<Blob> b(Blob::Create(5));
    ASSERT_TRUE(b->resize(10));
    ASSERT_TRUE(b->seek(10, SEEK_ORIGIN_BEGIN));
    // Shrinking does not pull the position back, so it now lies 5 bytes past the end. Reads there
    // give nothing.
    ASSERT_TRUE(b->resize(5));
    EXPECT_EQ(b->tell(), 10);
    char c;
    EXPECT_EQ(b->read(&c, 1), 0);
    EXPECT_TRUE(b->eof());
    // The byte goes to index 10 and the size jumps from 5 to 11. The capacity is still the 16 that
    // resize(10) brought, so no growth is needed.
    EXPECT_EQ(b->write("x", 1), 1);
    EXPECT_EQ(b->getSize(), 11);
    EXPECT_EQ(b->getCapacity(), 16);
    EXPECT_EQ(b->getBuffer()[10], 'x');
}

TEST(Blob, EofSetOnlyByReadingPastTheEnd) {
    Ref<Blob> b(Blob::Create());
    b->write("abcd", 4);
    ASSERT_TRUE(b->seek(0, SEEK_ORIGIN_BEGIN));
    char buf[8];
    EXPECT_EQ(b->read(buf, 4), 4);
    // Reading exactly up to the end does not set the flag. It takes a read that asks for more than
    // is left.
    EXPECT_FALSE(b->eof());
    EXPECT_EQ(b->read(buf, 1), 0);
    EXPECT_TRUE(b->eof());
    b->write("e", 1);
    EXPECT_TRUE(b->eof()) << "a write leaves the flag";
    EXPECT_TRUE(b->seek(0, SEEK_ORIGIN_BEGIN));
    EXPECT_FALSE(b->eof());
    EXPECT_EQ(b->read(buf, 1), 1);
    // The earlier seek cleared the flag, so it is set again here to give the failing seek
    // something to clear.
    b->seek(0, SEEK_ORIGIN_END);
    b->read(buf, 1);
    ASSERT_TRUE(b->eof());
    EXPECT_FALSE(b->seek(5, SEEK_ORIGIN_BEGIN + 7));
    EXPECT_FALSE(b->eof()) << "a failed seek clears it too";
}

TEST(Blob, ShortReadSetsEofAndReadWhileEofGivesNothing) {
    Ref<Blob> b(Blob::Create());
    b->write("abc", 3);
    b->seek(1, SEEK_ORIGIN_BEGIN);
    char buf[8] = {};
    // Two bytes are left from position 1, so a request for 8 returns 2 and sets the flag at once.
    EXPECT_EQ(b->read(buf, 8), 2);
    EXPECT_EQ(std::string(buf, 2), "bc");
    EXPECT_TRUE(b->eof());
    b->seek(0, SEEK_ORIGIN_BEGIN);
    b->read(buf, 8);
    EXPECT_EQ(b->tell(), 3);
    b->seek(0, SEEK_ORIGIN_BEGIN); // clears
    // Asking for no bytes can never run short, so the flag stays clear.
    EXPECT_EQ(b->read(buf, 0), 0);
    EXPECT_FALSE(b->eof());
}

TEST(Blob, SeekTable) {
    // Each row starts at position 2 in a blob of 6 bytes, so an expected position of 2 beside a
    // false means that the failed seek moved nothing. Targets from 0 to 6 are valid, the end
    // included: from 2, an offset of 3 gives 5, while 5 would give 7 and is refused.
    struct Case {
        int offset, origin;
        bool ok;
        int position;
    } cases[] = {
        {0, SEEK_ORIGIN_END, true, 6},
        {1, SEEK_ORIGIN_END, false, 2},
        {-6, SEEK_ORIGIN_END, true, 0},
        {-7, SEEK_ORIGIN_END, false, 2},
        {-1, SEEK_ORIGIN_BEGIN, false, 2},
        {6, SEEK_ORIGIN_BEGIN, true, 6},
        {7, SEEK_ORIGIN_BEGIN, false, 2},
        {0, SEEK_ORIGIN_BEGIN, true, 0},
        {3, SEEK_ORIGIN_CURRENT, true, 5},
        {-2, SEEK_ORIGIN_CURRENT, true, 0},
        {-3, SEEK_ORIGIN_CURRENT, false, 2},
        {5, SEEK_ORIGIN_CURRENT, false, 2},
        {0, 3, false, 2},
        {0, -1, false, 2},
    };
    for (const Case &c : cases) {
        Ref<Blob> b(Blob::Create(6));
        ASSERT_TRUE(b->seek(2, SEEK_ORIGIN_BEGIN));
        EXPECT_EQ(b->seek(c.offset, c.origin), c.ok) << c.offset << " " << c.origin;
        EXPECT_EQ(b->tell(), c.position) << c.offset << " " << c.origin;
    }
}

TEST(Blob, SeekCannotOverflowThePosition) {
    Ref<Blob> b(Blob::Create(6));
    b->seek(6, SEEK_ORIGIN_BEGIN);
    // 6 + 0x7fffffff does not fit in an int. The seek has to be refused, not wrap round to a
    // negative position.
    EXPECT_FALSE(b->seek(0x7fffffff, SEEK_ORIGIN_CURRENT));
    // The smallest int, written as a subtraction because its positive counterpart does not fit in
    // an int.
    EXPECT_FALSE(b->seek(-0x7fffffff - 1, SEEK_ORIGIN_END));
    EXPECT_EQ(b->tell(), 6);
}

TEST(Blob, WriteGrowsAndOverwrites) {
    Ref<Blob> b(Blob::Create());
    EXPECT_EQ(b->write("hello", 5), 5);
    EXPECT_EQ(b->getSize(), 5);
    EXPECT_EQ(b->getCapacity(), 8);
    b->seek(1, SEEK_ORIGIN_BEGIN);
    // Overwrites bytes 1 and 2 within the content, so the position moves to 3 and the size stays
    // 5.
    EXPECT_EQ(b->write("EL", 2), 2);
    EXPECT_EQ(b->getSize(), 5);
    EXPECT_EQ(b->tell(), 3);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(b->getBuffer()), 5), "hELlo");
    EXPECT_EQ(b->write("x", 0), 0);
    EXPECT_EQ(b->write("x", -1), -1);
    char c;
    EXPECT_EQ(b->read(&c, -1), -1);
}

TEST(Blob, WriteFromItsOwnStorageSurvivesGrowth) {
    Ref<Blob> b(Blob::Create());
    b->write("abcd", 4);
    // The storage is exactly full, which forces the next write to grow. Its source lies in the old
    // storage, so those bytes must still be readable when they are copied.
    EXPECT_EQ(b->getCapacity(), 4);
    EXPECT_EQ(b->write(b->getBuffer(), 4), 4); // grows, moving the source
    EXPECT_EQ(std::string(reinterpret_cast<char *>(b->getBuffer()), 8), "abcdabcd");
}

TEST(Blob, RefusedGrowthLeavesTheBlobAsItWas) {
    Ref<Blob> b(Blob::Create());
    b->write("abc", 3);
    EXPECT_FALSE(b->reserve(Blob::kMaxCapacity + 1));
    EXPECT_FALSE(b->resize(Blob::kMaxCapacity + 1));
    EXPECT_FALSE(b->resize(-1));
    b->seek(3, SEEK_ORIGIN_BEGIN);
    EXPECT_EQ(b->getSize(), 3);
    EXPECT_EQ(b->getCapacity(), 4);
    EXPECT_EQ(Blob::Create(Blob::kMaxCapacity + 1), nullptr);
    // The length alone is within the limit, but with the 3 bytes already there the sum is not. The
    // refusal has to come before any copying, as the source text is far shorter than the length
    // given.
    EXPECT_EQ(Blob::Concat(b.p, "x", Blob::kMaxCapacity), nullptr);
}

TEST(Blob, WritePastTheLargestCapacityIsRefused) {
    Ref<Blob> b(Blob::Create(4));
    // Position near the limit without allocating: resize up, seek, shrink.
    ASSERT_TRUE(b->reserve(1));
    EXPECT_EQ(b->getCapacity(), 4);
    b->seek(4, SEEK_ORIGIN_BEGIN);
    // 4 + 0x7fffffff overflows an int, so the limit must be checked without relying on that sum.
    // Size and position stay as they were.
    EXPECT_EQ(b->write("x", 0x7fffffff), -1);
    EXPECT_EQ(b->getSize(), 4);
    EXPECT_EQ(b->tell(), 4);
}

TEST(Blob, ResizeAndClear) {
    Ref<Blob> b(Blob::Create());
    ASSERT_TRUE(b->resize(10));
    EXPECT_EQ(b->getSize(), 10);
    EXPECT_EQ(b->getCapacity(), 16);
    ASSERT_TRUE(b->resize(0));
    EXPECT_EQ(b->getCapacity(), 16) << "shrinking keeps the storage";
    EXPECT_NE(b->getBuffer(), nullptr);
    b->seek(0, SEEK_ORIGIN_BEGIN);
    b->resize(4);
    b->seek(3, SEEK_ORIGIN_BEGIN);
    char c;
    // Only one byte is left at position 3, so just that one goes into c. The position becomes 4
    // and the short read sets the flag.
    b->read(&c, 5);
    ASSERT_TRUE(b->eof());
    b->clear();
    EXPECT_EQ(b->getBuffer(), nullptr);
    EXPECT_EQ(b->getCapacity(), 0);
    EXPECT_EQ(b->getSize(), 0);
    EXPECT_EQ(b->tell(), 4) << "position unchanged";
    EXPECT_TRUE(b->eof()) << "eof flag unchanged";
}

TEST(Blob, Swaps) {
    const std::vector<unsigned char> eight = {1, 2, 3, 4, 5, 6, 7, 8};
    // When the size is no multiple of the unit, nothing is swapped at all: 6 bytes in units of 4
    // keep even their first four in order.
    struct Case {
        int unit, size;
        std::vector<unsigned char> expected;
    } cases[] = {
        {2, 8, {2, 1, 4, 3, 6, 5, 8, 7}},
        {4, 8, {4, 3, 2, 1, 8, 7, 6, 5}},
        {8, 8, {8, 7, 6, 5, 4, 3, 2, 1}},
        {4, 6, {1, 2, 3, 4, 5, 6}},
        {2, 3, {1, 2, 3}},
        {8, 4, {1, 2, 3, 4}},
    };
    for (const Case &c : cases) {
        Ref<Blob> b(Blob::Create());
        b->write(eight.data(), c.size);
        if (c.unit == 2) b->swap2();
        if (c.unit == 4) b->swap4();
        if (c.unit == 8) b->swap8();
        EXPECT_EQ(Bytes(b.p), c.expected) << c.unit << " " << c.size;
    }
    Ref<Blob> empty(Blob::Create());
    empty->swap4();
    EXPECT_EQ(empty->getBuffer(), nullptr);
}

TEST(Blob, CloseDoesNothing) {
    Ref<Blob> b(Blob::Create());
    // Closing reports false and leaves the blob open, so the write and read that follow still
    // work.
    EXPECT_FALSE(b->close());
    EXPECT_TRUE(b->isOpen());
    EXPECT_EQ(b->write("ab", 2), 2);
    b->seek(0, SEEK_ORIGIN_BEGIN);
    char buf[2];
    EXPECT_EQ(b->read(buf, 2), 2);
}

TEST(Blob, Concat) {
    Ref<Blob> a(Blob::Create());
    a->write("abc", 3);
    // The result is a new blob at position 0, with its 5 bytes rounded up to a capacity of 8.
    Ref<Blob> c(Blob::Concat(a.p, "de", 2));
    ASSERT_NE(c.p, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(c->getBuffer()), 5), "abcde");
    EXPECT_EQ(c->getCapacity(), 8);
    EXPECT_EQ(c->tell(), 0);
    // The added bytes may come from the first blob itself, which gives its content twice.
    Ref<Blob> self(Blob::Concat(a.p, a->getBuffer(), a->getSize()));
    EXPECT_EQ(std::string(reinterpret_cast<char *>(self->getBuffer()), 6), "abcabc");
    // A null first blob counts as empty, and with no bytes to add the result has no storage
    // either.
    Ref<Blob> empty(Blob::Concat(nullptr, nullptr, 0));
    EXPECT_EQ(empty->getSize(), 0);
    EXPECT_EQ(empty->getBuffer(), nullptr);
}

TEST(Blob, ReferenceCounting) {
    // Held as a plain pointer so that the test alone controls the count. After the last drop the
    // pointer must not be used.
    Blob *b = Blob::Create(3);
    b->grab();
    EXPECT_EQ(b->refCount(), 2);
    b->drop();
    EXPECT_EQ(b->refCount(), 1);
    b->drop(); // frees; the sanitizer build checks for leaks and double frees
}

} // namespace
} // namespace tovrak
