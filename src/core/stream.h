// The byte stream interface shared by files and blobs.
#pragma once

#include "core/refcounted.h"

namespace tovrak {

enum SeekOrigin { SEEK_ORIGIN_BEGIN = 0, SEEK_ORIGIN_CURRENT = 1, SEEK_ORIGIN_END = 2 };

class IStream : public IRefCounted {
  public:
    virtual bool isOpen() = 0;
    virtual bool isReadable() = 0;
    virtual bool isWriteable() = 0;
    // False when closing reported an error (a blob cannot be closed and always says false).
    virtual bool close() = 0;
    virtual int tell() = 0;
    virtual bool seek(int offset, int origin) = 0;
    // Both return the byte count, or -1 when the stream refuses the operation.
    virtual int read(void *buffer, int size) = 0;
    virtual int write(const void *buffer, int size) = 0;
    virtual bool flush() = 0;
    virtual bool eof() = 0;
};

class IFile : public IStream {
  public:
    virtual const char *getName() = 0;
};

} // namespace tovrak
