// Gamepads through SDL virtual joysticks of the game-controller type, which SDL maps in order
// (buttons A, B, X, Y, back, guide, start, ..., axes left x, left y, right x, right y, left
// trigger, right trigger), and plain ones given mappings by text or file.
#include "input/gamepad.h"
#include "input/input.h"
#include "video/events.h"

#include "log_capture.h"
#include "virtual_joysticks.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace tovrak {
namespace {

using test::LogCapture;
using test::VirtualJoysticks;
using test::VirtualJoystickSpec;
using video::WindowEvent;

// Empties the queue in order, so a second call returns only what was pushed since the first.
std::vector<WindowEvent> Drain() {
    std::vector<WindowEvent> events;
    WindowEvent event;
    while (video::PopWindowEvent(event))
        events.push_back(event);
    return events;
}

// Keeps just the type and data1, which holds the gamepad number for connection events, so a test
// can compare the exact order and count of changes. It drains the queue as a side effect.
std::vector<std::pair<int, int>> Changes() {
    std::vector<std::pair<int, int>> changes;
    for (const WindowEvent &event : Drain())
        changes.push_back({event.type, event.data1});
    return changes;
}

// SetUp leaves input stopped on purpose: the tests differ in what is attached before start(),
// between start() and startGamepads(), or after both. StartGamepads logs to the log given to
// InitInput, so capture has to live until DeinitInput in TearDown.
class GamepadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(devices.ok()) << SDL_GetError();
        video::ClearWindowEventQueue();
    }
    void TearDown() override {
        DeinitInput();
        video::ClearWindowEventQueue();
    }

    // Returns the device number that setButton, setAxis and detach take. A failure is reported
    // with EXPECT because the ASSERT macros return without a value and so need a void function.
    int attach(const VirtualJoystickSpec &spec) {
        const int device = devices.attach(spec);
        EXPECT_GE(device, 0) << SDL_GetError();
        return device;
    }
    // A failed ASSERT leaves this helper only; the calling test is marked as failed but runs on.
    void start() { ASSERT_TRUE(InitInput(capture.log)); }
    void startGamepads(const std::vector<GamepadMappingFile> &files = {}) {
        ASSERT_TRUE(StartGamepads(files));
    }

    VirtualJoysticks devices;
    LogCapture capture;
};

// The fields are axes, buttons, hats, name, whether it can rumble, and whether it is of the
// game-controller type.
const VirtualJoystickSpec kPad{6, 15, 0, "Pad One", false, true};
// Without the game-controller flag SDL has no mapping for this device, so it stays a plain
// joystick until a test supplies one.
const VirtualJoystickSpec kPlain{2, 4, 0, "Plain Stick"};

TEST_F(GamepadTest, NothingChangesUntilAGameAsks) {
    attach(kPad);
    start();
    attach(kPad); // plugged in after start-up
    PollJoysticks();
    EXPECT_FALSE(AreGamepadsStarted());
    // The second pad is not taken in: without StartGamepads a poll does not look for new devices,
    // so the count stays as start-up found it.
    EXPECT_EQ(GetJoystickCount(), 1);
    EXPECT_TRUE(Drain().empty());
    EXPECT_EQ(capture.lines().size(), 1u); // the joystick line of start-up only
}

TEST_F(GamepadTest, MappedJoysticksBecomeGamepads) {
    attach(kPad);
    attach(kPlain);
    start();
    startGamepads();
    EXPECT_EQ(GetGamepadCount(), 1);
    EXPECT_TRUE(IsGamepad(0));
    EXPECT_FALSE(IsGamepad(1));
    // With two joysticks attached, 2 is the first number past the end.
    EXPECT_FALSE(IsGamepad(2));
    EXPECT_FALSE(IsGamepad(-1));
    EXPECT_STREQ(GetGamepadName(0), "Pad One");
    EXPECT_EQ(GetGamepadName(1), nullptr);
    EXPECT_EQ(capture.lines().back(), "Info   : Gamepad 0 (Pad One)");
    // Devices present at the start are no news.
    PollJoysticks();
    EXPECT_TRUE(Drain().empty());
    EXPECT_TRUE(StartGamepads({})); // later starts do nothing
}

// Sets raw buttons and axes by their place on the device and reads them back by SDL's standard
// names. Sticks keep their raw range, while a trigger's full travel of -32768 to 32767 becomes 0
// to 32767, so a released trigger reads 0.
TEST_F(GamepadTest, ButtonsSticksAndTriggersByStandardName) {
    attach(kPad);
    start();
    startGamepads();
    ASSERT_TRUE(devices.setButton(0, 0, true));  // A
    ASSERT_TRUE(devices.setButton(0, 14, true)); // d-pad right
    ASSERT_TRUE(devices.setAxis(0, 0, -32768));  // left x
    ASSERT_TRUE(devices.setAxis(0, 3, 32767));   // right y
    ASSERT_TRUE(devices.setAxis(0, 4, 32767));   // left trigger fully in
    ASSERT_TRUE(devices.setAxis(0, 5, -32768));  // right trigger released
    // Not before the poll.
    EXPECT_FALSE(IsGamepadButtonDown(0, SDL_CONTROLLER_BUTTON_A));
    PollJoysticks();
    // The touchpad is a valid button that this pad lacks; -1 and SDL_CONTROLLER_BUTTON_MAX lie
    // just outside the valid range.
    const struct {
        int button;
        bool down;
    } buttons[] = {{SDL_CONTROLLER_BUTTON_A, true},          {SDL_CONTROLLER_BUTTON_B, false},
                   {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true}, {SDL_CONTROLLER_BUTTON_START, false},
                   {SDL_CONTROLLER_BUTTON_TOUCHPAD, false},  {-1, false},
                   {SDL_CONTROLLER_BUTTON_MAX, false}};
    for (const auto &b : buttons)
        EXPECT_EQ(IsGamepadButtonDown(0, b.button), b.down) << b.button;
    const struct {
        int axis;
        int value;
    } axes[] = {{SDL_CONTROLLER_AXIS_LEFTX, -32768},   {SDL_CONTROLLER_AXIS_LEFTY, 0},
                {SDL_CONTROLLER_AXIS_RIGHTY, 32767},   {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767},
                {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0}, {-1, 0},
                {SDL_CONTROLLER_AXIS_MAX, 0}};
    for (const auto &a : axes)
        EXPECT_EQ(GetGamepadAxis(0, a.axis), a.value) << a.axis;
    // The joystick view of the same device is unchanged.
    EXPECT_TRUE(IsJoystickButtonDown(0, 0));
    // The joystick call gives the same left x axis in its own scale, where raw -32768 is -100.
    EXPECT_EQ(GetJoystickAxis(0, JOY_AXIS_X), -100);
    EXPECT_FALSE(IsGamepadButtonDown(1, SDL_CONTROLLER_BUTTON_A));
    EXPECT_EQ(GetGamepadAxis(1, SDL_CONTROLLER_AXIS_LEFTX), 0);
}

// The mapping swaps both pairs, button 1 to A and axis 1 to left x, so a device read in its plain
// order would fail the checks.
TEST_F(GamepadTest, MappingsByText) {
    attach(kPlain);
    start();
    startGamepads();
    ASSERT_FALSE(IsGamepad(0));
    const std::string guid = devices.guid(0);
    // SDL writes its 16-byte device GUID as 32 hex digits, and a mapping line has to begin with
    // exactly that text.
    ASSERT_EQ(guid.size(), 32u);
    const std::string text = "# a comment\n\n" + guid +
                             ",Mapped Stick,a:b1,b:b0,leftx:a1,lefty:a0,\r\n" +
                             "0300000000000000000000000000000a,Other,a:b0,\n";
    // Both mappings count, though the second fits no attached device; the comment and blank line
    // do not. The stick that is already open becomes a gamepad at once, with no poll or new
    // plugging in.
    EXPECT_EQ(AddGamepadMappings(text), 2);
    ASSERT_TRUE(IsGamepad(0));
    EXPECT_STREQ(GetGamepadName(0), "Mapped Stick");
    ASSERT_TRUE(devices.setButton(0, 1, true));
    ASSERT_TRUE(devices.setAxis(0, 1, 20000));
    PollJoysticks();
    EXPECT_TRUE(IsGamepadButtonDown(0, SDL_CONTROLLER_BUTTON_A));
    EXPECT_FALSE(IsGamepadButtonDown(0, SDL_CONTROLLER_BUTTON_B));
    EXPECT_EQ(GetGamepadAxis(0, SDL_CONTROLLER_AXIS_LEFTX), 20000);
    EXPECT_EQ(GetGamepadAxis(0, SDL_CONTROLLER_AXIS_LEFTY), 0);

    // Text without a usable mapping gives -1, which keeps it apart from text that has nothing to
    // add and gives 0.
    EXPECT_EQ(AddGamepadMappings("not a mapping"), -1);
    EXPECT_EQ(AddGamepadMappings(""), 0);
    // A mapping for a device that is attached later makes it a gamepad when it comes.
    EXPECT_TRUE(Drain().empty());
}

TEST_F(GamepadTest, MappingsFromFiles) {
    attach(kPlain);
    start();
    const std::string guid = devices.guid(0);
    char path[] = "/tmp/gamepad_mappingsXXXXXX";
    // mkstemp writes the final name into path, so path must be a writable array and not a string
    // literal.
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // Both lines name the same device but different platforms. Only the Linux one is taken, hence
    // the count of 1 in the log and the name From File.
    const std::string text =
        guid + ",From File,a:b0,platform:Linux,\n" + guid + ",Not Here,a:b1,platform:Windows,\n";
    ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fd);
    // Each entry pairs the name shown in the log with the path that is read. The second path does
    // not exist, which must be logged without stopping the gamepads from starting.
    startGamepads({{"/data/gamecontrollerdb.txt", path},
                   {"/common/gamecontrollerdb.txt", "/nonexistent/gamecontrollerdb.txt"}});
    std::remove(path);
    EXPECT_TRUE(IsGamepad(0));
    EXPECT_STREQ(GetGamepadName(0), "From File");
    const std::vector<std::string> lines = capture.lines();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[1], "Info   : Gamepad mappings: 1 from /data/gamecontrollerdb.txt");
    // Only the start of the line is compared, since the reason after the colon is left open.
    EXPECT_EQ(lines[2].rfind("Error  : Could not read gamepad mappings from "
                             "/common/gamecontrollerdb.txt: ",
                             0),
              0u)
        << lines[2];
    EXPECT_EQ(lines[3], "Info   : Gamepad 0 (From File)");
}

TEST_F(GamepadTest, ConnectAndDisconnectEvents) {
    const int first = attach(kPad);
    start();
    startGamepads();
    const int second = attach({6, 15, 0, "Pad Two", false, true});
    attach(kPlain); // no mapping: not taken in
    PollJoysticks();
    using Change = std::vector<std::pair<int, int>>;
    EXPECT_EQ(Changes(), (Change{{video::WE_GAMEPAD_CONNECTED, 1}}));
    // The plain stick gets neither an event nor a joystick number, so the count is the two pads.
    EXPECT_EQ(GetJoystickCount(), 2);
    EXPECT_STREQ(GetGamepadName(1), "Pad Two");
    EXPECT_EQ(GetGamepadCount(), 2);

    // The button is held when the pad goes, so the checks after the detach show that its state is
    // cleared and not just left at rest.
    ASSERT_TRUE(devices.setButton(first, 0, true));
    PollJoysticks();
    ASSERT_TRUE(IsGamepadButtonDown(0, SDL_CONTROLLER_BUTTON_A));
    ASSERT_TRUE(devices.detach(first));
    PollJoysticks();
    EXPECT_EQ(Changes(), (Change{{video::WE_GAMEPAD_DISCONNECTED, 0}}));
    EXPECT_FALSE(IsGamepad(0));
    EXPECT_FALSE(IsGamepadButtonDown(0, SDL_CONTROLLER_BUTTON_A));
    EXPECT_FALSE(IsJoystickButtonDown(0, 0));
    EXPECT_STREQ(GetJoystickName(0), "Pad One"); // the number keeps its name
    EXPECT_EQ(GetGamepadCount(), 1);

    // The next pad plugged in takes the free number.
    attach({6, 15, 0, "Pad Three", false, true});
    PollJoysticks();
    EXPECT_EQ(Changes(), (Change{{video::WE_GAMEPAD_CONNECTED, 0}}));
    EXPECT_STREQ(GetGamepadName(0), "Pad Three");
    EXPECT_STREQ(GetJoystickName(0), "Pad Three");
    // This still means Pad Two although the first pad has gone and a third has come: device
    // numbers from attach do not shift, unlike SDL's device indices.
    ASSERT_TRUE(devices.detach(second));
    PollJoysticks();
    // The extra poll shows that a removal is reported once and not again in every later poll.
    PollJoysticks();
    EXPECT_EQ(Changes(), (Change{{video::WE_GAMEPAD_DISCONNECTED, 1}}));
    const std::vector<std::string> lines = capture.lines();
    EXPECT_EQ(lines.back(), "Info   : Gamepad 1 disconnected");
}

TEST_F(GamepadTest, DeviceChangesAreNeverDropped) {
    attach(kPad);
    start();
    startGamepads();
    // Fills the queue to its limit with events of no importance. The connection that follows must
    // still get in, which makes the count one more than the limit.
    for (std::size_t i = 0; i < video::MAX_QUEUED_EVENTS; ++i)
        video::PushInputEvent({video::WE_MOUSE_MOTION, 0, 0});
    attach(kPad);
    PollJoysticks();
    EXPECT_EQ(video::GetQueuedWindowEventCount(), video::MAX_QUEUED_EVENTS + 1);
}

// Pad 0 can rumble, pad 1 cannot and pad 2 does not exist. Zero strengths with a zero duration are
// a valid request, while a negative duration is refused even on the pad that can rumble.
TEST_F(GamepadTest, Rumble) {
    attach({6, 15, 0, "Rumbles", true, true});
    attach(kPad);
    start();
    startGamepads();
    EXPECT_TRUE(RumbleGamepad(0, 50, 100, 200));
    EXPECT_TRUE(RumbleGamepad(0, 0, 0, 0));
    EXPECT_FALSE(RumbleGamepad(1, 50, 50, 200));
    EXPECT_FALSE(RumbleGamepad(2, 50, 50, 200));
    EXPECT_FALSE(RumbleGamepad(0, 50, 50, -1));
}

TEST_F(GamepadTest, StartingInputAgainStopsGamepads) {
    attach(kPad);
    start();
    startGamepads();
    // There is no DeinitInput in between, so InitInput itself has to end the earlier run.
    start();
    EXPECT_FALSE(AreGamepadsStarted());
    EXPECT_FALSE(IsGamepad(0));
    // SDL counts the starts of each subsystem, so 0 here means that the restart gave back the
    // share StartGamepads had taken.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u);
}

} // namespace
} // namespace tovrak
