#include "video/window_messages.h"

#include <cmath>
#include <cstring>

#include <SDL2/SDL.h>

#include "video/events.h"
#include "video/input_state.h"
#include "video/keymap.h"
#include "video/video.h"

namespace tovrak::video {

namespace {

constexpr int kWheelDelta = 120; // Windows units per wheel notch

void HandleKey(const SDL_KeyboardEvent &key, int type) {
    bool numLock = (key.keysym.mod & KMOD_NUM) != 0;
    int virtualKey = VirtualKeyFromScancode(key.keysym.scancode, numLock);
    int keyCode = KeyCodeFromVirtualKey(virtualKey);
    NoteKey(key.keysym.scancode, keyCode, type == WE_KEY_PRESS);
    const bool repeat = type == WE_KEY_PRESS && key.repeat != 0;
    if (repeat && !IsKeyRepeatOn()) return;
    // Alt+F4 is the system's close request; the key press is still reported after it.
    if (type == WE_KEY_PRESS && key.keysym.scancode == SDL_SCANCODE_F4 &&
        (key.keysym.mod & KMOD_ALT) != 0)
        PushWindowEvent({WE_WINDOW_CLOSE, 0, 0});
    if (keyCode == -1) return;
    PushInputEvent({type, keyCode, repeat ? 1 : 0});
}

static_assert(MAX_EVENT_TEXT + 1 == SDL_TEXTINPUTEVENT_TEXT_SIZE, "a text event holds SDL's");

void HandleText(const SDL_TextInputEvent &input) {
    if (!IsTextInputOn()) return;
    WindowEvent event{WE_TEXT_INPUT, 0, 0};
    const std::size_t length = strnlen(input.text, MAX_EVENT_TEXT);
    if (length == 0) return;
    std::memcpy(event.text.data(), input.text, length);
    PushInputEvent(event);
}

int ButtonCode(Uint8 sdlButton) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT: return MOUSE_BUTTON_LEFT;
    case SDL_BUTTON_MIDDLE: return MOUSE_BUTTON_MIDDLE;
    case SDL_BUTTON_RIGHT: return MOUSE_BUTTON_RIGHT;
    case SDL_BUTTON_X1: return MOUSE_BUTTON_X1;
    case SDL_BUTTON_X2: return MOUSE_BUTTON_X2;
    default: return -1;
    }
}

void HandleButton(const SDL_MouseButtonEvent &button, bool down) {
    int code = ButtonCode(button.button);
    if (code == -1) return;
    NoteMouseButton(code, down);
    PushInputEvent({down ? WE_MOUSE_BUTTON_PRESS : WE_MOUSE_BUTTON_RELEASE, code, 0});
}

// Capture follows the buttons as SDL reads them from the system, not when the script's
// pump gets to them: SDL clamps motion to the window as it reads it unless the window is
// captured at that moment. Any release ends the capture, even with another button held.
int SDLCALL FollowButtonsWithCapture(void *, SDL_Event *event) {
    if (event->type == SDL_MOUSEBUTTONDOWN && ButtonCode(event->button.button) != -1)
        SDL_CaptureMouse(SDL_TRUE);
    else if (event->type == SDL_MOUSEBUTTONUP && ButtonCode(event->button.button) != -1)
        SDL_CaptureMouse(SDL_FALSE);
    return 1;
}

void HandleWheel(const SDL_MouseWheelEvent &wheel) {
    long delta = std::lround(wheel.preciseY * kWheelDelta);
    if (wheel.direction == SDL_MOUSEWHEEL_FLIPPED) delta = -delta;
    if (delta == 0) return; // horizontal notches
    NoteMouseWheel(delta);
    PushInputEvent({WE_MOUSE_WHEEL_MOTION, static_cast<int>(delta), 0});
}

} // namespace

void DispatchWindowMessage(const SDL_Event &event) {
    switch (event.type) {
    case SDL_KEYDOWN: HandleKey(event.key, WE_KEY_PRESS); break;
    case SDL_KEYUP: HandleKey(event.key, WE_KEY_RELEASE); break;
    case SDL_TEXTINPUT: HandleText(event.text); break;
    case SDL_MOUSEMOTION:
        NoteMouseMotion(event.motion.x, event.motion.y);
        PushInputEvent({WE_MOUSE_MOTION, event.motion.x, event.motion.y});
        break;
    case SDL_MOUSEBUTTONDOWN: HandleButton(event.button, true); break;
    case SDL_MOUSEBUTTONUP: HandleButton(event.button, false); break;
    case SDL_MOUSEWHEEL: HandleWheel(event.wheel); break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) PushWindowEvent({WE_WINDOW_CLOSE, 0, 0});
        break;
    // With quit-on-last-window-close off, a quit only comes from a termination signal: the
    // game gets it as a close request.
    case SDL_QUIT: PushWindowEvent({WE_WINDOW_CLOSE, 0, 0}); break;
    default: break;
    }
}

void StartMouseCapture() {
    SDL_AddEventWatch(FollowButtonsWithCapture, nullptr);
}

void StopMouseCapture() {
    SDL_DelEventWatch(FollowButtonsWithCapture, nullptr);
    SDL_CaptureMouse(SDL_FALSE);
}

void ProcessWindowMessages() {
    SDL_Event event;
    while (SDL_PollEvent(&event))
        DispatchWindowMessage(event);
}

} // namespace tovrak::video
