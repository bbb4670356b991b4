// Event translation fed with synthetic SDL events, the queue operations and its limit.
#include <SDL2/SDL.h>

#include <gtest/gtest.h>

#include "video/events.h"
#include "video/keymap.h"
#include "video/window_messages.h"

#include "synthetic_events.h"

namespace tovrak::video {
namespace {

using namespace testing;

// The event queue is shared by the whole process, so it is emptied before and after each test.
// Events left behind by one test would otherwise appear in the next one's Drain.
class EventsTest : public ::testing::Test {
  protected:
    void SetUp() override { ClearWindowEventQueue(); }
    void TearDown() override { ClearWindowEventQueue(); }
};

// The table is indexed by virtual key code and holds -1 for keys that are not reported. The count,
// 79 + 16 = 95, catches an entry added or lost; the single lookups catch entries that sit at the
// wrong index.
TEST(KeyMapTable, HasExactlyTheReportedKeys) {
    int mapped = 0;
    for (int code : KeyMap)
        if (code != -1) ++mapped;
    EXPECT_EQ(mapped, 79 + 16); // the keyboard's keys, then the keypad's
    EXPECT_EQ(mapped, KEY_CODE_COUNT);
    // Letters and digits have virtual key codes equal to their ASCII codes, so 0x41 is A and 0x30
    // is 0.
    EXPECT_EQ(KeyMap[0x41], KEY_A);
    EXPECT_EQ(KeyMap[0x5A], KEY_Z);
    EXPECT_EQ(KeyMap[0x30], KEY_0);
    EXPECT_EQ(KeyMap[0x7B], KEY_F12);
    EXPECT_EQ(KeyMap[0x24], KEY_HOME);
    EXPECT_EQ(KeyMap[0x23], KEY_END);
    EXPECT_EQ(KeyMap[0xE2], KEY_OEM8);
    EXPECT_EQ(KeyMap[0xDF], -1);
    EXPECT_EQ(KeyMap[0x60], KEY_KP_0);
    EXPECT_EQ(KeyMap[0x69], KEY_KP_9);
    EXPECT_EQ(KeyMap[0x6E], KEY_KP_DECIMAL);
    EXPECT_EQ(KeyMap[0x0C], KEY_CLEAR);
    EXPECT_EQ(KeyMap[0x6C], -1); // the separator key
    EXPECT_EQ(KeyMap[0x7C], -1); // F13
    EXPECT_EQ(KeyMap[0x90], -1); // NumLock
    // Codes just outside the table, on either side, must give -1 instead of being used as an
    // index.
    EXPECT_EQ(KeyCodeFromVirtualKey(256), -1);
    EXPECT_EQ(KeyCodeFromVirtualKey(-1), -1);
}

// One row of the translation table below: a physical key, the NumLock state sent with it, and the
// code expected in the queue.
struct KeyCase {
    SDL_Scancode scancode;
    bool numLock;
    int keyCode; // -1: no event
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of KeyCase.
// Without it a failing row would be shown as raw bytes instead of a key name.
void PrintTo(const KeyCase &c, std::ostream *out) {
    *out << SDL_GetScancodeName(c.scancode) << (c.numLock ? " NumLock" : "");
}

// WithParamInterface adds the parameter to the existing fixture, which keeps the queue clearing.
// TestWithParam would bring in a second Test base class.
class KeyTranslation : public EventsTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyTranslation, PressAndReleaseGiveTheKeyCode) {
    const KeyCase &c = GetParam();
    // NumLock travels in the event's modifier field, and both press and release carry it: the
    // keypad keys depend on it, so a release without it could give a different code from its
    // press.
    Uint16 mod = c.numLock ? KMOD_NUM : KMOD_NONE;
    DispatchWindowMessage(Key(SDL_KEYDOWN, c.scancode, mod));
    DispatchWindowMessage(Key(SDL_KEYUP, c.scancode, mod));
    std::vector<WindowEvent> expected;
    // For -1 the expected list stays empty, so the comparison also proves that nothing was queued.
    // Keypad 8 gives a press and release of KEY_KP_8 with NumLock, and of KEY_UP without it.
    if (c.keyCode != -1) expected = {{WE_KEY_PRESS, c.keyCode, 0}, {WE_KEY_RELEASE, c.keyCode, 0}};
    EXPECT_EQ(Drain(), expected);
}

// Each row runs as its own test. Several physical keys share one code, such as left and right
// Shift or the main and keypad Enter, so the queue does not tell them apart. The rows with -1 fix
// which keys stay silent. A new key code needs a row here as well as an entry in KeyMap.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTranslation,
    ::testing::Values(
        KeyCase{SDL_SCANCODE_A, false, KEY_A}, KeyCase{SDL_SCANCODE_Z, false, KEY_Z},
        KeyCase{SDL_SCANCODE_0, false, KEY_0}, KeyCase{SDL_SCANCODE_1, false, KEY_1},
        KeyCase{SDL_SCANCODE_9, false, KEY_9}, KeyCase{SDL_SCANCODE_F1, false, KEY_F1},
        KeyCase{SDL_SCANCODE_F12, false, KEY_F12}, KeyCase{SDL_SCANCODE_F13, false, -1},
        KeyCase{SDL_SCANCODE_TAB, false, KEY_TAB},
        KeyCase{SDL_SCANCODE_BACKSPACE, false, KEY_BACKSPACE},
        KeyCase{SDL_SCANCODE_RETURN, false, KEY_ENTER},
        KeyCase{SDL_SCANCODE_KP_ENTER, false, KEY_ENTER},
        KeyCase{SDL_SCANCODE_KP_ENTER, true, KEY_ENTER},
        KeyCase{SDL_SCANCODE_ESCAPE, false, KEY_ESCAPE},
        KeyCase{SDL_SCANCODE_SPACE, false, KEY_SPACE},
        KeyCase{SDL_SCANCODE_PAGEUP, false, KEY_PAGEUP},
        KeyCase{SDL_SCANCODE_PAGEDOWN, false, KEY_PAGEDOWN},
        KeyCase{SDL_SCANCODE_HOME, false, KEY_HOME}, KeyCase{SDL_SCANCODE_END, false, KEY_END},
        KeyCase{SDL_SCANCODE_LEFT, false, KEY_LEFT}, KeyCase{SDL_SCANCODE_UP, false, KEY_UP},
        KeyCase{SDL_SCANCODE_RIGHT, false, KEY_RIGHT}, KeyCase{SDL_SCANCODE_DOWN, false, KEY_DOWN},
        KeyCase{SDL_SCANCODE_INSERT, false, KEY_INSERT},
        KeyCase{SDL_SCANCODE_DELETE, false, KEY_DELETE},
        KeyCase{SDL_SCANCODE_EQUALS, false, KEY_PLUS},
        KeyCase{SDL_SCANCODE_COMMA, false, KEY_COMMA},
        KeyCase{SDL_SCANCODE_MINUS, false, KEY_MINUS},
        KeyCase{SDL_SCANCODE_PERIOD, false, KEY_PERIOD},
        KeyCase{SDL_SCANCODE_CAPSLOCK, false, KEY_CAPSLOCK},
        KeyCase{SDL_SCANCODE_LSHIFT, false, KEY_SHIFT},
        KeyCase{SDL_SCANCODE_RSHIFT, false, KEY_SHIFT},
        KeyCase{SDL_SCANCODE_LCTRL, false, KEY_CTRL}, KeyCase{SDL_SCANCODE_RCTRL, false, KEY_CTRL},
        KeyCase{SDL_SCANCODE_LALT, false, KEY_ALT}, KeyCase{SDL_SCANCODE_RALT, false, KEY_ALT},
        KeyCase{SDL_SCANCODE_SEMICOLON, false, KEY_OEM1},
        KeyCase{SDL_SCANCODE_SLASH, false, KEY_OEM2}, KeyCase{SDL_SCANCODE_GRAVE, false, KEY_OEM3},
        KeyCase{SDL_SCANCODE_LEFTBRACKET, false, KEY_OEM4},
        KeyCase{SDL_SCANCODE_BACKSLASH, false, KEY_OEM5},
        KeyCase{SDL_SCANCODE_RIGHTBRACKET, false, KEY_OEM6},
        KeyCase{SDL_SCANCODE_APOSTROPHE, false, KEY_OEM7},
        KeyCase{SDL_SCANCODE_NONUSBACKSLASH, false, KEY_OEM8},
        KeyCase{SDL_SCANCODE_LGUI, false, -1}, KeyCase{SDL_SCANCODE_APPLICATION, false, -1},
        KeyCase{SDL_SCANCODE_NUMLOCKCLEAR, false, -1}, KeyCase{SDL_SCANCODE_SCROLLLOCK, false, -1},
        KeyCase{SDL_SCANCODE_PAUSE, false, -1}, KeyCase{SDL_SCANCODE_PRINTSCREEN, false, -1},
        // The keypad follows NumLock: on, its keys are the keypad's own; off, they are the
        // navigation keys, and keypad 5 is Clear.
        KeyCase{SDL_SCANCODE_KP_8, true, KEY_KP_8}, KeyCase{SDL_SCANCODE_KP_8, false, KEY_UP},
        KeyCase{SDL_SCANCODE_KP_2, false, KEY_DOWN}, KeyCase{SDL_SCANCODE_KP_4, false, KEY_LEFT},
        KeyCase{SDL_SCANCODE_KP_6, false, KEY_RIGHT}, KeyCase{SDL_SCANCODE_KP_7, false, KEY_HOME},
        KeyCase{SDL_SCANCODE_KP_1, false, KEY_END}, KeyCase{SDL_SCANCODE_KP_9, false, KEY_PAGEUP},
        KeyCase{SDL_SCANCODE_KP_3, false, KEY_PAGEDOWN},
        KeyCase{SDL_SCANCODE_KP_0, false, KEY_INSERT},
        KeyCase{SDL_SCANCODE_KP_PERIOD, false, KEY_DELETE},
        KeyCase{SDL_SCANCODE_KP_5, false, KEY_CLEAR}, KeyCase{SDL_SCANCODE_KP_5, true, KEY_KP_5},
        KeyCase{SDL_SCANCODE_KP_0, true, KEY_KP_0}, KeyCase{SDL_SCANCODE_KP_1, true, KEY_KP_1},
        KeyCase{SDL_SCANCODE_KP_2, true, KEY_KP_2}, KeyCase{SDL_SCANCODE_KP_3, true, KEY_KP_3},
        KeyCase{SDL_SCANCODE_KP_4, true, KEY_KP_4}, KeyCase{SDL_SCANCODE_KP_6, true, KEY_KP_6},
        KeyCase{SDL_SCANCODE_KP_7, true, KEY_KP_7}, KeyCase{SDL_SCANCODE_KP_9, true, KEY_KP_9},
        KeyCase{SDL_SCANCODE_KP_PERIOD, true, KEY_KP_DECIMAL},
        KeyCase{SDL_SCANCODE_KP_PLUS, false, KEY_KP_PLUS},
        KeyCase{SDL_SCANCODE_KP_MINUS, true, KEY_KP_MINUS},
        KeyCase{SDL_SCANCODE_KP_MULTIPLY, false, KEY_KP_MULTIPLY},
        KeyCase{SDL_SCANCODE_KP_DIVIDE, true, KEY_KP_DIVIDE},
        KeyCase{SDL_SCANCODE_CLEAR, false, KEY_CLEAR}, KeyCase{SDL_SCANCODE_UNKNOWN, false, -1}));

// Holding a key down gives several presses but a single release, so code that counts presses
// against releases has to look at data2: 0 marks the first press, 1 a repeat.
TEST_F(EventsTest, RepeatedPressesWithOneRelease) {
    DispatchWindowMessage(Key(SDL_KEYDOWN, SDL_SCANCODE_A));
    DispatchWindowMessage(Key(SDL_KEYDOWN, SDL_SCANCODE_A, KMOD_NONE, 1));
    DispatchWindowMessage(Key(SDL_KEYDOWN, SDL_SCANCODE_A, KMOD_NONE, 1));
    DispatchWindowMessage(Key(SDL_KEYUP, SDL_SCANCODE_A));
    // The repeats are flagged in data2.
    std::vector<WindowEvent> expected = {{WE_KEY_PRESS, KEY_A, 0},
                                         {WE_KEY_PRESS, KEY_A, 1},
                                         {WE_KEY_PRESS, KEY_A, 1},
                                         {WE_KEY_RELEASE, KEY_A, 0}};
    EXPECT_EQ(Drain(), expected);
}

// The close request comes before the F4 press that caused it, and the release of F4 with Alt held
// adds no second one. Alt is never released before the final F4 press, yet no close is expected
// there: what counts is the modifier in the event itself, not an Alt key remembered from earlier.
TEST_F(EventsTest, AltF4QueuesCloseThenThePress) {
    DispatchWindowMessage(Key(SDL_KEYDOWN, SDL_SCANCODE_LALT, KMOD_LALT));
    DispatchWindowMessage(Key(SDL_KEYDOWN, SDL_SCANCODE_F4, KMOD_LALT));
    DispatchWindowMessage(Key(SDL_KEYUP, SDL_SCANCODE_F4, KMOD_LALT));
    DispatchWindowMessage(Key(SDL_KEYDOWN, SDL_SCANCODE_F4)); // F4 alone
    std::vector<WindowEvent> expected = {{WE_KEY_PRESS, KEY_ALT, 0},
                                         {WE_WINDOW_CLOSE, 0, 0},
                                         {WE_KEY_PRESS, KEY_F4, 0},
                                         {WE_KEY_RELEASE, KEY_F4, 0},
                                         {WE_KEY_PRESS, KEY_F4, 0}};
    EXPECT_EQ(Drain(), expected);
}

TEST_F(EventsTest, ButtonsGiveTheirCodes) {
    // The two arrays are read with the same index, so their entries must stay in the same order,
    // and the loop bound must follow their length.
    const Uint8 buttons[] = {SDL_BUTTON_LEFT, SDL_BUTTON_MIDDLE, SDL_BUTTON_RIGHT, SDL_BUTTON_X1,
                             SDL_BUTTON_X2};
    const int codes[] = {MOUSE_BUTTON_LEFT, MOUSE_BUTTON_MIDDLE, MOUSE_BUTTON_RIGHT,
                         MOUSE_BUTTON_X1, MOUSE_BUTTON_X2};
    std::vector<WindowEvent> expected;
    for (int i = 0; i < 5; ++i) {
        DispatchWindowMessage(Button(SDL_MOUSEBUTTONDOWN, buttons[i]));
        DispatchWindowMessage(Button(SDL_MOUSEBUTTONUP, buttons[i]));
        expected.push_back({WE_MOUSE_BUTTON_PRESS, codes[i], 0});
        expected.push_back({WE_MOUSE_BUTTON_RELEASE, codes[i], 0});
    }
    // Nothing is added to the expected list for this button, so an event queued for it would make
    // the comparison fail.
    DispatchWindowMessage(Button(SDL_MOUSEBUTTONDOWN, 6)); // no such button on the platform
    EXPECT_EQ(Drain(), expected);
}

// One wheel step is 120 units, so 0.25 of a step gives 30. A flipped wheel has its sign reversed,
// turning 1 into -120. The two horizontal movements add nothing, which is why six messages leave
// four events.
TEST_F(EventsTest, WheelInWindowsUnitsAndNoHorizontalEvents) {
    DispatchWindowMessage(Wheel(0, 1));
    DispatchWindowMessage(Wheel(0, -1));
    DispatchWindowMessage(Wheel(0, 0.25f));
    DispatchWindowMessage(Wheel(0, 1, SDL_MOUSEWHEEL_FLIPPED));
    DispatchWindowMessage(Wheel(1, 0));
    DispatchWindowMessage(Wheel(-1, 0));
    std::vector<WindowEvent> expected = {{WE_MOUSE_WHEEL_MOTION, 120, 0},
                                         {WE_MOUSE_WHEEL_MOTION, -120, 0},
                                         {WE_MOUSE_WHEEL_MOTION, 30, 0},
                                         {WE_MOUSE_WHEEL_MOTION, -120, 0}};
    EXPECT_EQ(Drain(), expected);
}

// Everything but the type and the window event is zero, including the window ID, so the
// translation has to accept a close request without matching it to a real window.
SDL_Event WindowClose() {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    return event;
}

// A closed window and SDL's quit event both become WE_WINDOW_CLOSE. They are queued separately and
// not merged, so a reader may see two close events in a row.
TEST_F(EventsTest, MotionKeepsNegativeCoordinatesAndCloseHasNoData) {
    DispatchWindowMessage(Motion(-3, 17));
    DispatchWindowMessage(WindowClose());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    DispatchWindowMessage(quit);
    std::vector<WindowEvent> expected = {
        {WE_MOUSE_MOTION, -3, 17}, {WE_WINDOW_CLOSE, 0, 0}, {WE_WINDOW_CLOSE, 0, 0}};
    EXPECT_EQ(Drain(), expected);
}

TEST_F(EventsTest, QueueDropsInputBeyondTheLimitButNeverCloseEvents) {
    // Each motion carries its index as x, so the checks at the end can tell which events were
    // kept.
    for (std::size_t i = 0; i < MAX_QUEUED_EVENTS; ++i)
        DispatchWindowMessage(Motion(static_cast<int>(i), 0));
    ASSERT_EQ(GetQueuedWindowEventCount(), MAX_QUEUED_EVENTS);

    // Every kind of input is dropped now; close requests still get in.
    DispatchWindowMessage(Motion(5000, 0));
    DispatchWindowMessage(Key(SDL_KEYDOWN, SDL_SCANCODE_A));
    DispatchWindowMessage(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT));
    DispatchWindowMessage(Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT));
    DispatchWindowMessage(Wheel(0, 1));
    DispatchWindowMessage(WindowClose());
    // Alt+F4 on a full queue is split: its close request is accepted while the key press is
    // dropped. Together with the window close before it, that makes the two extra entries counted
    // below.
    DispatchWindowMessage(Key(SDL_KEYDOWN, SDL_SCANCODE_F4, KMOD_LALT));
    ASSERT_EQ(GetQueuedWindowEventCount(), MAX_QUEUED_EVENTS + 2);

    std::vector<WindowEvent> events = Drain();
    // The last motion kept is number 1023, so the limit is 1024 and a full queue drops the newest
    // input; the motion to 5000 has not replaced an older one. Both close events follow it, in
    // order of arrival.
    EXPECT_EQ(events[MAX_QUEUED_EVENTS - 1], (WindowEvent{WE_MOUSE_MOTION, 1023, 0}));
    EXPECT_EQ(events[MAX_QUEUED_EVENTS], (WindowEvent{WE_WINDOW_CLOSE, 0, 0}));
    EXPECT_EQ(events[MAX_QUEUED_EVENTS + 1], (WindowEvent{WE_WINDOW_CLOSE, 0, 0}));
}

// The limit applies to what is waiting now, not to the total ever queued. After one read 1023
// events are left: (2, 2) fills the free place and (3, 3) is dropped, so the size is back at the
// limit with (2, 2) last.
TEST_F(EventsTest, OneReadMakesRoomForOneMoreInputEvent) {
    for (std::size_t i = 0; i < MAX_QUEUED_EVENTS; ++i)
        DispatchWindowMessage(Motion(1, 1));
    WindowEvent event;
    ASSERT_TRUE(PopWindowEvent(event));
    DispatchWindowMessage(Motion(2, 2));
    DispatchWindowMessage(Motion(3, 3));
    std::vector<WindowEvent> events = Drain();
    ASSERT_EQ(events.size(), MAX_QUEUED_EVENTS);
    EXPECT_EQ(events.back(), (WindowEvent{WE_MOUSE_MOTION, 2, 2}));
}

TEST_F(EventsTest, PeekLooksWithoutRemoving) {
    // The argument -1 asks for an event of any type. On an empty queue both the look and the read
    // report false.
    EXPECT_FALSE(HasWindowEvent(-1));
    WindowEvent event;
    EXPECT_FALSE(PopWindowEvent(event));
    // Pushed straight into the queue, without a translated SDL event, so this test depends on the
    // queue operations alone.
    PushWindowEvent({WE_MOUSE_MOTION, 1, 2});
    EXPECT_TRUE(HasWindowEvent(-1));
    EXPECT_TRUE(HasWindowEvent(WE_MOUSE_MOTION));
    EXPECT_FALSE(HasWindowEvent(WE_KEY_PRESS));
    // The three looks above have removed nothing, including the one for a type that is not there.
    EXPECT_EQ(GetQueuedWindowEventCount(), 1u);
    ClearWindowEventQueue();
    EXPECT_FALSE(HasWindowEvent(-1));
}

} // namespace
} // namespace tovrak::video
