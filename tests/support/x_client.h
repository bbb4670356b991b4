// A small X client for the tests: the engine's window found by its process id, a close
// request as a window manager sends it, key presses through XTest, and the window's pixels.
#pragma once

#include <cstdint>
#include <sys/types.h>
#include <vector>

// As Xlib declares them, without its macros (None, Status...) that clash with other headers.
typedef struct _XDisplay Display;
typedef unsigned long Window;

namespace tovrak::test {

struct WindowPixels {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> rgb; // 0xRRGGBB, rows top first
};

// WM_PROTOCOLS / WM_DELETE_WINDOW, as a window manager sends it when the user closes the window.
bool SendDeleteWindow(Display *display, Window window);
// The same to the window of the process; false when there is none.
bool SendCloseRequest(pid_t pid);
// A key press or release through XTest, flushed to the server.
void FakeKey(Display *display, unsigned keycode, bool down);
// Focuses the process's window and types Escape through XTest.
bool PressEscape(pid_t pid);
// The window's contents as the X server holds them; empty when there is no such window.
WindowPixels GrabWindow(pid_t pid);

} // namespace tovrak::test
