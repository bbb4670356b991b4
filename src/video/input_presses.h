// Which keys and mouse buttons went down during the latest UpdateSystem: a press counts once,
// in the frame it happened, however short it was; auto-repeats do not count.
#pragma once

namespace tovrak::video {

// Forgets the previous frame's presses; UpdateSystem calls it before it takes the new input.
void BeginInputFrame();

// Fed by the key and button state when a key or button that was up goes down.
void NoteKeyPress(int keyCode);
void NoteMouseButtonPress(int button);

// False for numbers that are no key or button code.
bool WasKeyPressed(int key);
bool WasMouseButtonPressed(int button);

} // namespace tovrak::video
