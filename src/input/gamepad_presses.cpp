/*
 * Looks up the latest poll's press flag for a joystick number and button, and tapes the answer
 * even when the lookup fails.
 */
#include "input/gamepad_presses.h"

#include "input/joystick_list.h"
#include "replay/tape.h"

namespace tovrak {

bool WasGamepadButtonPressed(int joy, int button) {
    const JoystickState *state = FindJoystick(joy);
    const bool pressed = state && state->gamepad && button >= 0 &&
                         button < SDL_CONTROLLER_BUTTON_MAX && state->gamepadPressed[button];
    return replay::TapeInteger("gamepad-pressed", pressed);
}

} // namespace tovrak
