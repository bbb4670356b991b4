#include "video/keymap.h"

#include <array>

namespace tovrak::video {

namespace {

// Windows virtual-key codes used below.
enum : int {
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_CLEAR = 0x0C,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,
    VK_PAUSE = 0x13,
    VK_CAPITAL = 0x14,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_SNAPSHOT = 0x2C,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    VK_LWIN = 0x5B,
    VK_RWIN = 0x5C,
    VK_APPS = 0x5D,
    VK_NUMPAD0 = 0x60,
    VK_MULTIPLY = 0x6A,
    VK_ADD = 0x6B,
    VK_SUBTRACT = 0x6D,
    VK_DECIMAL = 0x6E,
    VK_DIVIDE = 0x6F,
    VK_F1 = 0x70,
    VK_F13 = 0x7C,
    VK_NUMLOCK = 0x90,
    VK_SCROLL = 0x91,
    VK_OEM_1 = 0xBA,
    VK_OEM_PLUS = 0xBB,
    VK_OEM_COMMA = 0xBC,
    VK_OEM_MINUS = 0xBD,
    VK_OEM_PERIOD = 0xBE,
    VK_OEM_2 = 0xBF,
    VK_OEM_3 = 0xC0,
    VK_OEM_4 = 0xDB,
    VK_OEM_5 = 0xDC,
    VK_OEM_6 = 0xDD,
    VK_OEM_7 = 0xDE,
    VK_OEM_102 = 0xE2,
};

constexpr std::array<int, 256> BuildKeyMap() {
    std::array<int, 256> map{};
    for (int &entry : map)
        entry = -1;
    for (int i = 0; i < 26; ++i)
        map[0x41 + i] = KEY_A + i;
    for (int i = 0; i < 10; ++i)
        map[0x30 + i] = KEY_0 + i;
    for (int i = 0; i < 12; ++i)
        map[VK_F1 + i] = KEY_F1 + i;
    map[VK_TAB] = KEY_TAB;
    map[VK_BACK] = KEY_BACKSPACE;
    map[VK_RETURN] = KEY_ENTER;
    map[VK_ESCAPE] = KEY_ESCAPE;
    map[VK_SPACE] = KEY_SPACE;
    map[VK_PRIOR] = KEY_PAGEUP;
    map[VK_NEXT] = KEY_PAGEDOWN;
    map[VK_HOME] = KEY_HOME;
    map[VK_END] = KEY_END;
    map[VK_LEFT] = KEY_LEFT;
    map[VK_UP] = KEY_UP;
    map[VK_RIGHT] = KEY_RIGHT;
    map[VK_DOWN] = KEY_DOWN;
    map[VK_INSERT] = KEY_INSERT;
    map[VK_DELETE] = KEY_DELETE;
    map[VK_OEM_PLUS] = KEY_PLUS;
    map[VK_OEM_COMMA] = KEY_COMMA;
    map[VK_OEM_MINUS] = KEY_MINUS;
    map[VK_OEM_PERIOD] = KEY_PERIOD;
    map[VK_CAPITAL] = KEY_CAPSLOCK;
    map[VK_SHIFT] = KEY_SHIFT;
    map[VK_CONTROL] = KEY_CTRL;
    map[VK_MENU] = KEY_ALT;
    map[VK_OEM_1] = KEY_OEM1;
    map[VK_OEM_2] = KEY_OEM2;
    map[VK_OEM_3] = KEY_OEM3;
    map[VK_OEM_4] = KEY_OEM4;
    map[VK_OEM_5] = KEY_OEM5;
    map[VK_OEM_6] = KEY_OEM6;
    map[VK_OEM_7] = KEY_OEM7;
    map[VK_OEM_102] = KEY_OEM8;
    return map;
}

// Scancodes whose virtual key does not depend on NumLock.
constexpr std::array<int, SDL_NUM_SCANCODES> BuildScancodeTable() {
    std::array<int, SDL_NUM_SCANCODES> table{};
    for (int i = 0; i < 26; ++i)
        table[SDL_SCANCODE_A + i] = 0x41 + i;
    for (int i = 0; i < 9; ++i)
        table[SDL_SCANCODE_1 + i] = 0x31 + i;
    table[SDL_SCANCODE_0] = 0x30;
    for (int i = 0; i < 12; ++i)
        table[SDL_SCANCODE_F1 + i] = VK_F1 + i;
    for (int i = 0; i < 12; ++i)
        table[SDL_SCANCODE_F13 + i] = VK_F13 + i;
    table[SDL_SCANCODE_RETURN] = VK_RETURN;
    table[SDL_SCANCODE_ESCAPE] = VK_ESCAPE;
    table[SDL_SCANCODE_BACKSPACE] = VK_BACK;
    table[SDL_SCANCODE_TAB] = VK_TAB;
    table[SDL_SCANCODE_SPACE] = VK_SPACE;
    table[SDL_SCANCODE_MINUS] = VK_OEM_MINUS;
    table[SDL_SCANCODE_EQUALS] = VK_OEM_PLUS;
    table[SDL_SCANCODE_LEFTBRACKET] = VK_OEM_4;
    table[SDL_SCANCODE_RIGHTBRACKET] = VK_OEM_6;
    table[SDL_SCANCODE_BACKSLASH] = VK_OEM_5;
    table[SDL_SCANCODE_NONUSHASH] = VK_OEM_5; // the same physical key as backslash
    table[SDL_SCANCODE_SEMICOLON] = VK_OEM_1;
    table[SDL_SCANCODE_APOSTROPHE] = VK_OEM_7;
    table[SDL_SCANCODE_GRAVE] = VK_OEM_3;
    table[SDL_SCANCODE_COMMA] = VK_OEM_COMMA;
    table[SDL_SCANCODE_PERIOD] = VK_OEM_PERIOD;
    table[SDL_SCANCODE_SLASH] = VK_OEM_2;
    table[SDL_SCANCODE_NONUSBACKSLASH] = VK_OEM_102;
    table[SDL_SCANCODE_CAPSLOCK] = VK_CAPITAL;
    table[SDL_SCANCODE_PRINTSCREEN] = VK_SNAPSHOT;
    table[SDL_SCANCODE_SCROLLLOCK] = VK_SCROLL;
    table[SDL_SCANCODE_PAUSE] = VK_PAUSE;
    table[SDL_SCANCODE_INSERT] = VK_INSERT;
    table[SDL_SCANCODE_HOME] = VK_HOME;
    table[SDL_SCANCODE_PAGEUP] = VK_PRIOR;
    table[SDL_SCANCODE_DELETE] = VK_DELETE;
    table[SDL_SCANCODE_END] = VK_END;
    table[SDL_SCANCODE_PAGEDOWN] = VK_NEXT;
    table[SDL_SCANCODE_RIGHT] = VK_RIGHT;
    table[SDL_SCANCODE_LEFT] = VK_LEFT;
    table[SDL_SCANCODE_DOWN] = VK_DOWN;
    table[SDL_SCANCODE_UP] = VK_UP;
    table[SDL_SCANCODE_NUMLOCKCLEAR] = VK_NUMLOCK;
    table[SDL_SCANCODE_KP_DIVIDE] = VK_DIVIDE;
    table[SDL_SCANCODE_KP_MULTIPLY] = VK_MULTIPLY;
    table[SDL_SCANCODE_KP_MINUS] = VK_SUBTRACT;
    table[SDL_SCANCODE_KP_PLUS] = VK_ADD;
    table[SDL_SCANCODE_KP_ENTER] = VK_RETURN;
    table[SDL_SCANCODE_APPLICATION] = VK_APPS;
    table[SDL_SCANCODE_LCTRL] = VK_CONTROL;
    table[SDL_SCANCODE_RCTRL] = VK_CONTROL;
    table[SDL_SCANCODE_LSHIFT] = VK_SHIFT;
    table[SDL_SCANCODE_RSHIFT] = VK_SHIFT;
    table[SDL_SCANCODE_LALT] = VK_MENU;
    table[SDL_SCANCODE_RALT] = VK_MENU;
    table[SDL_SCANCODE_LGUI] = VK_LWIN;
    table[SDL_SCANCODE_RGUI] = VK_RWIN;
    return table;
}

constexpr std::array<int, SDL_NUM_SCANCODES> kScancodeToVirtualKey = BuildScancodeTable();

// Keypad digits and the decimal point, in scancode order KP_1 ... KP_9, KP_0, KP_PERIOD.
constexpr int kKeypadNumLockOn[11] = {
    VK_NUMPAD0 + 1, VK_NUMPAD0 + 2, VK_NUMPAD0 + 3, VK_NUMPAD0 + 4, VK_NUMPAD0 + 5, VK_NUMPAD0 + 6,
    VK_NUMPAD0 + 7, VK_NUMPAD0 + 8, VK_NUMPAD0 + 9, VK_NUMPAD0,     VK_DECIMAL};
constexpr int kKeypadNumLockOff[11] = {VK_END,  VK_DOWN, VK_NEXT,  VK_LEFT,   VK_CLEAR, VK_RIGHT,
                                       VK_HOME, VK_UP,   VK_PRIOR, VK_INSERT, VK_DELETE};

static_assert(SDL_SCANCODE_KP_PERIOD - SDL_SCANCODE_KP_1 == 10);

} // namespace

const std::array<int, 256> KeyMap = BuildKeyMap();

int KeyCodeFromVirtualKey(int virtualKey) {
    if (virtualKey < 0 || virtualKey > 255) return -1;
    return KeyMap[virtualKey];
}

int VirtualKeyFromScancode(SDL_Scancode scancode, bool numLock) {
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_PERIOD) {
        int index = scancode - SDL_SCANCODE_KP_1;
        return numLock ? kKeypadNumLockOn[index] : kKeypadNumLockOff[index];
    }
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return 0;
    return kScancodeToVirtualKey[scancode];
}

} // namespace tovrak::video
