// Blob: a growable in-memory byte buffer that is also a byte stream.
#pragma once

#include "core/stream.h"

namespace tovrak {

class Blob : public RefImpl<IStream> {
  public:
    // Storage never grows past this: a larger request is an allocation failure.
    static constexpr int kMaxCapacity = 1 << 30;

    Blob() = default;
    Blob(const Blob &) = delete;
    Blob &operator=(const Blob &) = delete;

    // A new blob (count 1) of the given size, content unspecified; null when allocation fails.
    static Blob *Create(int size = 0);
    // A new blob holding first's bytes followed by count bytes; null when allocation fails.
    static Blob *Concat(Blob *first, const void *bytes, int count);

    unsigned char *getBuffer() { return data_; }
    const unsigned char *getBuffer() const { return data_; }
    int getSize() const { return size_; }
    int getCapacity() const { return capacity_; }

    // Both return false and leave the blob as it was when the storage cannot be had.
    bool reserve(int n);
    bool resize(int n);
    void clear();

    void swap2() { swapUnits(2); }
    void swap4() { swapUnits(4); }
    void swap8() { swapUnits(8); }

    bool isOpen() override { return true; }
    bool isReadable() override { return true; }
    bool isWriteable() override { return true; }
    bool close() override { return false; }
    int tell() override { return position_; }
    bool seek(int offset, int origin) override;
    int read(void *buffer, int size) override;
    int write(const void *buffer, int size) override;
    bool flush() override { return true; }
    bool eof() override { return eof_; }

  protected:
    // Blobs live on the heap and die through drop().
    ~Blob() override;

  private:
    void swapUnits(int unit);

    unsigned char *data_ = nullptr;
    int capacity_ = 0;
    int size_ = 0;
    int position_ = 0;
    bool eof_ = false;
};

} // namespace tovrak
