// The video device: one window with its OpenGL context for the whole run, display modes,
// window size and mode, title, icon and the message pump that fills the window-event queue.
#pragma once

#include <string>
#include <vector>

#include "core/log.h"
#include "graphics/blend_mode.h"

struct SDL_Window;
typedef void *SDL_GLContext;

namespace tovrak {

class Canvas;

namespace video {

struct DisplayMode {
    int width = 0;
    int height = 0;
};

// Frame-capture texture (see frame.h): 0 until the first capture, grown on demand.
struct CaptureTexture {
    unsigned name = 0;
    int width = 0;
    int height = 0;
};

typedef void (*BlendEquationFunction)(unsigned mode);

// The single video state of the process. Only the operations of this subsystem change it.
struct VideoState {
    SDL_Window *window = nullptr;
    SDL_GLContext glContext = nullptr;
    int width = 0;
    int height = 0;
    bool fullScreen = false;
    bool windowShown = false;
    std::string title;
    DisplayMode defaultMode;
    std::vector<DisplayMode> displayModes; // 32-bit modes, each size once: the full-screen sizes
    bool npotSupported = false;
    BlendEquationFunction blendEquation = nullptr; // glBlendEquationEXT, null without the extension
    int maxTextureSize = 0;
    int blendMode = BM_ALPHA;
    CaptureTexture captureTexture;
    bool vsync = true;    // asked for; kept over restarts of the device
    int swapInterval = 0; // in effect: -1 adaptive, 0, 1, or kNoSwapControl (native_window.h)
};

const VideoState &GetVideoState();

bool InitVideo(Log &log);
// Safe after a failed or partial InitVideo and when called twice.
void DeinitVideo();

// Drains every pending platform event into the window-event queue (events.h).
void ProcessWindowMessages();

// Changes size and mode; the first success shows the window. Full screen only for a size
// listed in displayModes. False leaves a size change already made in place.
bool SetWindowMode(int width, int height, bool fullScreen);
void SetWindowTitle(const std::string &title);
void SetWindowIcon(const Canvas &canvas);
bool IsWindowActive();

// Pixel-exact drawing space for w x h: y grows downward, integer vertices hit pixel centres.
void ApplyProjection(int width, int height, bool resetScissor = true);

} // namespace video

// The start-up table of the engine host names the service initialisers from tovrak.
using video::DeinitVideo;
using video::InitVideo;

} // namespace tovrak
