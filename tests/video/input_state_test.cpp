// Key and mouse state, the repeat switch and text input, fed with synthetic SDL events.
#include <SDL2/SDL.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "video/events.h"
#include "video/input_state.h"
#include "video/keymap.h"
#include "video/window_messages.h"

#include "synthetic_events.h"

namespace tovrak::video {

namespace {

using testing::Drain;

// The event goes straight to the dispatcher and not through SDL's queue, so its effect can be
// checked on the next line.
void Key(Uint32 type, SDL_Scancode scancode, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
    DispatchWindowMessage(testing::Key(type, scancode, mod, repeat));
}

void Text(const char *text) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    // The event starts zeroed and at most size - 1 bytes are copied, so the text always ends in a
    // null byte.
    std::strncpy(event.text.text, text, sizeof event.text.text - 1);
    DispatchWindowMessage(event);
}

void Button(Uint32 type, Uint8 button) {
    DispatchWindowMessage(testing::Button(type, button));
}

void Wheel(float preciseY) {
    DispatchWindowMessage(testing::Wheel(0, preciseY));
}

void Motion(int x, int y) {
    DispatchWindowMessage(testing::Motion(x, y));
}

WindowEvent TextEvent(const std::string &text) {
    WindowEvent event{WE_TEXT_INPUT, 0, 0};
    // The text must fit the event's buffer; the bytes after it keep their initial value, which
    // matters when whole events are compared.
    std::memcpy(event.text.data(), text.data(), text.size());
    return event;
}

class InputStateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0);
        // Key state, mouse state and the event queue are shared by the whole process. They are
        // cleared before and after each test so that the order of tests does not matter.
        ResetInputState();
        ClearWindowEventQueue();
    }
    void TearDown() override {
        ResetInputState();
        ClearWindowEventQueue();
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
    }
};

TEST_F(InputStateTest, KeysAreDownBetweenPressAndRelease) {
    EXPECT_FALSE(IsKeyDown(KEY_A));
    Key(SDL_KEYDOWN, SDL_SCANCODE_A);
    EXPECT_TRUE(IsKeyDown(KEY_A));
    EXPECT_FALSE(IsKeyDown(KEY_B));
    Key(SDL_KEYDOWN, SDL_SCANCODE_A, KMOD_NONE, 1);
    EXPECT_TRUE(IsKeyDown(KEY_A));
    Key(SDL_KEYUP, SDL_SCANCODE_A);
    EXPECT_FALSE(IsKeyDown(KEY_A));
    // KEY_CODE_COUNT is the first value past the valid codes. Codes outside the range read as not
    // down.
    for (int outside : {-1, KEY_CODE_COUNT, 100000})
        EXPECT_FALSE(IsKeyDown(outside)) << outside;
}

TEST_F(InputStateTest, EitherShiftHoldsShift) {
    Key(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT);
    Key(SDL_KEYDOWN, SDL_SCANCODE_RSHIFT);
    // Both physical keys share KEY_SHIFT. Releasing the left one must not clear it while the right
    // one is still held.
    Key(SDL_KEYUP, SDL_SCANCODE_LSHIFT);
    EXPECT_TRUE(IsKeyDown(KEY_SHIFT));
    Key(SDL_KEYUP, SDL_SCANCODE_RSHIFT);
    EXPECT_FALSE(IsKeyDown(KEY_SHIFT));
}

TEST_F(InputStateTest, AKeypadKeyIsReleasedAsWhatItPressed) {
    Key(SDL_KEYDOWN, SDL_SCANCODE_KP_8, KMOD_NUM);
    EXPECT_TRUE(IsKeyDown(KEY_KP_8));
    EXPECT_FALSE(IsKeyDown(KEY_UP));
    // Without Num Lock this key would translate to KEY_UP. The release has to go to the code
    // recorded at the press, or KEY_KP_8 would stay down for good.
    Key(SDL_KEYUP, SDL_SCANCODE_KP_8); // Num Lock went off in between
    EXPECT_FALSE(IsKeyDown(KEY_KP_8));
    EXPECT_FALSE(IsKeyDown(KEY_UP));
}

TEST_F(InputStateTest, StateFollowsTheKeysWhenTheQueueIsFull) {
    // Once the queue is full, further events are not queued, as the unchanged count below shows.
    // The state must still take them in, or a key released during a backlog would seem stuck.
    for (std::size_t i = 0; i < MAX_QUEUED_EVENTS; ++i)
        Motion(1, 1);
    Key(SDL_KEYDOWN, SDL_SCANCODE_A);
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT);
    Motion(7, 8);
    Wheel(1);
    EXPECT_EQ(GetQueuedWindowEventCount(), MAX_QUEUED_EVENTS);
    EXPECT_TRUE(IsKeyDown(KEY_A));
    EXPECT_TRUE(IsMouseButtonDown(MOUSE_BUTTON_RIGHT));
    EXPECT_EQ(GetMousePosition().x, 7);
    EXPECT_EQ(GetMousePosition().y, 8);
    EXPECT_EQ(TakeMouseWheel(), 1.0);
}

TEST_F(InputStateTest, RepeatOffDropsOnlyTheRepeats) {
    SetKeyRepeat(false);
    Key(SDL_KEYDOWN, SDL_SCANCODE_A);
    Key(SDL_KEYDOWN, SDL_SCANCODE_A, KMOD_NONE, 1);
    Key(SDL_KEYDOWN, SDL_SCANCODE_A, KMOD_NONE, 1);
    // Dropping repeats affects the queue only; the key still counts as held.
    EXPECT_TRUE(IsKeyDown(KEY_A));
    Key(SDL_KEYUP, SDL_SCANCODE_A);
    SetKeyRepeat(true);
    Key(SDL_KEYDOWN, SDL_SCANCODE_B);
    Key(SDL_KEYDOWN, SDL_SCANCODE_B, KMOD_NONE, 1);
    // The last field marks a repeat with 1. A has its press and release but neither repeat, while
    // B's repeat comes through once the switch is on again.
    std::vector<WindowEvent> expected = {{WE_KEY_PRESS, KEY_A, 0},
                                         {WE_KEY_RELEASE, KEY_A, 0},
                                         {WE_KEY_PRESS, KEY_B, 0},
                                         {WE_KEY_PRESS, KEY_B, 1}};
    EXPECT_EQ(Drain(), expected);
}

TEST_F(InputStateTest, TextArrivesOnlyWhileStarted) {
    EXPECT_FALSE(IsTextInputOn());
    Text("a");
    StartTextInput();
    Text("\xC3\xA9"); // e acute
    // A text of exactly MAX_EVENT_TEXT bytes must arrive whole in a single event.
    const std::string longest(MAX_EVENT_TEXT, 'x');
    Text(longest.c_str());
    // Empty text is dropped even while input is on, so only two events are expected.
    Text("");
    StopTextInput();
    Text("b");
    std::vector<WindowEvent> expected = {TextEvent("\xC3\xA9"), TextEvent(longest)};
    EXPECT_EQ(Drain(), expected);
}

TEST_F(InputStateTest, MouseButtonsPositionAndWheel) {
    // A position left of the window is kept as it is, not clamped to zero.
    Motion(-3, 40);
    EXPECT_EQ(GetMousePosition().x, -3);
    EXPECT_EQ(GetMousePosition().y, 40);
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X2);
    EXPECT_TRUE(IsMouseButtonDown(MOUSE_BUTTON_LEFT));
    EXPECT_TRUE(IsMouseButtonDown(MOUSE_BUTTON_X2));
    EXPECT_FALSE(IsMouseButtonDown(MOUSE_BUTTON_MIDDLE));
    Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
    EXPECT_FALSE(IsMouseButtonDown(MOUSE_BUTTON_LEFT));
    EXPECT_FALSE(IsMouseButtonDown(-1));
    EXPECT_FALSE(IsMouseButtonDown(5));

    EXPECT_EQ(TakeMouseWheel(), 0.0);
    Wheel(1);
    Wheel(1);
    Wheel(-0.25f);
    // Notches add up as 1 + 1 - 0.25 = 1.75, which is exact in binary, so plain equality will do.
    // Taking the value also resets it, hence the zero on the second call.
    EXPECT_EQ(TakeMouseWheel(), 1.75);
    EXPECT_EQ(TakeMouseWheel(), 0.0);
}

} // namespace
} // namespace tovrak::video
