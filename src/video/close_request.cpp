/*
 * Peeks into the X11 event queue for a close request to the game window without consuming it. The
 * search runs as an XCheckIfEvent predicate that records its finding in a CloseSearch and rejects
 * every event, so SDL still receives them all. Builds without X11 get a version that reports
 * false.
 */
#include "video/close_request.h"

#include "video/video.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

namespace tovrak::video {

#if defined(TOVRAK_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)

namespace {

struct CloseSearch {
    Window window;
    Atom protocols;
    Atom deleteWindow;
    bool found;
    unsigned long serial;
};

// Called by Xlib with the display locked: it looks and never takes.
Bool NoteCloseRequest(Display *, XEvent *event, XPointer arg) {
    auto *search = reinterpret_cast<CloseSearch *>(arg);
    const XClientMessageEvent &message = event->xclient;
    if (event->type == ClientMessage && message.window == search->window &&
        message.message_type == search->protocols && message.format == 32 &&
        static_cast<Atom>(message.data.l[0]) == search->deleteWindow) {
        search->found = true;
        search->serial = message.serial;
    }
    // Rejecting even a match keeps it queued and lets the scan go on, so with several requests the
    // serial of the last one remains.
    return False;
}

} // namespace

bool FindUnreadCloseRequest(unsigned long &serial) {
    SDL_Window *window = GetVideoState().window;
    if (!window) return false;
    SDL_SysWMinfo info;
    // SDL reads this version to learn which structure layout the caller was built with, so it must
    // be set before the query.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    Display *display = info.info.x11.display;
    // With True, Xlib looks the atoms up without creating them and returns 0 for one that does not
    // exist.
    CloseSearch search{info.info.x11.window, XInternAtom(display, "WM_PROTOCOLS", True),
                       XInternAtom(display, "WM_DELETE_WINDOW", True), false, 0};
    if (search.protocols == 0 || search.deleteWindow == 0) return false;
    XEvent unused;
    // This does not block: when no event is accepted it returns, and the result is in search. The
    // event argument is never filled.
    XCheckIfEvent(display, &unused, NoteCloseRequest, reinterpret_cast<XPointer>(&search));
    if (search.found) serial = search.serial;
    return search.found;
}

#else

bool FindUnreadCloseRequest(unsigned long &) {
    return false;
}

#endif

} // namespace tovrak::video
