// The process-wide list of opened joysticks, shared by the polling and force-feedback code.
#pragma once

#include <SDL_haptic.h>
#include <SDL_joystick.h>

#include <string>
#include <vector>

namespace tovrak {

struct JoystickState {
    SDL_Joystick *joystick = nullptr;
    SDL_Haptic *haptic = nullptr; // null when the device has no force feedback
    std::string name;
    std::vector<int> buttons; // 1 pressed, 0 released
    std::vector<int> axes;    // -100..99
    std::vector<int> hats;    // JoystickHat values
};

// The record for a joystick number, or null when the number is out of range.
JoystickState *FindJoystick(int joy);

} // namespace tovrak
