// Start-up, shutdown and polling of the joysticks, and the snapshot queries.
#include "input/input.h"

#include "input/gamepad.h"
#include "input/joystick_list.h"
#include "input/joystick_values.h"
#include "replay/tape.h"

#include <SDL.h>

#include <cstdlib>

namespace tovrak {

// ReleaseSubsystems quits these two one at a time, so a flag added here needs a matching quit
// there.
static constexpr Uint32 kInputSubsystems = SDL_INIT_JOYSTICK | SDL_INIT_HAPTIC;

// A joystick number is an index into this list. Pointers from FindJoystick go stale once the list
// is cleared or grows.
static std::vector<JoystickState> joysticks;
// Whether this module holds a reference on SDL's joystick and haptic subsystems.
static bool subsystemsHeld = false;
// Borrowed from the caller of InitInput and kept after DeinitInput, so that log has to outlive
// later uses of InputLog.
static Log *inputLog = nullptr;

JoystickState *FindJoystick(int joy) {
    if (joy < 0 || static_cast<size_t>(joy) >= joysticks.size()) return nullptr;
    return &joysticks[joy];
}

std::vector<JoystickState> &Joysticks() {
    return joysticks;
}

// Falls back to a default-made log, so callers get a valid reference even before the first
// InitInput.
Log &InputLog() {
    static Log silent;
    return inputLog ? *inputLog : silent;
}

// The record is replaced only after SDL has opened the device, so a failure leaves it as it was.
// Handles already in the record are overwritten without being closed; close them first.
bool OpenJoystick(int index, JoystickState &state) {
    const char *name = SDL_JoystickNameForIndex(index);
    SDL_Joystick *joystick = SDL_JoystickOpen(index);
    if (!joystick) return false;
    state = JoystickState();
    state.joystick = joystick;
    state.id = SDL_JoystickInstanceID(joystick);
    state.name = name ? name : "";
    const int buttons = SDL_JoystickNumButtons(joystick);
    const int axes = SDL_JoystickNumAxes(joystick);
    const int hats = SDL_JoystickNumHats(joystick);
    // Null here is not a failure: the joystick opens anyway and merely counts as having no force
    // feedback.
    state.haptic = SDL_HapticOpenFromJoystick(joystick);
    // SDL reports a failed count as a negative number, which as a vector size would turn into a
    // huge one; it becomes an empty list instead.
    state.buttons.assign(buttons > 0 ? buttons : 0, 0);
    state.axes.assign(axes > 0 ? axes : 0, 0);
    state.hats.assign(hats > 0 ? hats : 0, JOY_HAT_CENTERED);
    return true;
}

// The haptic handle was opened from the joystick, so it is closed before it. Nulling the handles
// makes a second call do nothing; the rest of the record stays.
void CloseJoystick(JoystickState &state) {
    if (state.gamepad) SDL_GameControllerClose(state.gamepad);
    if (state.haptic) SDL_HapticClose(state.haptic);
    if (state.joystick) SDL_JoystickClose(state.joystick);
    state.gamepad = nullptr;
    state.haptic = nullptr;
    state.joystick = nullptr;
}

// StopGamepads runs while the records and their handles still exist.
static void CloseJoysticks() {
    StopGamepads();
    for (JoystickState &state : joysticks)
        CloseJoystick(state);
    joysticks.clear();
}

// SDL counts references per subsystem. The flag makes each successful start-up give back its share
// once, even when both DeinitInput and the exit hook come here.
static void ReleaseSubsystems() {
    if (!subsystemsHeld) return;
    SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    subsystemsHeld = false;
}

// Runs at process exit after DeinitInput (it is registered before it), so it only has work
// left when start-up failed half-way. It releases the joystick and haptic share of SDL alone:
// video and audio run on SDL too and are shut down after it.
static void QuitInputAtExit() {
    CloseJoysticks();
    ReleaseSubsystems();
}

// A failure after SDL has started leaves the devices opened so far in the list. DeinitInput, the
// next InitInput or the exit hook closes them.
bool InitInput(Log &log) {
    if (subsystemsHeld) DeinitInput(); // a second start-up begins afresh
    inputLog = &log;
    // The engine polls whether or not its window has the focus.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(kInputSubsystems) != 0) {
        LogError(log) << "Could not initialize SDL: " << SDL_GetError();
        return false;
    }
    // Set before any device is opened, so a failure in the loop below still leads to a release.
    subsystemsHeld = true;
    // A function-local static is initialised once per process, so starting up again does not
    // register the hook twice.
    static const bool exitHookRegistered = std::atexit(QuitInputAtExit) == 0;
    (void)exitHookRegistered;

    // With joystick events ignored, SDL no longer refreshes the devices while pumping events;
    // PollJoysticks must call SDL_JoystickUpdate itself.
    SDL_JoystickEventState(SDL_IGNORE);

    const int count = SDL_NumJoysticks();
    // A negative count, SDL's error answer, is treated like zero: start-up succeeds and the
    // subsystems stay held.
    if (count <= 0) {
        LogInfo(log) << "No joysticks available";
        return true;
    }
    for (int i = 0; i < count; ++i) {
        JoystickState state;
        if (!OpenJoystick(i, state)) {
            LogError(log) << "Could not open joystick " << i << ": " << SDL_GetError();
            return false;
        }
        LogInfo(log) << "Joystick " << i << " (" << state.name << "): " << state.buttons.size()
                     << " buttons, " << state.axes.size() << " axes, " << state.hats.size()
                     << " POV hats, " << (state.haptic ? "supports" : "does not support")
                     << " force feedback";
        // JoystickState has no destructor that closes handles, so the moved-from local can go out
        // of scope without closing the device.
        joysticks.push_back(std::move(state));
    }
    return true;
}

void DeinitInput() {
    CloseJoysticks();
    ReleaseSubsystems();
}

// Once gamepads are started the poll runs even with an empty list, since a device may still
// arrive. PollGamepads can change the list, so it comes before the loop that holds references into
// it.
void PollJoysticks() {
    const bool gamepads = AreGamepadsStarted();
    if (joysticks.empty() && !gamepads) return;
    SDL_JoystickUpdate();
    if (gamepads) PollGamepads();
    for (JoystickState &state : joysticks) {
        // A device that is gone keeps its record, and so the numbers of the others do not shift.
        if (!state.joystick) continue;
        for (size_t j = 0; j < state.buttons.size(); ++j)
            state.buttons[j] = SDL_JoystickGetButton(state.joystick, static_cast<int>(j)) ? 1 : 0;
        for (size_t j = 0; j < state.axes.size(); ++j)
            state.axes[j] =
                ScaleJoystickAxis(SDL_JoystickGetAxis(state.joystick, static_cast<int>(j)));
        for (size_t j = 0; j < state.hats.size(); ++j)
            state.hats[j] =
                JoystickHatFromPosition(SDL_JoystickGetHat(state.joystick, static_cast<int>(j)));
    }
}

// Like the queries below, this passes its answer through the tape, out-of-range answers included,
// so a replay meets the same sequence of entries as the recording.
int GetJoystickCount() {
    return static_cast<int>(replay::TapeInteger("joystick-count", joysticks.size()));
}

// The pointer belongs to the record or, in a replay, to the tape; it is not the caller's to free.
const char *GetJoystickName(int joy) {
    const JoystickState *state = FindJoystick(joy);
    return replay::TapeName("joystick-name", state ? state->name.c_str() : nullptr);
}

int GetJoystickButtonCount(int joy) {
    const JoystickState *state = FindJoystick(joy);
    return static_cast<int>(
        replay::TapeInteger("joystick-buttons", state ? state->buttons.size() : 0));
}

int GetJoystickAxisCount(int joy) {
    const JoystickState *state = FindJoystick(joy);
    return static_cast<int>(replay::TapeInteger("joystick-axes", state ? state->axes.size() : 0));
}

int GetJoystickHatCount(int joy) {
    const JoystickState *state = FindJoystick(joy);
    return static_cast<int>(replay::TapeInteger("joystick-hats", state ? state->hats.size() : 0));
}

// The entry of a snapshot list, or the fallback for any number outside it.
static int Entry(const std::vector<int> &list, int index, int fallback) {
    if (index < 0 || static_cast<size_t>(index) >= list.size()) return fallback;
    return list[index];
}

bool IsJoystickButtonDown(int joy, int button) {
    const JoystickState *state = FindJoystick(joy);
    return replay::TapeInteger("joystick-button", state && Entry(state->buttons, button, 0) == 1);
}

int GetJoystickAxis(int joy, int axis) {
    const JoystickState *state = FindJoystick(joy);
    return static_cast<int>(
        replay::TapeInteger("joystick-axis", state ? Entry(state->axes, axis, 0) : 0));
}

int GetJoystickHat(int joy, int hat) {
    const JoystickState *state = FindJoystick(joy);
    return static_cast<int>(replay::TapeInteger(
        "joystick-hat", state ? Entry(state->hats, hat, JOY_HAT_CENTERED) : JOY_HAT_CENTERED));
}

bool IsJoystickHaptic(int joy) {
    const JoystickState *state = FindJoystick(joy);
    return replay::TapeInteger("joystick-haptic", state && state->haptic);
}

} // namespace tovrak
