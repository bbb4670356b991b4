// Window placement that SDL cannot do on its own on every platform, and the swap interval.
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

constexpr int kNoSwapControl = -2;

// Sets the current context's swap interval: adaptive (-1) where the driver has it, else 1, or
// 0 for off. The interval in effect, or kNoSwapControl when the driver sets none.
int SetSwapInterval(bool vsync);

} // namespace tovrak::video
