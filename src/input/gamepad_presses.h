// Gamepad buttons that went down in the latest poll (each UpdateSystem polls): down now and up
// at the poll before. Gamepads are polled, so a press and release between two polls is missed.
#pragma once

namespace tovrak {

// False for a number that is no gamepad or no button.
bool WasGamepadButtonPressed(int joy, int button);

} // namespace tovrak
