/*
 * One first-in, first-out queue for the whole program: pushes append at the back, pops take the
 * front, and PushInputEvent alone respects MAX_QUEUED_EVENTS.
 */
#include "video/events.h"

#include <deque>

namespace tovrak::video {

namespace {
std::deque<WindowEvent> g_queue;
}

void PushWindowEvent(const WindowEvent &event) {
    g_queue.push_back(event);
}

void PushInputEvent(const WindowEvent &event) {
    if (g_queue.size() < MAX_QUEUED_EVENTS) g_queue.push_back(event);
}

bool PopWindowEvent(WindowEvent &event) {
    if (g_queue.empty()) return false;
    event = g_queue.front();
    g_queue.pop_front();
    return true;
}

bool HasWindowEvent(int type) {
    if (type == -1) return !g_queue.empty();
    for (const WindowEvent &event : g_queue)
        if (event.type == type) return true;
    return false;
}

void ClearWindowEventQueue() {
    // Swapping with an empty temporary also gives up the deque's storage, which clear() may keep.
    std::deque<WindowEvent>().swap(g_queue);
}

std::size_t GetQueuedWindowEventCount() {
    return g_queue.size();
}

} // namespace tovrak::video
