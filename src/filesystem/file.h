// File: a reference-counted stream over a stdio file.
#pragma once

#include "core/stream.h"

#include <cstdio>
#include <string>
#include <vector>

namespace tovrak {

class File : public RefImpl<IFile> {
  public:
    File() = default;
    File(const File &) = delete;
    File &operator=(const File &) = delete;

    // Mode 0 reads ("rb"), 1 writes ("wb"), 2 appends ("ab"); closes what was open first.
    bool open(int mode, const std::string &osPath);
    // Opens for reading a file that holds these bytes, as an entry of an archive is read.
    bool openContent(const std::vector<unsigned char> &bytes);
    void setName(std::string name) { name_ = std::move(name); }
    int getMode() const { return mode_; }

    bool isOpen() override { return file_ != nullptr; }
    bool isReadable() override { return file_ && mode_ == 0; }
    bool isWriteable() override { return file_ && (mode_ == 1 || mode_ == 2); }
    bool close() override;
    int tell() override;
    bool seek(int offset, int origin) override;
    int read(void *buffer, int size) override;
    int write(const void *buffer, int size) override;
    bool flush() override;
    bool eof() override;
    const char *getName() override { return name_.c_str(); }

  protected:
    // Files live on the heap and die through drop().
    ~File() override;

  private:
    std::FILE *file_ = nullptr;
    int mode_ = -1;
    std::string name_;
};

} // namespace tovrak
