// A fresh temporary folder for one test, removed afterwards.
#pragma once

#include "text.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace tovrak::test {

class TempDir {
  public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tovrak-XXXXXX").string();
        // mkdtemp replaces the six X's inside the string it is given, hence the writable local,
        // and creates the folder under that name.
        path_ = mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code error;
        // The error_code overload reports a failure without throwing, which a destructor must not
        // do.
        std::filesystem::remove_all(path_, error);
    }
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::filesystem::path &path() const { return path_; }
    std::string str() const { return path_.string(); }

    void write(const std::string &relative, const std::string &content) const {
        // ofstream does not create folders, so the parents of a path such as data/lib/math.nut are
        // made first.
        std::filesystem::create_directories((path_ / relative).parent_path());
        std::ofstream(path_ / relative, std::ios::binary) << content;
    }

  private:
    std::filesystem::path path_;
};

} // namespace tovrak::test
