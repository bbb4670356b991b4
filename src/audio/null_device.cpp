// The null output: a thread that pulls the mixer at the real-time pace and throws the sound away.
#include "audio/backend.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace tovrak::audio {
namespace {

class NullDevice : public OutputDevice {
  public:
    explicit NullDevice(Mixer &mixer) : mixer_(mixer), thread_([this] { run(); }) {}

    ~NullDevice() override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

    std::string name() const override { return "null"; }

  private:
    static constexpr int kBlockFrames = 1024;

    void run() {
        using Clock = std::chrono::steady_clock;
        const Clock::time_point start = Clock::now();
        long long mixed = 0;
        std::unique_lock<std::mutex> lock(mutex_);
        while (!quit_) {
            lock.unlock();
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            const long long due = static_cast<long long>(seconds * mixer_.rate());
            // After a long stall (a suspended process) catch up by at most a second.
            if (due - mixed > mixer_.rate()) mixed = due - mixer_.rate();
            while (mixed < due) {
                const int frames = static_cast<int>(std::min<long long>(due - mixed, kBlockFrames));
                mixer_.mix(block_.data(), frames);
                mixed += frames;
            }
            lock.lock();
            wake_.wait_for(lock, std::chrono::milliseconds(10), [this] { return quit_; });
        }
    }

    Mixer &mixer_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool quit_ = false;
    std::vector<float> block_ = std::vector<float>(kBlockFrames * 2); // here: a thread cannot fail
    std::thread thread_; // last: starts once everything above exists
};

// When not even the null device's thread starts (no memory left for its stack): nothing pulls
// the mixer, so sounds stand still, but the game runs.
class StillDevice : public OutputDevice {
  public:
    std::string name() const override { return "null"; }
};

} // namespace

std::unique_ptr<OutputDevice> OpenNullDevice(Mixer &mixer) {
    try {
        return std::make_unique<NullDevice>(mixer);
    } catch (const std::exception &) {
        // a thread that cannot start, or no memory for the device
    }
    try {
        return std::make_unique<StillDevice>();
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

} // namespace tovrak::audio
