// Window placement that SDL cannot do on its own on every platform.
#pragma once

struct SDL_Window;

namespace tovrak::video {

// Moves and sizes the window's platform window directly. SDL only records the position of a
// full-screen window, and without a window manager nobody else moves it.
void PlaceNativeWindow(SDL_Window *window, int x, int y, int width, int height);

// Whether a window of this size can exist: within the GL driver's largest viewport and the
// window system's coordinates. Past them the X server answers with an error that ends the
// process, so sizes are checked before they are asked for.
bool NativeWindowSizeFits(int width, int height);

} // namespace tovrak::video
