// The window-event queue that scripts poll: key, mouse and close events in arrival order.
#pragma once

#include <cstddef>

namespace tovrak::video {

enum WindowEventType {
    WE_KEY_PRESS = 0,
    WE_KEY_RELEASE = 1,
    WE_MOUSE_BUTTON_PRESS = 2,
    WE_MOUSE_BUTTON_RELEASE = 3,
    WE_MOUSE_MOTION = 4,
    WE_MOUSE_WHEEL_MOTION = 5,
    WE_WINDOW_CLOSE = 6,
};

enum MouseButton {
    MOUSE_BUTTON_LEFT = 0,
    MOUSE_BUTTON_MIDDLE = 1,
    MOUSE_BUTTON_RIGHT = 2,
    MOUSE_BUTTON_X1 = 3,
    MOUSE_BUTTON_X2 = 4,
};

// Input events beyond this many queued are dropped, so a script that stops polling cannot make
// the queue grow without bound. Close events are exempt: a close request must never be lost.
constexpr std::size_t MAX_QUEUED_EVENTS = 1024;

struct WindowEvent {
    int type = 0;
    int data1 = 0; // key code, button code, x, or wheel delta
    int data2 = 0; // y for motion

    friend bool operator==(const WindowEvent &, const WindowEvent &) = default;
};

void PushWindowEvent(const WindowEvent &event);
// Appends an input event only while fewer than MAX_QUEUED_EVENTS are queued.
void PushInputEvent(const WindowEvent &event);
bool PopWindowEvent(WindowEvent &event);
// Type -1 asks whether any event is queued.
bool HasWindowEvent(int type);
void ClearWindowEventQueue();
std::size_t GetQueuedWindowEventCount();

} // namespace tovrak::video
