/*
 * Keeps bytes in one heap array whose capacity grows in powers of two, with a stream position over
 * the same bytes. Growth goes through reserve(), which may move the array, so pointers into it
 * must be taken again afterwards. Sizes are summed in 64 bits before they are checked against
 * kMaxCapacity.
 */
#include "core/blob.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>

namespace tovrak {

namespace {

// Smallest power of two >= n, for 1 <= n <= 2^30.
int NextPowerOfTwo(int n) {
    int capacity = 1;
    // For 5 this goes 1, 2, 4, 8; at the 2^30 limit it stops before the shift could overflow.
    while (capacity < n)
        capacity <<= 1;
    return capacity;
}

} // namespace

Blob::~Blob() {
    delete[] data_;
}

Blob *Blob::Create(int size) {
    Blob *blob = new (std::nothrow) Blob;
    if (!blob) return nullptr;
    if (size > 0 && !blob->resize(size)) {
        blob->drop();
        return nullptr;
    }
    return blob;
}

Blob *Blob::Concat(Blob *first, const void *bytes, int count) {
    // A null first counts as empty, and bytes is not read when count is zero or less.
    const int firstSize = first ? first->size_ : 0;
    if (count < 0) count = 0;
    if (int64_t(firstSize) + count > kMaxCapacity) return nullptr;
    Blob *blob = Create(firstSize + count);
    if (!blob) return nullptr;
    if (firstSize > 0) std::memcpy(blob->data_, first->data_, size_t(firstSize));
    if (count > 0) std::memcpy(blob->data_ + firstSize, bytes, size_t(count));
    return blob;
}

bool Blob::reserve(int n) {
    if (n <= capacity_) return true;
    if (n > kMaxCapacity) return false;
    const int capacity = NextPowerOfTwo(n);
    unsigned char *data = new (std::nothrow) unsigned char[size_t(capacity)];
    if (!data) return false;
    // The old array is freed only after the new one exists and is filled, so a failed allocation
    // changes nothing.
    if (size_ > 0) std::memcpy(data, data_, size_t(size_));
    delete[] data_;
    data_ = data;
    capacity_ = capacity;
    return true;
}

bool Blob::resize(int n) {
    if (n < 0 || !reserve(n)) return false;
    size_ = n;
    return true;
}

void Blob::clear() {
    delete[] data_;
    data_ = nullptr;
    capacity_ = 0;
    size_ = 0;
}

bool Blob::seek(int offset, int origin) {
    // Cleared even when the seek is then refused.
    eof_ = false;
    int64_t target;
    switch (origin) {
    case SEEK_ORIGIN_BEGIN: target = offset; break;
    case SEEK_ORIGIN_CURRENT: target = int64_t(position_) + offset; break;
    case SEEK_ORIGIN_END:
        if (offset > 0) return false;
        target = int64_t(size_) + offset;
        break;
    default: return false;
    }
    if (target < 0 || target > size_) return false;
    position_ = int(target);
    return true;
}

int Blob::read(void *buffer, int size) {
    if (size < 0) return -1;
    if (eof_ || size == 0) return 0;
    // resize() and clear() leave position_ alone, so it can lie beyond the end.
    if (position_ >= size_) {
        eof_ = true;
        return 0;
    }
    const int n = std::min(size, size_ - position_);
    std::memcpy(buffer, data_ + position_, size_t(n));
    position_ += n;
    // Reading the last 2 bytes with size 2 leaves eof_ unset; asking for 4 there returns 2 and
    // sets it.
    if (n < size) eof_ = true;
    return n;
}

int Blob::write(const void *buffer, int size) {
    if (size < 0) return -1;
    if (size == 0) return 0;
    const unsigned char *source = static_cast<const unsigned char *>(buffer);
    // The source may lie inside our own storage (a blob written into itself), which
    // growing would move.
    const bool inside =
        data_ && std::less_equal<>()(data_, source) && std::less<>()(source, data_ + capacity_);
    // Kept as an offset, since the pointer itself dies with the old array.
    const ptrdiff_t sourceOffset = inside ? source - data_ : 0;
    const int64_t end = int64_t(position_) + size;
    if (end > size_) {
        // Refused as a whole rather than written in part: the blob stays as it was.
        if (end > kMaxCapacity || !reserve(int(end))) return -1;
        size_ = int(end);
    }
    if (inside) source = data_ + sourceOffset;
    std::memmove(data_ + position_, source, size_t(size));
    position_ += size;
    return size;
}

void Blob::swapUnits(int unit) {
    // With unit 4, bytes 1 2 3 4 become 4 3 2 1. A size that is no multiple of the unit leaves the
    // blob untouched.
    if (!data_ || size_ % unit != 0) return;
    for (unsigned char *p = data_; p < data_ + size_; p += unit)
        std::reverse(p, p + unit);
}

} // namespace tovrak
