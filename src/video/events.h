// The window-event queue that scripts poll: key, mouse, close, text and gamepad events in
// arrival order.
#pragma once

#include <array>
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
    WE_TEXT_INPUT = 7,           // only while a game has started text input
    WE_GAMEPAD_CONNECTED = 8,    // only once a game has used a gamepad function
    WE_GAMEPAD_DISCONNECTED = 9, // likewise
};

enum MouseButton {
    MOUSE_BUTTON_LEFT = 0,
    MOUSE_BUTTON_MIDDLE = 1,
    MOUSE_BUTTON_RIGHT = 2,
    MOUSE_BUTTON_X1 = 3,
    MOUSE_BUTTON_X2 = 4,
};

// Input events beyond this many queued are dropped, so a script that stops polling cannot make
// the queue grow without bound. Close and gamepad events are exempt: a close request must never
// be lost, nor a device change that the game's view of its pads depends on.
constexpr std::size_t MAX_QUEUED_EVENTS = 1024;

// The longest text of one text event, in bytes, as SDL delivers it.
constexpr std::size_t MAX_EVENT_TEXT = 31;

struct WindowEvent {
    int type = 0;
    int data1 = 0; // key code, button code, x, wheel delta, or joystick number
    int data2 = 0; // y for motion; 1 for a key press that is an auto-repeat
    std::array<char, MAX_EVENT_TEXT + 1> text{}; // UTF-8, NUL-terminated, for text events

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
