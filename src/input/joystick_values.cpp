#include "input/joystick_values.h"

#include "input/input.h"

#include <SDL_haptic.h>
#include <SDL_joystick.h>

namespace tovrak {

int ScaleJoystickAxis(int16_t raw) {
    return static_cast<int>(static_cast<float>(raw) / 327.67f);
}

int JoystickHatFromPosition(uint8_t position) {
    switch (position) {
    case SDL_HAT_UP: return JOY_HAT_UP;
    case SDL_HAT_RIGHT: return JOY_HAT_RIGHT;
    case SDL_HAT_DOWN: return JOY_HAT_DOWN;
    case SDL_HAT_LEFT: return JOY_HAT_LEFT;
    case SDL_HAT_RIGHTUP: return JOY_HAT_RIGHTUP;
    case SDL_HAT_RIGHTDOWN: return JOY_HAT_RIGHTDOWN;
    case SDL_HAT_LEFTUP: return JOY_HAT_LEFTUP;
    case SDL_HAT_LEFTDOWN: return JOY_HAT_LEFTDOWN;
    default: return JOY_HAT_CENTERED;
    }
}

int16_t ForceLevelFromStrength(int strength) {
    // Scripts may pass any strength up to 100, negative ones included; a level outside the
    // field would wrap and flip the force's direction, so it saturates instead.
    const double level = static_cast<double>(strength) * 327.67;
    if (level <= -32768.0) return INT16_MIN;
    if (level >= 32767.0) return INT16_MAX;
    return static_cast<int16_t>(level);
}

uint32_t ForceCountFromInt(int value) {
    return value < 0 ? SDL_HAPTIC_INFINITY : static_cast<uint32_t>(value);
}

} // namespace tovrak
