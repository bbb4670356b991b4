// Shared pieces of the video tests: a log captured in memory and a fixture with a live window.
#pragma once

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/log.h"
#include "video/video.h"
#include "video/leak_check.h"

namespace tovrak::video::testing {

// A Log whose lines land in memory.
class CapturedLog {
  public:
    CapturedLog() { log.file = open_memstream(&buffer_, &size_); }
    ~CapturedLog() {
        if (log.file) std::fclose(log.file);
        std::free(buffer_);
    }
    CapturedLog(const CapturedLog &) = delete;
    CapturedLog &operator=(const CapturedLog &) = delete;

    std::vector<std::string> lines() {
        std::fflush(log.file);
        std::vector<std::string> result;
        std::string text(buffer_ ? buffer_ : "", size_);
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            result.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        return result;
    }

    Log log;

  private:
    char *buffer_ = nullptr;
    std::size_t size_ = 0;
};

// Every test gets a fresh device on the X server of the run; a missing display must fail
// loudly rather than fall back to an off-screen driver.
class VideoTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "x11", 1);
        ASSERT_TRUE(InitVideo(captured.log)) << Joined();
        KeepGraphicsDriversLoaded();
    }
    void TearDown() override { DeinitVideo(); }

    std::string Joined() {
        std::string all;
        for (const std::string &line : captured.lines())
            all += line + "\n";
        return all;
    }

    CapturedLog captured;
};

struct Pixel {
    unsigned char r, g, b, a;
    bool operator==(const Pixel &other) const {
        return r == other.r && g == other.g && b == other.b && a == other.a;
    }
};

inline std::ostream &operator<<(std::ostream &out, const Pixel &p) {
    return out << "(" << int(p.r) << ", " << int(p.g) << ", " << int(p.b) << ", " << int(p.a)
               << ")";
}

// One pixel of the back buffer, in frame coordinates (y down).
Pixel ReadFramePixel(int x, int y);

// The GL scissor box as GL holds it: x, y from the bottom, width, height.
std::array<int, 4> GlScissorBox();

} // namespace tovrak::video::testing

namespace tovrak::video::testing {

// Where the X server has the engine window (not what SDL believes).
struct WindowGeometry {
    int x, y, width, height;
    bool mapped;
};
WindowGeometry QueryWindowGeometry();

} // namespace tovrak::video::testing
