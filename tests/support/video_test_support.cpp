#include "video_test_support.h"

#include "video/frame_submit.h"
#include "video/gl.h"

namespace tovrak::video::testing {

Pixel ReadFramePixel(int x, int y) {
    Pixel pixel{0, 0, 0, 0};
    FlushFramePrimitives(); // reading the frame, like CloneFrame, draws what is queued first
    glReadPixels(x, GetVideoState().height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &pixel);
    return pixel;
}

std::array<int, 4> GlScissorBox() {
    GLint box[4];
    glGetIntegerv(GL_SCISSOR_BOX, box);
    return {box[0], box[1], box[2], box[3]};
}

} // namespace tovrak::video::testing

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

namespace tovrak::video::testing {

WindowGeometry QueryWindowGeometry() {
    WindowGeometry geometry{0, 0, 0, 0, false};
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(GetVideoState().window, &info) || info.subsystem != SDL_SYSWM_X11)
        return geometry;
    Display *display = info.info.x11.display;
    XSync(display, False);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, info.info.x11.window, &attributes);
    Window child;
    XTranslateCoordinates(display, info.info.x11.window, attributes.root, 0, 0, &geometry.x,
                          &geometry.y, &child);
    geometry.width = attributes.width;
    geometry.height = attributes.height;
    geometry.mapped = attributes.map_state == IsViewable;
    return geometry;
}

} // namespace tovrak::video::testing

// Leaks of the system libraries under the window (found by the leak checker at exit, never
// ours): D-Bus connections SDL opens for the screensaver and input methods.
extern "C" const char *__lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}
