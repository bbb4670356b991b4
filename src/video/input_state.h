// What the keyboard and mouse are doing now, kept as the window procedure reads each event
// (whether or not the queue still has room), and the switches that shape the key and text
// events: auto-repeat, text input and the cursor.
#pragma once

#include <SDL2/SDL_scancode.h>

namespace tovrak::video {

struct MousePosition {
    int x = 0;
    int y = 0;
};

// Back to the start-up state: nothing held, repeat on, text input off, cursor hidden.
void ResetInputState();

// Key is an engine key code; false for any other number.
bool IsKeyDown(int key);
// Button is a mouse-button code; false for any other number.
bool IsMouseButtonDown(int button);
// Window pixels of the last motion; (0, 0) before any.
MousePosition GetMousePosition();
// Wheel notches since the previous call, positive away from the user.
double TakeMouseWheel();

void SetKeyRepeat(bool on);
bool IsKeyRepeatOn();
void StartTextInput();
void StopTextInput();
bool IsTextInputOn();
void ShowMouseCursor(bool on);

// Fed by the window procedure. A key is remembered with the code it pressed, so a release
// clears it even when Num Lock changed in between.
void NoteKey(SDL_Scancode scancode, int keyCode, bool down);
void NoteMouseButton(int button, bool down);
void NoteMouseMotion(int x, int y);
void NoteMouseWheel(long delta); // Windows units, 120 per notch

} // namespace tovrak::video
