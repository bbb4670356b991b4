// The process-wide list of opened joysticks, shared by the polling, force-feedback and gamepad
// code.
#pragma once

#include <SDL_gamecontroller.h>
#include <SDL_haptic.h>
#include <SDL_joystick.h>

#include <array>
#include <string>
#include <vector>

namespace tovrak {

struct Log;

struct JoystickState {
    SDL_Joystick *joystick = nullptr;      // null once the device is gone (gamepads started only)
    SDL_Haptic *haptic = nullptr;          // null when the device has no force feedback
    SDL_GameController *gamepad = nullptr; // null when no mapping knows the device
    SDL_JoystickID id = -1;
    std::string name;
    std::vector<int> buttons; // 1 pressed, 0 released
    std::vector<int> axes;    // -100..99
    std::vector<int> hats;    // JoystickHat values
    std::string gamepadName;
    std::array<bool, SDL_CONTROLLER_BUTTON_MAX> gamepadButtons{};
    std::array<bool, SDL_CONTROLLER_BUTTON_MAX> gamepadPressed{}; // down now, up a poll before
    std::array<int, SDL_CONTROLLER_AXIS_MAX> gamepadAxes{};
};

// The record for a joystick number, or null when the number is out of range.
JoystickState *FindJoystick(int joy);
std::vector<JoystickState> &Joysticks();
// The log given at start-up.
Log &InputLog();

// Opens device index into state (counts, neutral values, force feedback); false when SDL
// cannot open it.
bool OpenJoystick(int index, JoystickState &state);
void CloseJoystick(JoystickState &state);

// Gamepad work of a poll: devices that came and went, then the gamepad snapshots.
void PollGamepads();
void StopGamepads();

} // namespace tovrak
