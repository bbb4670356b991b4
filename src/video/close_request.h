// A close request for the window that the window system has sent and nobody has read yet.
#pragma once

namespace tovrak::video {

// Reads what the server sent into the connection's queue and looks for a close request
// (WM_DELETE_WINDOW) addressed to the window, taking nothing out. Any thread may call it: SDL
// opens its X connection for threads. False without X11 or before the window exists.
bool FindUnreadCloseRequest(unsigned long &serial);

} // namespace tovrak::video
