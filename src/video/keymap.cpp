#include "video/keymap.h"

#include <array>

namespace tovrak::video {

namespace {

// Windows virtual-key codes of keys that are no row of TOVRAK_KEYS, or that more than one
// scancode produces.
enum : int {
    VK_CLEAR = 0x0C,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,
    VK_PAUSE = 0x13,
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
    VK_F13 = 0x7C,
    VK_NUMLOCK = 0x90,
    VK_SCROLL = 0x91,
    VK_OEM_5 = 0xDC,
};

struct KeyRow {
    int code;
    int virtualKey;
    SDL_Scancode scancode;
};

constexpr KeyRow kKeys[] = {
#define TOVRAK_KEY_ROW(name, code, virtualKey, scancode)                                           \
    {code, virtualKey, SDL_SCANCODE_##scancode},
    TOVRAK_KEYS(TOVRAK_KEY_ROW)
#undef TOVRAK_KEY_ROW
};

constexpr bool CodesAreDense() {
    for (int i = 0; i < KEY_CODE_COUNT; ++i)
        if (kKeys[i].code != i) return false;
    return true;
}
static_assert(CodesAreDense(), "key codes follow the row order");

constexpr std::array<int, 256> BuildKeyMap() {
    std::array<int, 256> map{};
    for (int &entry : map)
        entry = -1;
    for (const KeyRow &key : kKeys)
        map[key.virtualKey] = key.code;
    return map;
}

// Scancodes that are no row's own: the second key of a pair, and keys the engine does not
// report (their virtual key maps to -1).
constexpr struct {
    SDL_Scancode scancode;
    int virtualKey;
} kOtherScancodes[] = {
    {SDL_SCANCODE_KP_ENTER, VK_RETURN},
    {SDL_SCANCODE_RSHIFT, VK_SHIFT},
    {SDL_SCANCODE_RCTRL, VK_CONTROL},
    {SDL_SCANCODE_RALT, VK_MENU},
    {SDL_SCANCODE_NONUSHASH, VK_OEM_5}, // the same physical key as backslash
    {SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT},
    {SDL_SCANCODE_SCROLLLOCK, VK_SCROLL},
    {SDL_SCANCODE_PAUSE, VK_PAUSE},
    {SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK},
    {SDL_SCANCODE_APPLICATION, VK_APPS},
    {SDL_SCANCODE_LGUI, VK_LWIN},
    {SDL_SCANCODE_RGUI, VK_RWIN},
};

constexpr std::array<int, SDL_NUM_SCANCODES> BuildScancodeTable() {
    std::array<int, SDL_NUM_SCANCODES> table{};
    for (const KeyRow &key : kKeys)
        table[key.scancode] = key.virtualKey;
    for (const auto &other : kOtherScancodes)
        table[other.scancode] = other.virtualKey;
    for (int i = 0; i < 12; ++i)
        table[SDL_SCANCODE_F13 + i] = VK_F13 + i;
    return table;
}

constexpr std::array<int, SDL_NUM_SCANCODES> kScancodeToVirtualKey = BuildScancodeTable();

// Keypad digits and the decimal point with Num Lock off, in scancode order KP_1 ... KP_9, KP_0,
// KP_PERIOD.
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
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return 0;
    if (!numLock && scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_PERIOD)
        return kKeypadNumLockOff[scancode - SDL_SCANCODE_KP_1];
    return kScancodeToVirtualKey[scancode];
}

} // namespace tovrak::video
