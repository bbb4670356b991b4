// Window placement that SDL cannot do on its own on every platform.
#pragma once

struct SDL_Window;

namespace tovrak::video {

// Moves and sizes the window's platform window directly. SDL only records the position of a
// full-screen window, and without a window manager nobody else moves it.
void PlaceNativeWindow(SDL_Window *window, int x, int y, int width, int height);

} // namespace tovrak::video
