#include "audio/stream_worker.h"
#include "audio/streamed_source.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace tovrak::audio {
namespace {

struct Worker {
    std::mutex mutex;
    std::condition_variable wake;
    std::vector<std::shared_ptr<StreamedSource>> sources; // guarded by mutex
    std::thread thread;
    bool quit = false; // guarded by mutex
    std::atomic<bool> pending{false};

    // A process that never shut audio down still must not leave a joinable thread behind.
    ~Worker() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            quit = true;
        }
        wake.notify_all();
        if (thread.joinable()) thread.join();
    }
};

Worker worker;

void Run() {
    std::vector<std::shared_ptr<StreamedSource>> sources;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(worker.mutex);
            if (worker.quit) return;
            std::erase_if(worker.sources, [](const auto &s) { return s->closed(); });
            try {
                sources = worker.sources;
            } catch (std::bad_alloc &) {
                sources.clear();
            }
        }
        bool worked = false;
        try {
            for (const auto &source : sources)
                worked |= source->service();
        } catch (std::bad_alloc &) {
            // out of memory: the sounds starve for a while (silence) and decoding goes on
            // once memory is back; an exception leaving this thread would end the process
            worked = false;
        }
        // Closed sources die here, on this thread, with their decoders.
        sources.clear();
        if (!worked) {
            // The wake-up is sent without the lock (the mixer thread must never wait on it),
            // so it can be missed; the timeout bounds how late the worker then notices.
            std::unique_lock<std::mutex> lock(worker.mutex);
            worker.wake.wait_for(lock, std::chrono::milliseconds(5),
                                 [] { return worker.quit || worker.pending.load(); });
        }
        worker.pending.store(false);
    }
}

} // namespace

bool StartStreamWorker() {
    std::lock_guard<std::mutex> lock(worker.mutex);
    if (worker.thread.joinable()) return true;
    worker.quit = false;
    try {
        worker.thread = std::thread(Run);
    } catch (const std::system_error &) {
        return false; // no thread to be had: streamed sounds are not decoded
    }
    return true;
}

void StopStreamWorker() {
    std::thread thread;
    {
        std::lock_guard<std::mutex> lock(worker.mutex);
        worker.quit = true;
        thread = std::move(worker.thread);
    }
    worker.wake.notify_all();
    if (thread.joinable()) thread.join();
    // Sounds still open stay listed and go on decoding when audio starts again.
    std::lock_guard<std::mutex> lock(worker.mutex);
    std::erase_if(worker.sources, [](const auto &s) { return s->closed(); });
}

void AddStreamedSource(std::shared_ptr<StreamedSource> source) {
    {
        std::lock_guard<std::mutex> lock(worker.mutex);
        worker.sources.push_back(std::move(source));
    }
    WakeStreamWorker();
}

void WakeStreamWorker() {
    worker.pending.store(true);
    worker.wake.notify_one();
}

} // namespace tovrak::audio
