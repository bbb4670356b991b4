// Binds a keycode that the X server's keymap leaves empty to a keysym for as long as the object
// lives, so tests can type characters the default US keymap has no key for.
#pragma once

#include <X11/Xlib.h>

namespace tovrak::test {

class SpareKey {
  public:
    SpareKey(Display *display, KeySym sym) : display_(display) {
        int minCode = 0, maxCode = 0;
        XDisplayKeycodes(display, &minCode, &maxCode);
        for (int code = maxCode; code >= minCode && !code_; --code) {
            int perCode = 0;
            KeySym *syms = XGetKeyboardMapping(display, static_cast<KeyCode>(code), 1, &perCode);
            bool empty = true;
            for (int i = 0; i < perCode; ++i)
                if (syms[i] != NoSymbol) empty = false;
            XFree(syms);
            if (empty) code_ = static_cast<unsigned>(code);
        }
        if (!code_) return;
        KeySym both[2] = {sym, sym};
        XChangeKeyboardMapping(display, static_cast<int>(code_), 2, both, 1);
        XSync(display, False);
    }
    ~SpareKey() {
        if (!code_) return;
        KeySym none[2] = {NoSymbol, NoSymbol};
        XChangeKeyboardMapping(display_, static_cast<int>(code_), 2, none, 1);
        XSync(display_, False);
    }
    SpareKey(const SpareKey &) = delete;
    SpareKey &operator=(const SpareKey &) = delete;

    // 0 when the keymap has no empty keycode.
    unsigned code() const { return code_; }

  private:
    Display *display_;
    unsigned code_ = 0;
};

} // namespace tovrak::test
