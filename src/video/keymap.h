// Engine key codes, the table from Windows virtual-key codes to them, and the translation from
// SDL scancodes to virtual-key codes that feeds the table.
#pragma once

#include <array>

#include <SDL2/SDL_scancode.h>

namespace tovrak::video {

enum KeyCode {
    KEY_A = 0,
    KEY_B,
    KEY_C,
    KEY_D,
    KEY_E,
    KEY_F,
    KEY_G,
    KEY_H,
    KEY_I,
    KEY_J,
    KEY_K,
    KEY_L,
    KEY_M,
    KEY_N,
    KEY_O,
    KEY_P,
    KEY_Q,
    KEY_R,
    KEY_S,
    KEY_T,
    KEY_U,
    KEY_V,
    KEY_W,
    KEY_X,
    KEY_Y,
    KEY_Z,
    KEY_0 = 26,
    KEY_1,
    KEY_2,
    KEY_3,
    KEY_4,
    KEY_5,
    KEY_6,
    KEY_7,
    KEY_8,
    KEY_9,
    KEY_F1 = 36,
    KEY_F2,
    KEY_F3,
    KEY_F4,
    KEY_F5,
    KEY_F6,
    KEY_F7,
    KEY_F8,
    KEY_F9,
    KEY_F10,
    KEY_F11,
    KEY_F12,
    KEY_TAB = 48,
    KEY_BACKSPACE = 49,
    KEY_ENTER = 50,
    KEY_ESCAPE = 51,
    KEY_SPACE = 52,
    KEY_PAGEUP = 53,
    KEY_PAGEDOWN = 54,
    KEY_HOME = 55,
    KEY_END = 56,
    KEY_LEFT = 57,
    KEY_UP = 58,
    KEY_RIGHT = 59,
    KEY_DOWN = 60,
    KEY_INSERT = 61,
    KEY_DELETE = 62,
    KEY_PLUS = 63,
    KEY_COMMA = 64,
    KEY_MINUS = 65,
    KEY_PERIOD = 66,
    KEY_CAPSLOCK = 67,
    KEY_SHIFT = 68,
    KEY_CTRL = 69,
    KEY_ALT = 70,
    KEY_OEM1 = 71,
    KEY_OEM2 = 72,
    KEY_OEM3 = 73,
    KEY_OEM4 = 74,
    KEY_OEM5 = 75,
    KEY_OEM6 = 76,
    KEY_OEM7 = 77,
    KEY_OEM8 = 78,
};

// Engine key code per Windows virtual-key code, -1 for keys the engine does not report.
extern const std::array<int, 256> KeyMap;

// KeyMap lookup that treats codes outside 0..255 as unreported.
int KeyCodeFromVirtualKey(int virtualKey);

// The Windows virtual-key code a key at this position produces (US layout), 0 for none.
// The keypad follows NumLock as Windows does: on gives VK_NUMPADn, off the navigation keys.
int VirtualKeyFromScancode(SDL_Scancode scancode, bool numLock);

} // namespace tovrak::video
