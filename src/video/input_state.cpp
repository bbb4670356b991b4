/*
 * Holds the current input in one global record: the Note functions write it, the queries read it,
 * and new presses are passed on to the per-frame press flags. Keys are counted by code, since
 * several scancodes can share one.
 */
#include "video/input_state.h"

#include "video/events.h"
#include "video/input_presses.h"
#include "video/keymap.h"

#include <SDL2/SDL.h>

#include <array>

namespace tovrak::video {

namespace {

constexpr int kMouseButtonCount = MOUSE_BUTTON_X2 + 1;
constexpr double kWheelDelta = 120.0;

struct InputState {
    std::array<int, SDL_NUM_SCANCODES> heldKey; // key code per held scancode, -1 when up
    std::array<int, KEY_CODE_COUNT> holders{};  // how many held scancodes give each code
    std::array<bool, kMouseButtonCount> buttons{};
    MousePosition mouse;
    long wheel = 0;
    bool keyRepeat = true;
    bool textInput = false;

    // Filled by hand because 0 is a real key code and could not mean "up".
    InputState() { heldKey.fill(-1); }
};

InputState g_input;

bool IsKeyCode(int key) {
    return key >= 0 && key < KEY_CODE_COUNT;
}

} // namespace

void ResetInputState() {
    g_input = InputState();
    // Clears the press flags too, so no press from before the reset is reported after it.
    BeginInputFrame();
    // SDL starts with text input on and the system cursor shown.
    SDL_StopTextInput();
    SDL_ShowCursor(SDL_DISABLE);
}

bool IsKeyDown(int key) {
    return IsKeyCode(key) && g_input.holders[key] > 0;
}

bool IsMouseButtonDown(int button) {
    return button >= 0 && button < kMouseButtonCount && g_input.buttons[button];
}

MousePosition GetMousePosition() {
    return g_input.mouse;
}

double TakeMouseWheel() {
    const long delta = g_input.wheel;
    g_input.wheel = 0;
    // 120 units make one notch, so a total of 60 gives 0.5.
    return static_cast<double>(delta) / kWheelDelta;
}

void SetKeyRepeat(bool on) {
    g_input.keyRepeat = on;
}

bool IsKeyRepeatOn() {
    return g_input.keyRepeat;
}

void StartTextInput() {
    g_input.textInput = true;
    SDL_StartTextInput();
}

void StopTextInput() {
    g_input.textInput = false;
    SDL_StopTextInput();
}

bool IsTextInputOn() {
    return g_input.textInput;
}

void ShowMouseCursor(bool on) {
    SDL_ShowCursor(on ? SDL_ENABLE : SDL_DISABLE);
}

void NoteKey(SDL_Scancode scancode, int keyCode, bool down) {
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return;
    int &held = g_input.heldKey[scancode];
    if (down && held == -1) NoteKeyPress(keyCode); // not an auto-repeat
    // The old code is released before the new one is counted, so an auto-repeat leaves the count
    // unchanged. Both Shift keys give KEY_SHIFT: with both held its count is 2, and letting one go
    // leaves 1, so IsKeyDown stays true.
    if (held != -1) --g_input.holders[held];
    held = down && IsKeyCode(keyCode) ? keyCode : -1;
    if (held != -1) ++g_input.holders[held];
}

void NoteMouseButton(int button, bool down) {
    if (button < 0 || button >= kMouseButtonCount) return;
    // Only the change from up to down counts as a press, so this test must precede the store
    // below.
    if (down && !g_input.buttons[button]) NoteMouseButtonPress(button);
    g_input.buttons[button] = down;
}

void NoteMouseMotion(int x, int y) {
    g_input.mouse = {x, y};
}

void NoteMouseWheel(long delta) {
    g_input.wheel += delta;
}

} // namespace tovrak::video
