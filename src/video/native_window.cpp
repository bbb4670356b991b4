/*
 * Places a window through Xlib directly, checks window sizes against the GL and X11 limits, and
 * chooses a swap interval. The size check and the swap interval work on the current GL context, so
 * one must exist before they are called. Built without X11 support, the placement does nothing.
 */
#include "video/native_window.h"

#include "video/gl.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

namespace tovrak::video {

void PlaceNativeWindow(SDL_Window *window, int x, int y, int width, int height) {
#if defined(TOVRAK_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    // SDL reads the version to learn the layout of info and refuses the query when it is not
    // filled in.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        XMoveResizeWindow(info.info.x11.display, info.info.x11.window, x, y,
                          static_cast<unsigned>(width), static_cast<unsigned>(height));
        // Xlib buffers the request; the flush sends it now, without waiting for the server to act
        // on it.
        XFlush(info.info.x11.display);
    }
#else
    (void)window;
    (void)x;
    (void)y;
    (void)width;
    (void)height;
#endif
}

bool NativeWindowSizeFits(int width, int height) {
    constexpr int kMaxWindowCoordinate = 32767; // X11 coordinates are signed 16-bit
    // The zeros survive a failed query, and the coordinate limit then stands in for the driver's.
    GLint viewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    const int maxWidth = viewport[0] > 0 ? viewport[0] : kMaxWindowCoordinate;
    const int maxHeight = viewport[1] > 0 ? viewport[1] : kMaxWindowCoordinate;
    return width <= maxWidth && height <= maxHeight && width <= kMaxWindowCoordinate &&
           height <= kMaxWindowCoordinate;
}

} // namespace tovrak::video

namespace tovrak::video {

int SetSwapInterval(bool vsync) {
    if (!vsync) return SDL_GL_SetSwapInterval(0) == 0 ? 0 : kNoSwapControl;
    if (SDL_GL_SetSwapInterval(-1) == 0) return -1;
    return SDL_GL_SetSwapInterval(1) == 0 ? 1 : kNoSwapControl;
}

} // namespace tovrak::video
