/*
 * Keeps one flag per key and mouse button for the current frame; BeginInputFrame clears them, the
 * Note functions set them and the Was functions read them without clearing.
 */
#include "video/input_presses.h"

#include "video/events.h"
#include "video/keymap.h"

#include <array>

namespace tovrak::video {

namespace {

// Button codes index the array directly, so MOUSE_BUTTON_X2 needs one slot beyond its own value.
constexpr int kButtonCount = MOUSE_BUTTON_X2 + 1;

struct Presses {
    std::array<bool, KEY_CODE_COUNT> keys{};
    std::array<bool, kButtonCount> buttons{};
};

Presses g_presses;

} // namespace

void BeginInputFrame() {
    g_presses = Presses();
}

void NoteKeyPress(int keyCode) {
    if (keyCode >= 0 && keyCode < KEY_CODE_COUNT) g_presses.keys[keyCode] = true;
}

void NoteMouseButtonPress(int button) {
    if (button >= 0 && button < kButtonCount) g_presses.buttons[button] = true;
}

bool WasKeyPressed(int key) {
    return key >= 0 && key < KEY_CODE_COUNT && g_presses.keys[key];
}

bool WasMouseButtonPressed(int button) {
    return button >= 0 && button < kButtonCount && g_presses.buttons[button];
}

} // namespace tovrak::video
