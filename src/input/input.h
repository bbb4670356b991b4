// Joysticks and force feedback: every device is opened once at start-up and read by polling.
// Joystick numbers are 0-based in the order the system lists the devices; a number out of
// range is answered with a neutral value, never with an error.
#pragma once

#include "core/log.h"

namespace tovrak {

// The axis and hat values, each a script constant of the same name: X(name, value).
#define TOVRAK_JOYSTICK_AXES(X) X(JOY_AXIS_X, 0) X(JOY_AXIS_Y, 1) X(JOY_AXIS_Z, 2) X(JOY_AXIS_R, 3)
#define TOVRAK_JOYSTICK_HATS(X)                                                                    \
    X(JOY_HAT_CENTERED, 4)                                                                         \
    X(JOY_HAT_UP, 5)                                                                               \
    X(JOY_HAT_RIGHT, 6)                                                                            \
    X(JOY_HAT_DOWN, 7)                                                                             \
    X(JOY_HAT_LEFT, 8)                                                                             \
    X(JOY_HAT_RIGHTUP, 9)                                                                          \
    X(JOY_HAT_RIGHTDOWN, 10)                                                                       \
    X(JOY_HAT_LEFTUP, 11)                                                                          \
    X(JOY_HAT_LEFTDOWN, 12)

#define TOVRAK_JOYSTICK_ENUMERATOR(name, value) name = value,
enum JoystickAxis { TOVRAK_JOYSTICK_AXES(TOVRAK_JOYSTICK_ENUMERATOR) };
enum JoystickHat { TOVRAK_JOYSTICK_HATS(TOVRAK_JOYSTICK_ENUMERATOR) };
#undef TOVRAK_JOYSTICK_ENUMERATOR

// Opens every joystick and logs one line per device. False (with an Error line) when the
// joystick subsystem cannot start or a device cannot be opened.
bool InitInput(Log &log);
// Closes every device and stops the joystick and haptic subsystems.
void DeinitInput();
// Refreshes every snapshot; the queries below see new values only after this.
void PollJoysticks();

int GetJoystickCount();
const char *GetJoystickName(int joy);           // null when out of range
int GetJoystickButtonCount(int joy);            // 0 when out of range
int GetJoystickAxisCount(int joy);              // 0 when out of range
int GetJoystickHatCount(int joy);               // 0 when out of range
bool IsJoystickButtonDown(int joy, int button); // false when out of range
int GetJoystickAxis(int joy, int axis);         // -100..99; 0 when out of range
int GetJoystickHat(int joy, int hat);           // a JoystickHat; JOY_HAT_CENTERED when out of range
bool IsJoystickHaptic(int joy);

// Constant-force effects. A negative duration (ms) or a negative repeat count means endless;
// strength 100 is full force. Creating gives -1 when the device has no force feedback or
// refuses; the others give false. Note the order duration, strength: the script function
// takes strength first, and refuses a strength above 100 before calling this.
int CreateJoystickForce(int joy, int duration, int strength);
bool RunJoystickForce(int joy, int force, int times);
bool StopJoystickForce(int joy, int force);
bool StopAllJoystickForces(int joy);
void DestroyJoystickForce(int joy, int force);

} // namespace tovrak
