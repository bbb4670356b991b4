// Real X input through XTest to a shown window: keys, the keypad and NumLock, buttons, wheel,
// capture while a button is held, Alt+F4, key repeat, text input, the key and mouse state and a
// window-manager close request.
// Runs on an X server of its own, since it moves the pointer and types into whatever has focus.
#include <chrono>
#include <thread>
#include <vector>

// gtest first: the X headers define macros (None, Bool, ...) that its templates trip over.
#include "video_test_support.h"
#include "spare_key.h"
#include "synthetic_events.h"
#include "x_client.h"

#include "video/events.h"
#include "video/input_state.h"
#include "video/keymap.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace tovrak::video {

namespace testing {
namespace {

using Events = std::vector<WindowEvent>;

// The fixture opens a second connection to the X server and injects input there, so events reach
// the window through the server and SDL as a real device's would. Tests send input, wait in
// Collect() and compare the queue or the state.
class InputTest : public VideoTest {
  protected:
    void SetUp() override {
        VideoTest::SetUp();
        ASSERT_TRUE(SetWindowMode(640, 480, false));
        // The connection is tried up to 20 times, 10 ms apart, before the test gives up.
        for (int i = 0; i < 20 && !display_; ++i) {
            display_ = XOpenDisplay(nullptr);
            if (!display_) SDL_Delay(10);
        }
        ASSERT_NE(display_, nullptr);
        const VideoState &state = GetVideoState();
        // XTest takes screen positions, so the window's corner is worked out on the basis that it
        // is centred. On a 1280 x 1024 screen that would be (320, 272).
        left_ = (state.defaultMode.width - 640) / 2;
        top_ = (state.defaultMode.height - 480) / 2;
        // Fake keys go to whichever window has the focus, so nothing may be sent before this one
        // is active. The wait lasts about two seconds at most.
        for (int i = 0; i < 400 && !IsWindowActive(); ++i)
            Settle(5);
        ASSERT_TRUE(IsWindowActive());
        SetNumLock(false);
        // Events caused by the set-up must arrive before the queue is cleared. Without this pause
        // they could turn up later among a test's own events.
        Settle(50);
        ClearWindowEventQueue();
    }
    void TearDown() override {
        // TearDown also runs when an ASSERT in SetUp failed, so the connection may never have been
        // opened.
        if (display_) {
            // Num Lock belongs to the X server and outlives the window, so it is switched off for
            // whatever runs next.
            SetNumLock(false);
            XCloseDisplay(display_);
        }
        VideoTest::TearDown();
    }

    // Pumps for a while so that everything the server sent has arrived.
    void Settle(int milliseconds = 100) {
        XSync(display_ ? display_ : nullptr, False);
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        // The body runs before the time is checked, so messages are pumped at least once however
        // short the wait.
        do {
            ProcessWindowMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        } while (std::chrono::steady_clock::now() < end);
    }

    // Waits until at least count events are queued (or a generous deadline), then a little
    // more to catch any that should not be there.
    Events Collect(std::size_t count) {
        // The server must have handled the injected input before the wait starts.
        XSync(display_, False);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // When too few events come, the loop ends after five seconds and the caller's comparison
        // fails, so a missing event does not hang the run.
        while (GetQueuedWindowEventCount() < count && std::chrono::steady_clock::now() < deadline) {
            ProcessWindowMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        Settle(100);
        // Draining leaves the queue empty, so every Collect() returns only what came since the
        // last one. Collect(0) just listens for 100 ms.
        return Drain();
    }

    void KeyCodeEvent(unsigned keycode, bool down) {
        tovrak::test::FakeKey(display_, keycode, down);
    }
    void Tap(unsigned keycode) {
        KeyCodeEvent(keycode, true);
        KeyCodeEvent(keycode, false);
    }
    // Looks up which key carries the symbol in the server's current keymap; 0 means that none
    // does.
    unsigned Code(KeySym sym) { return XKeysymToKeycode(display_, sym); }

    bool NumLockOn() {
        unsigned state = 0;
        XkbGetIndicatorState(display_, XkbUseCoreKbd, &state);
        return (state & 2u) != 0; // indicator 1 is NumLock on the default keymap
    }
    void SetNumLock(bool on) {
        // A tap toggles the lock, so it is sent only when the present state differs from the
        // wanted one.
        if (NumLockOn() != on) Tap(kNumLock);
        XSync(display_, False);
    }

    void MoveTo(int x, int y) { // window coordinates
        // The window's corner is added to get screen coordinates. Negative values or values past
        // 640 x 480 are allowed and put the pointer outside the window.
        XTestFakeMotionEvent(display_, -1, left_ + x, top_ + y, CurrentTime);
        XFlush(display_);
    }
    void Button(unsigned button, bool down) {
        XTestFakeButtonEvent(display_, button, down ? True : False, CurrentTime);
        XFlush(display_);
    }

    // What a window manager sends when the user closes the window.
    void SendDeleteRequest() {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        ASSERT_TRUE(SDL_GetWindowWMInfo(GetVideoState().window, &info));
        // The request goes out over the test's own connection, as it would from another client,
        // and reaches SDL as an ordinary message.
        tovrak::test::SendDeleteWindow(display_, info.info.x11.window);
    }

    // This is a raw keycode, passed to Tap() without a keysym lookup.
    static constexpr unsigned kNumLock = 77;
    Display *display_ = nullptr;
    int left_ = 0, top_ = 0;
};

struct KeyCase {
    KeySym sym;
    int keyCode; // -1: no event
};

TEST_F(InputTest, KeysArriveWithTheirKeyCodes) {
    const KeyCase cases[] = {
        {XK_a, KEY_A},
        {XK_z, KEY_Z},
        {XK_0, KEY_0},
        {XK_1, KEY_1},
        {XK_9, KEY_9},
        {XK_F1, KEY_F1},
        {XK_F5, KEY_F5},
        {XK_F10, KEY_F10},
        {XK_F12, KEY_F12},
        {XK_Return, KEY_ENTER},
        {XK_Escape, KEY_ESCAPE},
        {XK_space, KEY_SPACE},
        {XK_Tab, KEY_TAB},
        {XK_BackSpace, KEY_BACKSPACE},
        {XK_comma, KEY_COMMA},
        {XK_period, KEY_PERIOD},
        {XK_minus, KEY_MINUS},
        {XK_equal, KEY_PLUS},
        {XK_semicolon, KEY_OEM1},
        {XK_slash, KEY_OEM2},
        {XK_grave, KEY_OEM3},
        {XK_bracketleft, KEY_OEM4},
        {XK_backslash, KEY_OEM5},
        {XK_bracketright, KEY_OEM6},
        {XK_apostrophe, KEY_OEM7},
        {XK_Shift_L, KEY_SHIFT},
        {XK_Shift_R, KEY_SHIFT},
        {XK_Control_L, KEY_CTRL},
        {XK_Control_R, KEY_CTRL},
        {XK_Alt_L, KEY_ALT},
        {XK_Home, KEY_HOME},
        {XK_End, KEY_END},
        {XK_Prior, KEY_PAGEUP},
        {XK_Next, KEY_PAGEDOWN},
        {XK_Insert, KEY_INSERT},
        {XK_Delete, KEY_DELETE},
        {XK_Left, KEY_LEFT},
        {XK_Up, KEY_UP},
        {XK_Right, KEY_RIGHT},
        {XK_Down, KEY_DOWN},
        {XK_Super_L, -1},
        {XK_Menu, -1},
        {XK_Scroll_Lock, -1},
        {XK_Pause, -1},
    };
    Events expected;
    // Keys marked -1 are tapped like the others but add nothing to the expected list. An event
    // from one of them would therefore show up as a surplus entry and fail the comparison.
    for (const KeyCase &c : cases) {
        unsigned keycode = Code(c.sym);
        // A symbol the keymap lacks stops the test here and is named, instead of surfacing as a
        // puzzling difference between two long lists.
        ASSERT_NE(keycode, 0u) << XKeysymToString(c.sym);
        Tap(keycode);
        if (c.keyCode != -1) {
            expected.push_back({WE_KEY_PRESS, c.keyCode, 0});
            expected.push_back({WE_KEY_RELEASE, c.keyCode, 0});
        }
    }
    Tap(Code(XK_Scroll_Lock)); // back to how it was
    EXPECT_EQ(Collect(expected.size()), expected);
}

TEST_F(InputTest, CapsLockIsReportedBothWays) {
    // Apart in time: SDL takes a release and a press of one key at the same instant for
    // auto-repeat.
    Tap(Code(XK_Caps_Lock));
    Settle(20);
    Tap(Code(XK_Caps_Lock));
    // The lock is toggled twice and ends as it began. Each tap must give a full press and release,
    // whether it turns the lock on or off.
    Events expected = {{WE_KEY_PRESS, KEY_CAPSLOCK, 0},
                       {WE_KEY_RELEASE, KEY_CAPSLOCK, 0},
                       {WE_KEY_PRESS, KEY_CAPSLOCK, 0},
                       {WE_KEY_RELEASE, KEY_CAPSLOCK, 0}};
    EXPECT_EQ(Collect(expected.size()), expected);
}

// Evdev keycodes of the keypad.
constexpr unsigned kKeypad0 = 90, kKeypad5 = 84, kKeypad8 = 80, kKeypadEnter = 104,
                   kKeypadPlus = 86, kKeypadMinus = 82, kKeypadMultiply = 63, kKeypadDivide = 106,
                   kKeypadDecimal = 91;

TEST_F(InputTest, KeypadFollowsNumLock) {
    // SetUp left Num Lock off, so the digit keys act as navigation keys. The 5 in the middle gives
    // KEY_CLEAR, and Enter has the same code in both modes.
    Tap(kKeypad8);
    Tap(kKeypad5);
    Tap(kKeypad0);
    Tap(kKeypadEnter);
    Tap(kKeypadDecimal);
    Events expected = {{WE_KEY_PRESS, KEY_UP, 0},     {WE_KEY_RELEASE, KEY_UP, 0},
                       {WE_KEY_PRESS, KEY_CLEAR, 0},  {WE_KEY_RELEASE, KEY_CLEAR, 0},
                       {WE_KEY_PRESS, KEY_INSERT, 0}, {WE_KEY_RELEASE, KEY_INSERT, 0},
                       {WE_KEY_PRESS, KEY_ENTER, 0},  {WE_KEY_RELEASE, KEY_ENTER, 0},
                       {WE_KEY_PRESS, KEY_DELETE, 0}, {WE_KEY_RELEASE, KEY_DELETE, 0}};
    EXPECT_EQ(Collect(expected.size()), expected);

    // The tap that turns the lock on is not followed by a clear. As the list below has no entry
    // for it, the test also requires that Num Lock itself queues no event.
    SetNumLock(true);
    ASSERT_TRUE(NumLockOn());
    Tap(kKeypad8);
    Tap(kKeypad5);
    Tap(kKeypad0);
    Tap(kKeypadEnter);
    Tap(kKeypadDecimal);
    expected = {{WE_KEY_PRESS, KEY_KP_8, 0},       {WE_KEY_RELEASE, KEY_KP_8, 0},
                {WE_KEY_PRESS, KEY_KP_5, 0},       {WE_KEY_RELEASE, KEY_KP_5, 0},
                {WE_KEY_PRESS, KEY_KP_0, 0},       {WE_KEY_RELEASE, KEY_KP_0, 0},
                {WE_KEY_PRESS, KEY_ENTER, 0},      {WE_KEY_RELEASE, KEY_ENTER, 0},
                {WE_KEY_PRESS, KEY_KP_DECIMAL, 0}, {WE_KEY_RELEASE, KEY_KP_DECIMAL, 0}};
    EXPECT_EQ(Collect(expected.size()), expected);
}

TEST_F(InputTest, KeypadOperatorsWithAndWithoutNumLock) {
    // The operators must give the same codes in both modes, so the same expectations are built in
    // each round. The mode is printed on failure to tell the rounds apart.
    for (bool numLock : {false, true}) {
        SetNumLock(numLock);
        Settle(20);
        ClearWindowEventQueue();
        Events expected;
        const struct {
            unsigned keycode;
            int key;
        } keys[] = {{kKeypadPlus, KEY_KP_PLUS},
                    {kKeypadMinus, KEY_KP_MINUS},
                    {kKeypadMultiply, KEY_KP_MULTIPLY},
                    {kKeypadDivide, KEY_KP_DIVIDE}};
        for (const auto &key : keys) {
            Tap(key.keycode);
            expected.push_back({WE_KEY_PRESS, key.key, 0});
            expected.push_back({WE_KEY_RELEASE, key.key, 0});
        }
        EXPECT_EQ(Collect(expected.size()), expected) << numLock;
    }
}

TEST_F(InputTest, AltF4QueuesACloseAndThePress) {
    KeyCodeEvent(Code(XK_Alt_L), true);
    Tap(Code(XK_F4));
    KeyCodeEvent(Code(XK_Alt_L), false);
    // The close comes before the F4 press in the queue, and the press is still delivered. Alt is
    // held around the tap, so its own press and release enclose the rest.
    Events expected = {{WE_KEY_PRESS, KEY_ALT, 0},
                       {WE_WINDOW_CLOSE, 0, 0},
                       {WE_KEY_PRESS, KEY_F4, 0},
                       {WE_KEY_RELEASE, KEY_F4, 0},
                       {WE_KEY_RELEASE, KEY_ALT, 0}};
    EXPECT_EQ(Collect(expected.size()), expected);
    // The close is only an event for the program to act on; the window itself must still be shown.
    EXPECT_TRUE(SDL_GetWindowFlags(GetVideoState().window) & SDL_WINDOW_SHOWN);
}

TEST_F(InputTest, HeldKeyRepeatsItsPress) {
    KeyCodeEvent(Code(XK_a), true);
    // That leaves roughly 800 ms of repeating, enough for many repeats.
    Settle(1500); // the server starts repeating after about 660 ms
    EXPECT_TRUE(IsKeyDown(KEY_A));
    KeyCodeEvent(Code(XK_a), false);
    Events events = Collect(1);
    // At least the press, one repeat and the release are needed. The exact number depends on the
    // server's timing, so only the pattern is checked.
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events[0], (WindowEvent{WE_KEY_PRESS, KEY_A, 0}));
    // The bound i + 1 leaves out the last event, which is the release. Everything between it and
    // the first press must carry the repeat mark 1.
    for (std::size_t i = 1; i + 1 < events.size(); ++i)
        EXPECT_EQ(events[i], (WindowEvent{WE_KEY_PRESS, KEY_A, 1})) << i;
    EXPECT_EQ(events.back(), (WindowEvent{WE_KEY_RELEASE, KEY_A, 0}));
    EXPECT_FALSE(IsKeyDown(KEY_A));
}

TEST_F(InputTest, RepeatOffGivesOnePressForAHeldKey) {
    SetKeyRepeat(false);
    KeyCodeEvent(Code(XK_b), true);
    // Held well past the 660 ms after which the server starts repeating, so repeats do occur and
    // have to be dropped.
    Settle(1200);
    EXPECT_TRUE(IsKeyDown(KEY_B));
    KeyCodeEvent(Code(XK_b), false);
    EXPECT_EQ(Collect(2), (Events{{WE_KEY_PRESS, KEY_B, 0}, {WE_KEY_RELEASE, KEY_B, 0}}));
    EXPECT_FALSE(IsKeyDown(KEY_B));
    // The held-key test depends on repeats, so the switch is turned back on.
    SetKeyRepeat(true);
}

TEST_F(InputTest, KeyStateAcrossPressAndRelease) {
    // The two arrays run in parallel: each symbol's key code is at the same index. Shift and Ctrl
    // are reached through one left and one right key.
    const KeySym syms[] = {XK_Shift_L, XK_Control_R, XK_q, XK_F7};
    const int keys[] = {KEY_SHIFT, KEY_CTRL, KEY_Q, KEY_F7};
    for (KeySym sym : syms)
        KeyCodeEvent(Code(sym), true);
    // The events themselves are not looked at. The call waits until the four presses have been
    // handled, and emptying the queue leaves the key state alone.
    Collect(4);
    for (int key : keys)
        EXPECT_TRUE(IsKeyDown(key)) << key;
    EXPECT_FALSE(IsKeyDown(KEY_W));
    for (KeySym sym : syms)
        KeyCodeEvent(Code(sym), false);
    Collect(4);
    for (int key : keys)
        EXPECT_FALSE(IsKeyDown(key)) << key;
}

using tovrak::test::SpareKey;

WindowEvent Text(const char *text) {
    WindowEvent event{WE_TEXT_INPUT, 0, 0};
    // Copying stops at the null byte or at MAX_EVENT_TEXT, whichever comes first, so longer text
    // is cut and not written past the buffer.
    for (std::size_t i = 0; text[i] && i < MAX_EVENT_TEXT; ++i)
        event.text[i] = text[i];
    return event;
}

// Typing gives key events as well as text. Filtering keeps the order of the texts and leaves the
// key events out of the comparison.
Events TextEvents(const Events &events) {
    Events texts;
    for (const WindowEvent &event : events)
        if (event.type == WE_TEXT_INPUT) texts.push_back(event);
    return texts;
}

TEST_F(InputTest, TextInputGivesUtf8OnlyWhileStarted) {
    SpareKey accented(display_, XK_eacute);
    ASSERT_NE(accented.code(), 0u);
    // The keymap change needs time to reach SDL before the new key is used.
    Settle(50);
    Tap(Code(XK_a));
    Tap(accented.code());
    // Text input has not been started yet, so neither key may give text.
    EXPECT_EQ(TextEvents(Collect(2)), Events{});

    StartTextInput();
    Tap(accented.code());
    KeyCodeEvent(Code(XK_Shift_L), true);
    Tap(Code(XK_a));
    KeyCodeEvent(Code(XK_Shift_L), false);
    // Five is only a lower bound; Collect() goes on pumping for another 100 ms and picks up the
    // rest.
    Events events = Collect(5);
    EXPECT_EQ(TextEvents(events), (Events{Text("\xC3\xA9"), Text("A")}));
    // The key events still come, in order with the text.
    EXPECT_EQ(events.back(), (WindowEvent{WE_KEY_RELEASE, KEY_SHIFT, 0}));

    // Stopping must silence text again while the key events go on, which is why two events are
    // still waited for.
    StopTextInput();
    Tap(Code(XK_a));
    EXPECT_EQ(TextEvents(Collect(2)), Events{});
}
TEST_F(InputTest, ButtonsAndWheelNotches) {
    MoveTo(10, 20);
    // For a motion the two data fields hold x and y in window coordinates, so the screen offset
    // added by MoveTo() has to be gone again.
    EXPECT_EQ(Collect(1), (Events{{WE_MOUSE_MOTION, 10, 20}}));
    EXPECT_EQ(GetMousePosition().x, 10);
    EXPECT_EQ(GetMousePosition().y, 20);

    // X numbers the left, middle and right buttons 1 to 3 and uses 4 to 7 for the wheel, so the
    // two side buttons are 8 and 9.
    const unsigned buttons[] = {1, 2, 3, 8, 9};
    const int codes[] = {MOUSE_BUTTON_LEFT, MOUSE_BUTTON_MIDDLE, MOUSE_BUTTON_RIGHT,
                         MOUSE_BUTTON_X1, MOUSE_BUTTON_X2};
    Events expected;
    for (int i = 0; i < 5; ++i) {
        Button(buttons[i], true);
        Button(buttons[i], false);
        expected.push_back({WE_MOUSE_BUTTON_PRESS, codes[i], 0});
        expected.push_back({WE_MOUSE_BUTTON_RELEASE, codes[i], 0});
    }
    // Wheel away, toward, then the horizontal notches, which give nothing.
    for (unsigned wheel : {4u, 5u, 6u, 7u}) {
        Button(wheel, true);
        Button(wheel, false);
    }
    // A notch is 120 in the event queue but 1.0 in TakeMouseWheel(). Four wheel buttons were
    // pressed, yet only the two vertical ones have entries.
    expected.push_back({WE_MOUSE_WHEEL_MOTION, 120, 0});
    expected.push_back({WE_MOUSE_WHEEL_MOTION, -120, 0});
    EXPECT_EQ(Collect(expected.size()), expected);
    EXPECT_EQ(TakeMouseWheel(), 0.0); // one away, one toward

    Button(4, true);
    Button(4, false);
    Button(4, true);
    Button(4, false);
    Collect(2);
    // Two notches away add up to 2.0, and reading the total clears it.
    EXPECT_EQ(TakeMouseWheel(), 2.0);
    EXPECT_EQ(TakeMouseWheel(), 0.0);
}

TEST_F(InputTest, ButtonStateAndPositionFollowTheMouse) {
    MoveTo(30, 40);
    Collect(1);
    Button(1, true);
    Button(3, true);
    MoveTo(200, 150);
    // Two presses and one motion are waited for, so the state below reflects all three.
    Collect(3);
    EXPECT_TRUE(IsMouseButtonDown(MOUSE_BUTTON_LEFT));
    EXPECT_TRUE(IsMouseButtonDown(MOUSE_BUTTON_RIGHT));
    EXPECT_FALSE(IsMouseButtonDown(MOUSE_BUTTON_MIDDLE));
    EXPECT_EQ(GetMousePosition().x, 200);
    EXPECT_EQ(GetMousePosition().y, 150);
    Button(3, false);
    Button(1, false);
    Collect(2);
    EXPECT_FALSE(IsMouseButtonDown(MOUSE_BUTTON_LEFT));
    EXPECT_FALSE(IsMouseButtonDown(MOUSE_BUTTON_RIGHT));
}

// SDL repeats a motion when the grab changes, and on leaving reports the pointer clamped to
// the window edge; neither is a position the script could misread.
Events WithoutRepeatedMotion(const Events &events) {
    Events result;
    // Each motion is compared with the last event kept, so a run of equal motions shrinks to one.
    // The same position after a button event is kept, because that event lies in between.
    for (const WindowEvent &event : events)
        if (result.empty() || event.type != WE_MOUSE_MOTION || !(event == result.back()))
            result.push_back(event);
    return result;
}

void ExpectInsideWindow(const Events &events) {
    for (const WindowEvent &event : events) {
        // Anything other than a motion fails too, so a stray press or release cannot slip through.
        // Positions run from 0 to 639 and 0 to 479, the last pixel included.
        EXPECT_EQ(event.type, WE_MOUSE_MOTION);
        EXPECT_GE(event.data1, 0);
        EXPECT_LE(event.data1, 639);
        EXPECT_GE(event.data2, 0);
        EXPECT_LE(event.data2, 479);
    }
}

TEST_F(InputTest, MotionOutsideTheWindowWhileAButtonIsHeld) {
    MoveTo(100, 100);
    Collect(1);
    Button(1, true);
    // While the button is held the window captures the mouse, so positions outside arrive
    // unclamped, negative ones included.
    MoveTo(-3, 50);
    MoveTo(700, 500);
    Button(1, false);
    Events expected = {{WE_MOUSE_BUTTON_PRESS, MOUSE_BUTTON_LEFT, 0},
                       {WE_MOUSE_MOTION, -3, 50},
                       {WE_MOUSE_MOTION, 700, 500},
                       {WE_MOUSE_BUTTON_RELEASE, MOUSE_BUTTON_LEFT, 0}};
    Events events = WithoutRepeatedMotion(Collect(expected.size()));
    // The iterators below step four events in, which is only valid if that many exist, so a
    // shorter list has to end the test here.
    ASSERT_GE(events.size(), expected.size());
    EXPECT_EQ(Events(events.begin(), events.begin() + 4), expected);
    // Whatever follows the release may only be motion reported at positions inside the window.
    ExpectInsideWindow(Events(events.begin() + 4, events.end()));

    // Released: the capture is gone, so motion outside reaches the window no more.
    MoveTo(-20, 50);
    MoveTo(-30, 60);
    // No particular event is due, so this just listens for a moment. An empty list passes as well.
    ExpectInsideWindow(Collect(0));
}

TEST_F(InputTest, AnyButtonReleaseEndsTheCapture) {
    MoveTo(100, 100);
    Collect(1);
    Button(1, true);
    Button(3, true);
    Button(3, false); // left still held
    Collect(3);
    // The right button's release has already ended the capture, although the left one is still
    // down.
    EXPECT_FALSE(SDL_GetWindowFlags(GetVideoState().window) & SDL_WINDOW_MOUSE_CAPTURE);
    // The server keeps button state between tests, so the left button is let go before the end.
    Button(1, false);
    Collect(1);
}

TEST_F(InputTest, CloseRequestGivesExactlyOneCloseEvent) {
    SendDeleteRequest();
    // Collect() keeps listening after the first event, so a second close for the same request
    // would make the lists differ.
    EXPECT_EQ(Collect(1), (Events{{WE_WINDOW_CLOSE, 0, 0}}));
    // The window stays.
    EXPECT_TRUE(QueryWindowGeometry().mapped);
}

TEST_F(InputTest, CursorIsHiddenOverTheWindow) {
    // SDL_QUERY asks for the current setting without changing it. The cursor is expected to be
    // hidden without any call from the test.
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
}

TEST_F(InputTest, CursorCanBeShown) {
    ShowMouseCursor(true);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    // Hiding it again checks the way back and restores the setting the test above expects.
    ShowMouseCursor(false);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
}

} // namespace
} // namespace testing
} // namespace tovrak::video
