/*
 * Ends a running game from a signal handler, a watch thread or a plain call; all go through Stop,
 * which records the first cause and interrupts the script VM. Cause, signal and VM pointer are
 * atomics because these contexts share them, while a mutex guards the flag that ends the watch
 * thread. The VM's owner registers it with SetStoppableVM and must set null before closing it.
 */
#include "engine/game_stop.h"

#include "video/close_request.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <csignal>
#include <exception>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace tovrak {

namespace {

// A close request left unread this long means the game does not read its events.
constexpr auto kUnreadCloseLimit = std::chrono::milliseconds(1000);
constexpr auto kWatchInterval = std::chrono::milliseconds(100);

std::atomic<int> g_cause{STOP_NONE};
std::atomic<int> g_signal{0};
std::atomic<HSQUIRRELVM> g_vm{nullptr};

void Stop(StopCause cause) {
    int none = STOP_NONE;
    // Only the change from STOP_NONE succeeds: a SIGTERM after STOP_RESTART leaves the cause alone
    // and shows in g_signal.
    if (!g_cause.compare_exchange_strong(none, cause)) return;
    if (HSQUIRRELVM v = g_vm.load()) sq_interrupt(v);
}

// Runs inside the signal handler, where stdio is not allowed but write is. write may take only
// part of the text, so the loop sends the rest.
void WriteAll(const char *text) {
    std::size_t size = 0;
    while (text[size])
        ++size;
    while (size > 0) {
        const ssize_t n = write(STDERR_FILENO, text, size);
        if (n <= 0) return;
        text += n;
        size -= static_cast<std::size_t>(n);
    }
}

void OnStopSignal(int signal) {
    int none = 0;
    // g_signal is never reset, so a second signal of either kind lands here: SIGTERM after SIGINT
    // exits with 128 + 15 = 143. _exit skips the exit handlers, so a hanging shutdown cannot hold
    // the process.
    if (!g_signal.compare_exchange_strong(none, signal)) {
        WriteAll("Warning: Second stop signal: the process ends at once\n");
        _exit(128 + signal);
    }
    Stop(STOP_SIGNAL);
}

// Never destroyed while it runs: exit() may come from anywhere (the X library ends the process
// when its connection fails), and the services it reads go at exit too.
std::thread *g_watch = nullptr;
std::mutex g_watchMutex;
std::condition_variable g_watchWake;
bool g_watchEnding = false;

void WatchCloseRequests() {
    using Clock = std::chrono::steady_clock;
    bool pending = false;
    unsigned long pendingSerial = 0;
    Clock::time_point since;
    std::unique_lock<std::mutex> lock(g_watchMutex);
    // The mutex is released while waiting. True means the watch is ending; false means the
    // interval passed and it is time to look again.
    while (!g_watchWake.wait_for(lock, kWatchInterval, [] { return g_watchEnding; })) {
        unsigned long serial = 0;
        if (!video::FindUnreadCloseRequest(serial)) {
            pending = false;
            continue;
        }
        // A new serial restarts the clock, so only one and the same request left unread for the
        // whole limit stops the game.
        if (!pending || serial != pendingSerial) {
            pending = true;
            pendingSerial = serial;
            since = Clock::now();
        } else if (Clock::now() - since >= kUnreadCloseLimit) {
            Stop(STOP_CLOSE_REQUEST);
            return;
        }
    }
}

} // namespace

void InstallStopSignals() {
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void SetStoppableVM(HSQUIRRELVM v) {
    g_vm.store(v);
    // Storing first and checking second leaves no gap: a Stop that ran before the store found no
    // VM, but its cause is seen here.
    if (v && g_cause.load() != STOP_NONE) sq_interrupt(v);
}

void StopGame(StopCause cause) {
    Stop(cause);
}

void ClearRestartStop() {
    int restart = STOP_RESTART;
    // Other causes stay, so a signal or close request still stops the next run.
    g_cause.compare_exchange_strong(restart, STOP_NONE);
}

StopCause GetStopCause() {
    return static_cast<StopCause>(g_cause.load());
}

int GetStopSignal() {
    return g_signal.load();
}

const char *StopDescription() {
    switch (GetStopCause()) {
    case STOP_SIGNAL: return GetStopSignal() == SIGINT ? "Stopped by SIGINT" : "Stopped by SIGTERM";
    case STOP_CLOSE_REQUEST: return "Stopped by a close request the game did not read";
    case STOP_RESTART: return "Restarting the game: its scripts changed";
    case STOP_REPLAY_END: return "Stopped at the end of the recording";
    case STOP_REPLAY_LEFT: return "Stopped: the game left the recording";
    default: return "";
    }
}

void StartCloseWatch() {
    if (g_watch) return;
    static bool endsAtExit = false;
    if (!endsAtExit) endsAtExit = std::atexit(EndCloseWatch) == 0; // before the services stop
    g_watchEnding = false;
    try {
        g_watch = new std::thread(WatchCloseRequests);
    } catch (const std::exception &) {
        // no thread to be had: the game runs without the watch, signals still stop it
    }
}

void EndCloseWatch() {
    // exit() may run on the watch thread itself, which cannot join itself.
    if (!g_watch || g_watch->get_id() == std::this_thread::get_id()) return;
    {
        // Set under the lock so the thread cannot miss it between its test and its sleep; released
        // before join, because the thread needs the mutex to wake.
        std::lock_guard<std::mutex> lock(g_watchMutex);
        g_watchEnding = true;
    }
    g_watchWake.notify_all();
    g_watch->join();
    delete g_watch;
    g_watch = nullptr;
}

} // namespace tovrak
