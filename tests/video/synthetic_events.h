// SDL events built by hand for the window procedure, and the queue read back: shared by the
// tests that feed DispatchWindowMessage directly.
#pragma once

#include <SDL2/SDL.h>

#include <ostream>
#include <vector>

#include "video/events.h"

namespace tovrak::video {

// Builds SDL events and reads back the queued results, so a test can pass an event to the window
// procedure and compare what Drain returns. The builders set just the fields listed and leave the
// rest zero, while PrintTo makes a mismatched WindowEvent readable in a failure message.
inline void PrintTo(const WindowEvent &e, std::ostream *out) {
    *out << "{" << e.type << ", " << e.data1 << ", " << e.data2;
    if (e.text[0]) *out << ", \"" << e.text.data() << "\"";
    *out << "}";
}

namespace testing {

inline std::vector<WindowEvent> Drain() {
    std::vector<WindowEvent> events;
    WindowEvent event;
    // Popping until the queue reports empty also consumes the events, so a second call returns
    // just what was queued since.
    while (PopWindowEvent(event))
        events.push_back(event);
    return events;
}

inline SDL_Event Key(Uint32 type, SDL_Scancode scancode, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
    SDL_Event event{};
    event.type = type;
    event.key.keysym.scancode = scancode;
    event.key.keysym.mod = mod;
    event.key.repeat = repeat;
    return event;
}

inline SDL_Event Button(Uint32 type, Uint8 button) {
    SDL_Event event{};
    event.type = type;
    event.button.button = button;
    event.button.clicks = 1;
    return event;
}

inline SDL_Event Wheel(float preciseX, float preciseY, Uint32 direction = SDL_MOUSEWHEEL_NORMAL) {
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.preciseX = preciseX;
    event.wheel.preciseY = preciseY;
    // The casts truncate toward zero: a preciseY of 0.5 gives y 0, and -1.75 gives -1.
    event.wheel.x = static_cast<Sint32>(preciseX);
    event.wheel.y = static_cast<Sint32>(preciseY);
    event.wheel.direction = direction;
    return event;
}

inline SDL_Event Motion(int x, int y) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    return event;
}

} // namespace testing
} // namespace tovrak::video
