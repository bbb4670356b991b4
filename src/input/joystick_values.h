// Conversions from SDL's raw joystick and haptic values to the engine's, kept apart from the
// device code so they can be checked over their whole range.
#pragma once

#include <cstdint>

namespace tovrak {

// Raw axis position to -100..99: divided by 327.67 in single precision, truncated toward zero.
int ScaleJoystickAxis(int16_t raw);
// SDL hat bits to a JoystickHat; combinations that are not a direction read as centred.
int JoystickHatFromPosition(uint8_t position);
// Effect level for a strength (100 = full force), clamped to the 16-bit level field.
int16_t ForceLevelFromStrength(int strength);
// Effect length or repeat count; negative means endless (all bits set).
uint32_t ForceCountFromInt(int value);

} // namespace tovrak
