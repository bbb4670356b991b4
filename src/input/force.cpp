// Constant-force effects on a joystick's haptic device. Scripts hold the effect identifiers;
// the engine keeps no record of them.
#include "input/input.h"

#include "input/joystick_list.h"
#include "input/joystick_values.h"

namespace tovrak {

// Null covers both an unknown joystick number and a joystick without a haptic device.
static SDL_Haptic *FindHaptic(int joy) {
    const JoystickState *state = FindJoystick(joy);
    return state ? state->haptic : nullptr;
}

int CreateJoystickForce(int joy, int duration, int strength) {
    SDL_Haptic *haptic = FindHaptic(joy);
    if (!haptic) return -1;
    // Zero-initialised, so fields not set below, such as delay and envelope, are 0.
    SDL_HapticEffect effect{};
    effect.type = SDL_HAPTIC_CONSTANT;
    effect.constant.type = SDL_HAPTIC_CONSTANT;
    effect.constant.direction.type = SDL_HAPTIC_CARTESIAN;
    effect.constant.length = ForceCountFromInt(duration);
    effect.constant.level = ForceLevelFromStrength(strength);
    // The effect stays on the device under this identifier until it is destroyed or the device is
    // closed, so the caller must keep it.
    const int id = SDL_HapticNewEffect(haptic, &effect);
    return id < 0 ? -1 : id;
}

bool RunJoystickForce(int joy, int force, int times) {
    SDL_Haptic *haptic = FindHaptic(joy);
    // SDL reports success as 0; a missing device and a refused effect both come back as false.
    return haptic && SDL_HapticRunEffect(haptic, force, ForceCountFromInt(times)) == 0;
}

bool StopJoystickForce(int joy, int force) {
    SDL_Haptic *haptic = FindHaptic(joy);
    return haptic && SDL_HapticStopEffect(haptic, force) == 0;
}

bool StopAllJoystickForces(int joy) {
    SDL_Haptic *haptic = FindHaptic(joy);
    return haptic && SDL_HapticStopAll(haptic) == 0;
}

void DestroyJoystickForce(int joy, int force) {
    // SDL stops the effect first if it is still running.
    if (SDL_Haptic *haptic = FindHaptic(joy)) SDL_HapticDestroyEffect(haptic, force);
}

} // namespace tovrak
