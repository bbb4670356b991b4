/*
 * Acts on another process's window over a short-lived X connection: WithWindow opens the display,
 * matches the process id against the windows' _NET_WM_PID, hands display and window to a callback
 * and closes the connection again. The close request by process id, the Escape press and the pixel
 * grab go through it. SendDeleteWindow and FakeKey work instead on a display that the caller
 * already holds and that they leave open.
 */
#include "x_client.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace tovrak::test {

namespace {

// The top-level window whose _NET_WM_PID is pid, or 0.
Window FindWindowOf(Display *display, pid_t pid) {
    // With only_if_exists set to True the atom is 0 when no client has named it yet, and then no
    // window can carry the property.
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (pidAtom == 0 || !XQueryTree(display, root, &root, &parent, &children, &count)) return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char *data = nullptr;
        // Xlib hands back 32-bit property items as unsigned long, 8 bytes each on 64-bit Linux, so
        // the id is read through that type.
        if (XGetWindowProperty(display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type,
                               &format, &items, &after, &data) == Success &&
            data && items == 1 && *reinterpret_cast<unsigned long *>(data) == (unsigned long)pid)
            found = children[i];
        if (data) XFree(data);
    }
    if (children) XFree(children);
    return found;
}

// Runs what with an open display and the process's window; false when either is missing.
template <typename F> bool WithWindow(pid_t pid, F what) {
    Display *display = XOpenDisplay(nullptr);
    if (!display) return false;
    const Window window = FindWindowOf(display, pid);
    // The callback runs only for a window that was found, and its own result becomes the answer.
    const bool ok = window != 0 && what(display, window);
    XCloseDisplay(display);
    return ok;
}

} // namespace

bool SendDeleteWindow(Display *display, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(display, window, False, NoEventMask, &event) != 0;
    // Waits until the server has handled the event, since SendCloseRequest closes the display
    // right after this returns.
    XSync(display, False);
    return sent;
}

bool SendCloseRequest(pid_t pid) {
    return WithWindow(pid, SendDeleteWindow);
}

void FakeKey(Display *display, unsigned keycode, bool down) {
    XTestFakeKeyEvent(display, keycode, down ? True : False, CurrentTime);
    XFlush(display);
}

bool PressEscape(pid_t pid) {
    return WithWindow(pid, [](Display *display, Window window) {
        // XTest keys go to whichever window has the focus, so it is moved before the press.
        XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
        XSync(display, False);
        const KeyCode escape = XKeysymToKeycode(display, XK_Escape);
        XTestFakeKeyEvent(display, escape, True, CurrentTime);
        XTestFakeKeyEvent(display, escape, False, CurrentTime);
        XSync(display, False);
        return true;
    });
}

WindowPixels GrabWindow(pid_t pid) {
    WindowPixels pixels;
    WithWindow(pid, [&pixels](Display *display, Window window) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, window, &attributes)) return false;
        // The X server answers this request with an error unless the window is viewable and lies
        // wholly on the screen.
        XImage *image = XGetImage(display, window, 0, 0, attributes.width, attributes.height,
                                  AllPlanes, ZPixmap);
        if (!image) return false;
        // The sizes are set only once the image is in hand, so a failure before this leaves the
        // result empty.
        pixels.width = attributes.width;
        pixels.height = attributes.height;
        for (int y = 0; y < pixels.height; ++y)
            for (int x = 0; x < pixels.width; ++x)
                pixels.rgb.push_back(static_cast<uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF));
        XDestroyImage(image);
        return true;
    });
    return pixels;
}

} // namespace tovrak::test
