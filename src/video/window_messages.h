// The engine's window procedure: turns one SDL event into window events (events.h).
#pragma once

union SDL_Event;

namespace tovrak::video {

// What ProcessWindowMessages does with each event it drains; exposed so that synthetic
// events can be fed in directly.
void DispatchWindowMessage(const SDL_Event &event);

// The mouse is captured while a button is held, from the moment SDL sees the press.
void StartMouseCapture();
void StopMouseCapture();

} // namespace tovrak::video
