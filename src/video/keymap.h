// Engine key codes, the table from Windows virtual-key codes to them, and the translation from
// SDL scancodes to virtual-key codes that feeds the table. Every key the engine reports is one
// row of TOVRAK_KEYS: its script name, engine code, virtual key and SDL scancode.
#pragma once

#include <array>

#include <SDL2/SDL_scancode.h>

namespace tovrak::video {

// ROW(name, code, virtual key, scancode). Codes are dense from 0 in row order; the keypad rows
// are the keys with Num Lock on (off, the keypad acts as the navigation keys above).
#define TOVRAK_KEYS(ROW)                                                                           \
    ROW(A, 0x00, 0x41, A)                                                                          \
    ROW(B, 0x01, 0x42, B)                                                                          \
    ROW(C, 0x02, 0x43, C)                                                                          \
    ROW(D, 0x03, 0x44, D)                                                                          \
    ROW(E, 0x04, 0x45, E)                                                                          \
    ROW(F, 0x05, 0x46, F)                                                                          \
    ROW(G, 0x06, 0x47, G)                                                                          \
    ROW(H, 0x07, 0x48, H)                                                                          \
    ROW(I, 0x08, 0x49, I)                                                                          \
    ROW(J, 0x09, 0x4A, J)                                                                          \
    ROW(K, 0x0A, 0x4B, K)                                                                          \
    ROW(L, 0x0B, 0x4C, L)                                                                          \
    ROW(M, 0x0C, 0x4D, M)                                                                          \
    ROW(N, 0x0D, 0x4E, N)                                                                          \
    ROW(O, 0x0E, 0x4F, O)                                                                          \
    ROW(P, 0x0F, 0x50, P)                                                                          \
    ROW(Q, 0x10, 0x51, Q)                                                                          \
    ROW(R, 0x11, 0x52, R)                                                                          \
    ROW(S, 0x12, 0x53, S)                                                                          \
    ROW(T, 0x13, 0x54, T)                                                                          \
    ROW(U, 0x14, 0x55, U)                                                                          \
    ROW(V, 0x15, 0x56, V)                                                                          \
    ROW(W, 0x16, 0x57, W)                                                                          \
    ROW(X, 0x17, 0x58, X)                                                                          \
    ROW(Y, 0x18, 0x59, Y)                                                                          \
    ROW(Z, 0x19, 0x5A, Z)                                                                          \
    ROW(0, 0x1A, 0x30, 0)                                                                          \
    ROW(1, 0x1B, 0x31, 1)                                                                          \
    ROW(2, 0x1C, 0x32, 2)                                                                          \
    ROW(3, 0x1D, 0x33, 3)                                                                          \
    ROW(4, 0x1E, 0x34, 4)                                                                          \
    ROW(5, 0x1F, 0x35, 5)                                                                          \
    ROW(6, 0x20, 0x36, 6)                                                                          \
    ROW(7, 0x21, 0x37, 7)                                                                          \
    ROW(8, 0x22, 0x38, 8)                                                                          \
    ROW(9, 0x23, 0x39, 9)                                                                          \
    ROW(F1, 0x24, 0x70, F1)                                                                        \
    ROW(F2, 0x25, 0x71, F2)                                                                        \
    ROW(F3, 0x26, 0x72, F3)                                                                        \
    ROW(F4, 0x27, 0x73, F4)                                                                        \
    ROW(F5, 0x28, 0x74, F5)                                                                        \
    ROW(F6, 0x29, 0x75, F6)                                                                        \
    ROW(F7, 0x2A, 0x76, F7)                                                                        \
    ROW(F8, 0x2B, 0x77, F8)                                                                        \
    ROW(F9, 0x2C, 0x78, F9)                                                                        \
    ROW(F10, 0x2D, 0x79, F10)                                                                      \
    ROW(F11, 0x2E, 0x7A, F11)                                                                      \
    ROW(F12, 0x2F, 0x7B, F12)                                                                      \
    ROW(TAB, 0x30, 0x09, TAB)                                                                      \
    ROW(BACKSPACE, 0x31, 0x08, BACKSPACE)                                                          \
    ROW(ENTER, 0x32, 0x0D, RETURN)                                                                 \
    ROW(ESCAPE, 0x33, 0x1B, ESCAPE)                                                                \
    ROW(SPACE, 0x34, 0x20, SPACE)                                                                  \
    ROW(PAGEUP, 0x35, 0x21, PAGEUP)                                                                \
    ROW(PAGEDOWN, 0x36, 0x22, PAGEDOWN)                                                            \
    ROW(HOME, 0x37, 0x24, HOME)                                                                    \
    ROW(END, 0x38, 0x23, END)                                                                      \
    ROW(LEFT, 0x39, 0x25, LEFT)                                                                    \
    ROW(UP, 0x3A, 0x26, UP)                                                                        \
    ROW(RIGHT, 0x3B, 0x27, RIGHT)                                                                  \
    ROW(DOWN, 0x3C, 0x28, DOWN)                                                                    \
    ROW(INSERT, 0x3D, 0x2D, INSERT)                                                                \
    ROW(DELETE, 0x3E, 0x2E, DELETE)                                                                \
    ROW(PLUS, 0x3F, 0xBB, EQUALS)                                                                  \
    ROW(COMMA, 0x40, 0xBC, COMMA)                                                                  \
    ROW(MINUS, 0x41, 0xBD, MINUS)                                                                  \
    ROW(PERIOD, 0x42, 0xBE, PERIOD)                                                                \
    ROW(CAPSLOCK, 0x43, 0x14, CAPSLOCK)                                                            \
    ROW(SHIFT, 0x44, 0x10, LSHIFT)                                                                 \
    ROW(CTRL, 0x45, 0x11, LCTRL)                                                                   \
    ROW(ALT, 0x46, 0x12, LALT)                                                                     \
    ROW(OEM1, 0x47, 0xBA, SEMICOLON)                                                               \
    ROW(OEM2, 0x48, 0xBF, SLASH)                                                                   \
    ROW(OEM3, 0x49, 0xC0, GRAVE)                                                                   \
    ROW(OEM4, 0x4A, 0xDB, LEFTBRACKET)                                                             \
    ROW(OEM5, 0x4B, 0xDC, BACKSLASH)                                                               \
    ROW(OEM6, 0x4C, 0xDD, RIGHTBRACKET)                                                            \
    ROW(OEM7, 0x4D, 0xDE, APOSTROPHE)                                                              \
    ROW(OEM8, 0x4E, 0xE2, NONUSBACKSLASH)                                                          \
    ROW(KP_0, 0x4F, 0x60, KP_0)                                                                    \
    ROW(KP_1, 0x50, 0x61, KP_1)                                                                    \
    ROW(KP_2, 0x51, 0x62, KP_2)                                                                    \
    ROW(KP_3, 0x52, 0x63, KP_3)                                                                    \
    ROW(KP_4, 0x53, 0x64, KP_4)                                                                    \
    ROW(KP_5, 0x54, 0x65, KP_5)                                                                    \
    ROW(KP_6, 0x55, 0x66, KP_6)                                                                    \
    ROW(KP_7, 0x56, 0x67, KP_7)                                                                    \
    ROW(KP_8, 0x57, 0x68, KP_8)                                                                    \
    ROW(KP_9, 0x58, 0x69, KP_9)                                                                    \
    ROW(KP_DECIMAL, 0x59, 0x6E, KP_PERIOD)                                                         \
    ROW(KP_MULTIPLY, 0x5A, 0x6A, KP_MULTIPLY)                                                      \
    ROW(KP_PLUS, 0x5B, 0x6B, KP_PLUS)                                                              \
    ROW(KP_MINUS, 0x5C, 0x6D, KP_MINUS)                                                            \
    ROW(KP_DIVIDE, 0x5D, 0x6F, KP_DIVIDE)                                                          \
    ROW(CLEAR, 0x5E, 0x0C, CLEAR)

// The values run from KEY_A = 0 to KEY_CLEAR = 0x5E and serve directly as array indices: the
// held-key counts and the per-frame press flags both have one slot per code. Negative numbers stay
// free for "no key", which is how -1 is used in KeyMap and in the record of held scancodes. The
// enum is unscoped, so a value converts to int without a cast when it is used as an index or
// compared with a code. Scripts see the same names and numbers, because the keyboard constants are
// generated from the same rows.
enum KeyCode {
// Takes all four columns because each row supplies four, but uses only the name and the code. The
// KEY_ prefix is needed for the digit rows, whose names are no identifiers by themselves: the row
// for 0 becomes KEY_0 = 0x1A. Since the name is used only beside ##, it is not macro-expanded
// first, so a name such as DELETE survives even where a system header defines a macro called that.
// Each row ends in a comma, the last one included, which an enumerator list allows.
#define TOVRAK_KEY_ENUM(name, code, virtualKey, scancode) KEY_##name = code,
    // A new key is best added after CLEAR with the next code, 0x5F. A row put in the middle forces
    // every later row to be renumbered, which changes the values of those constants; without
    // renumbering, the static_assert in keymap.cpp stops the build, as it compares each code with
    // its row's position. A repeated name fails to compile here. A repeated virtual key or
    // scancode does not: the tables in keymap.cpp are filled in row order, so the later row
    // replaces the earlier one without a message.
    TOVRAK_KEYS(TOVRAK_KEY_ENUM)
#undef TOVRAK_KEY_ENUM
};

// Each row turns into +1 whatever its columns hold, so three rows would expand to 0 +1 +1 +1,
// which is 3. This counts rows and does not look at codes. It equals the highest code plus one
// only while the codes have no gaps: if the list skipped 0x5F and ended with 0x60, the count would
// be 96 and index 96 would lie just past an array of that size. The check on the row order in
// keymap.cpp rules that out.
#define TOVRAK_KEY_COUNT(name, code, virtualKey, scancode) +1
// The 95 rows give 95, so valid codes are 0 to 94 and range checks must use < and not <=. The
// leading 0 keeps the expression complete even for an empty list. Being constexpr, the count can
// size std::array members and bound the compile-time loop over the rows. Those arrays grow with
// the list when a row is added, so no size has to be changed by hand, but everything that includes
// this header must be rebuilt together to agree on it.
constexpr int KEY_CODE_COUNT = 0 TOVRAK_KEYS(TOVRAK_KEY_COUNT);
#undef TOVRAK_KEY_COUNT

// Engine key code per Windows virtual-key code, -1 for keys the engine does not report.
extern const std::array<int, 256> KeyMap;

// KeyMap lookup that treats codes outside 0..255 as unreported.
int KeyCodeFromVirtualKey(int virtualKey);

// The Windows virtual-key code a key at this position produces (US layout), 0 for none.
// The keypad follows NumLock as Windows does: on gives VK_NUMPADn, off the navigation keys.
int VirtualKeyFromScancode(SDL_Scancode scancode, bool numLock);

} // namespace tovrak::video
