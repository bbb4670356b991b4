// The window and its GL context: start-up report, window modes, title, icon, shutdown.
#include <cstring>

#include <SDL2/SDL.h>

#include "core/version.h"
#include "replay/tape.h"
#include "video/events.h"
#include "video/frame_submit.h"
#include "video/frame_transform.h"
#include "video/icon.h"
#include "video/input_state.h"
#include "video/gl.h"
#include "video/native_window.h"
#include "video/testing.h"
#include "video/video_internal.h"
#include "video/window_messages.h"

namespace tovrak::video {

namespace {

VideoState g_state;
bool g_sdlVideoStarted = false;
// Zero means there is no context. The last number survives shutdown and only grows, so a context
// created after a restart gets a different number from the one before.
unsigned g_contextGeneration = 0;
unsigned g_lastContextGeneration = 0;
// What the context offers, before any test override lowers it.
bool g_contextNpot = false;
BlendEquationFunction g_contextBlendEquation = nullptr;
int g_contextMaxTextureSize = 0;

constexpr const char *kProductWord = "Tovrak";
constexpr int kInitialWidth = 640;
constexpr int kInitialHeight = 480;

std::string BuildWindowTitle() {
    return std::string(kProductWord) + " " + std::to_string(kVersionMajor) + "." +
           std::to_string(kVersionMinor) + " " + kVersionAffix;
}

// Call this before other SDL functions, such as those in cleanup, can replace the error text it
// reads.
void LogFailure(Log &log, const char *text) {
    LogError(log) << text;
    const char *reason = SDL_GetError();
    if (reason && *reason) LogError(log) << reason;
}

// X11 reports true-colour modes as 24 bits in 4-byte pixels; those are the 32-bit modes.
int BitsPerPixel(Uint32 format) {
    return SDL_BYTESPERPIXEL(format) * 8;
}

bool HasDisplayMode(int width, int height) {
    for (const DisplayMode &mode : g_state.displayModes)
        if (mode.width == width && mode.height == height) return true;
    return false;
}

void ListDisplayModes(Log &log) {
    // A failed query returns a negative count, so the loop does not run and the list stays empty.
    int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) != 0) break;
        // SDL lists a size once for each refresh rate; the second test keeps one entry per size.
        if (BitsPerPixel(mode.format) != 32 || HasDisplayMode(mode.w, mode.h)) continue;
        LogInfo(log) << "Supported display mode: 32 Bpp, " << mode.w << " x " << mode.h;
        g_state.displayModes.push_back({mode.w, mode.h});
    }
}

void ScreenSize(int &width, int &height) {
    // Zeroed beforehand, so a failed query yields a size of 0 x 0 instead of uninitialised
    // numbers.
    SDL_Rect bounds{0, 0, 0, 0};
    SDL_GetDisplayBounds(0, &bounds);
    width = bounds.w;
    height = bounds.h;
}

void CentreWindow(int width, int height) {
    int screenWidth, screenHeight;
    ScreenSize(screenWidth, screenHeight);
    SDL_SetWindowSize(g_state.window, width, height);
    // On a 1920 x 1080 screen a 640 x 480 window goes to 640, 300.
    SDL_SetWindowPosition(g_state.window, (screenWidth - width) / 2, (screenHeight - height) / 2);
}

// The GL drawable keeps its old size until the next buffer swap after a resize; swapping here
// lets the script draw and read back at the new size at once.
void SettleDrawable() {
    // Queued primitives must be drawn before the swap, or they would land in the next frame. The
    // clear afterwards matters because a swap leaves the back buffer's contents undefined.
    FlushFramePrimitives();
    SDL_GL_SwapWindow(g_state.window);
    glClear(GL_COLOR_BUFFER_BIT);
}

void LeaveFullScreen() {
    SDL_SetWindowFullscreen(g_state.window, 0);
    g_state.fullScreen = false;
}

// Fetches SDL's complete mode, including its refresh rate, which the stored list of sizes does not
// keep. The first 32-bit match in SDL's order is taken.
bool FindSdlDisplayMode(int width, int height, SDL_DisplayMode &found) {
    int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) != 0) break;
        if (mode.w == width && mode.h == height && BitsPerPixel(mode.format) == 32) {
            found = mode;
            return true;
        }
    }
    return false;
}

bool EnterFullScreen(int width, int height) {
    SDL_DisplayMode mode;
    if (!HasDisplayMode(width, height) || !FindSdlDisplayMode(width, height, mode)) return false;
    if (SDL_SetWindowDisplayMode(g_state.window, &mode) != 0 ||
        SDL_SetWindowFullscreen(g_state.window, SDL_WINDOW_FULLSCREEN) != 0) {
        // Setting the mode may have succeeded when the switch failed, so the window is put back to
        // windowed. The fullScreen flag is set only after success and needs no undoing.
        SDL_SetWindowFullscreen(g_state.window, 0);
        return false;
    }
    PlaceNativeWindow(g_state.window, 0, 0, width, height);
    g_state.fullScreen = true;
    return true;
}

// Tears down in dependency order and copes with a partly finished start, so InitVideo can call it
// from its failure paths. Pending primitives are discarded, not drawn, and every handle is cleared
// by resetting the state.
void DestroyWindowAndContext() {
    DiscardFramePrimitives();
    ResetFramePacing();
    if (g_state.window) {
        StopMouseCapture();
        if (g_state.fullScreen) SDL_SetWindowFullscreen(g_state.window, 0);
        if (g_state.glContext) {
            // Texture names belong to the context, so this has to happen while it is still
            // current.
            if (g_state.captureTexture.name != 0) glDeleteTextures(1, &g_state.captureTexture.name);
            SDL_GL_MakeCurrent(g_state.window, nullptr);
            SDL_GL_DeleteContext(g_state.glContext);
        }
        SDL_DestroyWindow(g_state.window);
    }
    if (g_sdlVideoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    g_sdlVideoStarted = false;
    g_contextGeneration = 0;
    // The vsync choice outlives the device: it is carried over the reset so that a restarted
    // window gets the same setting.
    const bool vsync = g_state.vsync;
    g_state = VideoState();
    g_state.vsync = vsync;
}

// Xvfb now and then refuses a connection made right after the same process closed one (as SDL
// does when probing the display, and on every restart of the device); a few short retries
// ride that out, while a display that is really missing still fails within a fraction of
// a second.
bool StartSdlVideo() {
    constexpr int kAttempts = 10;
    constexpr Uint32 kRetryDelayMs = 10;
    for (int attempt = 1;; ++attempt) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
        // The last attempt returns without waiting, so ten attempts contain nine pauses, about 90
        // ms in total.
        if (attempt == kAttempts) return false;
        SDL_Delay(kRetryDelayMs);
    }
}

void SetGlAttributes() {
    // Attributes persist between windows, so earlier settings are dropped before the ones needed
    // here are made.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Immediate mode needs the legacy profile; a core context has none.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
}

const char *GlString(GLenum name) {
    const GLubyte *text = glGetString(name);
    // glGetString returns null on an error; the empty string keeps the strstr searches and the log
    // output valid.
    return text ? reinterpret_cast<const char *>(text) : "";
}

void ReportCapabilities(Log &log) {
    LogInfo(log) << "GL Vendor: " << GlString(GL_VENDOR);
    LogInfo(log) << "GL Renderer: " << GlString(GL_RENDERER);
    LogInfo(log) << "GL Version: " << GlString(GL_VERSION);
    const char *extensions = GlString(GL_EXTENSIONS);

    g_state.npotSupported = std::strstr(extensions, "GL_ARB_texture_non_power_of_two") != nullptr;
    LogInfo(log) << (g_state.npotSupported ? "NPOT textures supported"
                                           : "NPOT textures not supported");

    if (std::strstr(extensions, "GL_EXT_blend_subtract")) {
        // The entry point is looked up only when the extension is announced, because a non-null
        // address alone does not prove support.
        g_state.blendEquation =
            reinterpret_cast<BlendEquationFunction>(SDL_GL_GetProcAddress("glBlendEquationEXT"));
        LogInfo(log) << "Subtractive blending supported";
    } else {
        g_state.blendEquation = nullptr;
        LogInfo(log) << "Subtractive blending not supported";
    }

    GLint maxTextureSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    g_state.maxTextureSize = maxTextureSize;
    LogInfo(log) << "Maximum texture size: " << g_state.maxTextureSize;

    // These copies record the real abilities, so ForceVideoCapabilities can lower the active
    // values and later raise them again without asking GL.
    g_contextNpot = g_state.npotSupported;
    g_contextBlendEquation = g_state.blendEquation;
    g_contextMaxTextureSize = g_state.maxTextureSize;
}

void SetInitialDrawingState() {
    // The scissor rectangle is left alone here because it is set explicitly a few lines below.
    ApplyProjection(kInitialWidth, kInitialHeight, false);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, kInitialWidth, kInitialHeight);
    glEnable(GL_BLEND);
    ApplyBlendMode(BM_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_DITHER);
    glReadBuffer(GL_BACK);
}

} // namespace

const VideoState &GetVideoState() {
    return g_state;
}
VideoState &MutableVideoState() {
    return g_state;
}
unsigned CurrentContextGeneration() {
    return g_contextGeneration;
}

// An override can take abilities away but never add them. With a context limit of 4096, a request
// for 1024 gives 1024 and one for 8192 gives 4096.
void ForceVideoCapabilities(const VideoCapabilities &capabilities) {
    g_state.npotSupported = g_contextNpot && capabilities.npotSupported;
    g_state.blendEquation = capabilities.subtractSupported ? g_contextBlendEquation : nullptr;
    g_state.maxTextureSize = capabilities.maxTextureSize < g_contextMaxTextureSize
                                 ? capabilities.maxTextureSize
                                 : g_contextMaxTextureSize;
}

// Builds the device step by step: SDL video, display modes, hidden window, GL context, then
// capabilities and drawing state. Each later step relies on the earlier ones, and a failure logs
// its reason, undoes what exists and returns false. Calling it with a window open restarts the
// device.
bool InitVideo(Log &log) {
    if (g_state.window) DeinitVideo();

    // A window-manager close must reach the game once, as a close event, not also as a quit.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // Capture is taken and released per button (StartMouseCapture), not only once all are up.
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
    if (!StartSdlVideo()) {
        LogFailure(log, "Could not get default display mode");
        return false;
    }
    // Set before the next step that can fail, because the cleanup shuts SDL's video subsystem down
    // only when this flag is true.
    g_sdlVideoStarted = true;

    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) {
        LogFailure(log, "Could not get default display mode");
        DestroyWindowAndContext();
        return false;
    }
    LogInfo(log) << "Default display mode: " << BitsPerPixel(desktop.format) << " Bpp, "
                 << desktop.w << " x " << desktop.h;
    g_state.defaultMode = {desktop.w, desktop.h};
    ListDisplayModes(log);

    SDL_Surface *icon = LoadStartupIcon();

    g_state.title = BuildWindowTitle();
    SetGlAttributes();
    int screenWidth, screenHeight;
    ScreenSize(screenWidth, screenHeight);
    // The window is created hidden; the first successful SetWindowMode shows it, so the player
    // does not see it at the provisional size.
    g_state.window = SDL_CreateWindow(g_state.title.c_str(), (screenWidth - kInitialWidth) / 2,
                                      (screenHeight - kInitialHeight) / 2, kInitialWidth,
                                      kInitialHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!g_state.window) {
        LogFailure(log, "Could not create window");
        // The icon surface is owned here and freed on both paths. SDL copies the pixels it needs,
        // so freeing it after setting the icon is correct.
        if (icon) SDL_FreeSurface(icon);
        DestroyWindowAndContext();
        return false;
    }
    if (icon) {
        SDL_SetWindowIcon(g_state.window, icon);
        SDL_FreeSurface(icon);
    }
    g_state.width = kInitialWidth;
    g_state.height = kInitialHeight;
    g_state.fullScreen = false;

    g_state.glContext = SDL_GL_CreateContext(g_state.window);
    if (!g_state.glContext) {
        LogFailure(log, "Could not create GL context");
        DestroyWindowAndContext();
        return false;
    }
    if (SDL_GL_MakeCurrent(g_state.window, g_state.glContext) != 0) {
        LogFailure(log, "Could not make GL context current");
        DestroyWindowAndContext();
        return false;
    }
    // Assigned only once the context is current, so a non-zero generation means that GL calls can
    // be made.
    g_contextGeneration = ++g_lastContextGeneration;

    // These three calls issue GL commands or set context properties, so they must follow
    // SDL_GL_MakeCurrent.
    ReportCapabilities(log);
    SetInitialDrawingState();
    ApplySwapInterval();

    // No character messages, and no system cursor over the window.
    ResetInputState();
    StartMouseCapture();
    return true;
}

void DeinitVideo() {
    DestroyWindowAndContext();
    ResetFrameTransform();
}

void ApplyProjection(int width, int height, bool resetScissor) {
    // Primitives queued so far were meant for the old projection and have to be drawn before it
    // changes.
    FlushFramePrimitives();
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Passing the height as the bottom edge and 0 as the top puts the origin at the upper left
    // with y growing downwards, one unit per pixel.
    glOrtho(0.0, width, height, 0.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Shifting by 0.375 of a pixel is the usual way to make whole-number coordinates hit the
    // intended pixels for both lines and filled shapes.
    glTranslatef(0.375f, 0.375f, 0.0f);
    if (resetScissor) glScissor(0, 0, width, height);
}

// Applies a new size first and the full-screen state second. Going from 800 x 600 full screen to
// 1024 x 768 full screen therefore leaves full screen, resizes the window and enters again. False
// means that there is no window, the size does not fit or full screen could not be entered; in the
// last case a new size stays in effect, windowed.
bool SetWindowMode(int width, int height, bool fullScreen) {
    if (!g_state.window || !NativeWindowSizeFits(width, height)) return false;
    FlushFramePrimitives();
    ResetFrameTransform();
    bool drawableChanged = false;

    if (width != g_state.width || height != g_state.height) {
        // This clears the fullScreen flag, which is what makes the test below enter full screen
        // again at the new size.
        if (g_state.fullScreen) LeaveFullScreen();
        CentreWindow(width, height);
        g_state.width = width;
        g_state.height = height;
        ApplyProjection(width, height);
        drawableChanged = true;
    }

    bool result = true;
    if (fullScreen && !g_state.fullScreen) {
        if (EnterFullScreen(width, height))
            drawableChanged = true;
        else
            result = false;
    } else if (!fullScreen && g_state.fullScreen) {
        // SDL keeps the full-screen size when leaving it: size and place the window again.
        LeaveFullScreen();
        CentreWindow(width, height);
        drawableChanged = true;
    }

    // A failed first switch leaves the window hidden, so the caller can try another mode before
    // anything appears.
    if (result && !g_state.windowShown) {
        SDL_ShowWindow(g_state.window);
        g_state.windowShown = true;
    }
    // A resize counts even when full screen failed afterwards, so this depends on drawableChanged
    // and not on result.
    if (drawableChanged) SettleDrawable();
    return result;
}

void SetWindowTitle(const std::string &title) {
    // An unchanged title is not sent to the window system again, which makes calling this every
    // frame cheap.
    if (!g_state.window || title == g_state.title) return;
    SDL_SetWindowTitle(g_state.window, title.c_str());
    g_state.title = title;
}

bool IsWindowActive() {
    // Focus depends on the player's desktop, so the answer goes through the tape. Without a window
    // the value passed is false.
    const bool active =
        g_state.window && (SDL_GetWindowFlags(g_state.window) & SDL_WINDOW_INPUT_FOCUS) != 0;
    return replay::TapeInteger("window-active", active) != 0;
}

} // namespace tovrak::video
