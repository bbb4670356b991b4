// Frame state: blend mode, scissor, capture texture, reading the frame back, the swap.
#include <SDL2/SDL.h>

#include "graphics/canvas.h"
#include "video/frame.h"
#include "video/frame_limit.h"
#include "video/frame_submit.h"
#include "video/frame_transform.h"
#include "video/gl.h"
#include "video/texture.h"
#include "video/video_internal.h"

namespace tovrak::video {

namespace {

// Corners are inclusive, so a 640 by 480 frame accepts x up to 639 and y up to 479.
bool InsideFrame(const Rect &r) {
    const VideoState &state = GetVideoState();
    return isValid(r) && containsRect(Rect{0, 0, state.width - 1, state.height - 1}, r);
}

} // namespace

namespace {

struct BlendState {
    GLenum source, destination, equation;
};

#define TOVRAK_BLEND_GL(NAME, Op, source, destination, equation) {source, destination, equation},
// ApplyBlendMode indexes this table by mode number, so the order of TOVRAK_BLEND_MODES must match
// the mode values.
constexpr BlendState kBlendStates[] = {TOVRAK_BLEND_MODES(TOVRAK_BLEND_GL)};
#undef TOVRAK_BLEND_GL

} // namespace

// Neither checks the mode nor flushes the queue: SetFrameBlendMode does both before it calls this.
void ApplyBlendMode(int mode) {
    VideoState &state = MutableVideoState();
    const BlendState &gl = kBlendStates[mode];
    if (state.blendEquation) state.blendEquation(gl.equation);
    glBlendFunc(gl.source, gl.destination);
    state.blendMode = mode;
}

bool SetFrameBlendMode(int mode) {
    const VideoState &state = GetVideoState();
    if (!IsBlendMode(mode)) return false;
    // Without glBlendEquationEXT only the added equation exists.
    if (kBlendStates[mode].equation != GL_FUNC_ADD_EXT && !state.blendEquation) return false;
    // Queued primitives were submitted under the old mode and must be drawn before the GL state
    // changes.
    FlushFramePrimitives();
    ApplyBlendMode(mode);
    return true;
}

bool SetFrameScissorRect(const Rect &r) {
    const VideoState &state = GetVideoState();
    auto inX = [&](int x) { return x >= 0 && x <= state.width - 1; };
    auto inY = [&](int y) { return y >= 0 && y <= state.height - 1; };
    // Each corner is checked on its own, not their order: x1 = 10 with x2 = 9 passes and gives a
    // box of width 0, which clips everything.
    if (!inX(r.x1) || !inX(r.x2) || !inY(r.y1) || !inY(r.y2)) return false;
    FlushFramePrimitives();
    // A more than empty negative size is refused by GL, which keeps the previous box.
    glScissor(r.x1, state.height - r.y2 - 1, r.x2 - r.x1 + 1, r.y2 - r.y1 + 1);
    return true;
}

Rect GetFrameScissorRect() {
    GLint box[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    int height = GetVideoState().height;
    // Undoes the row flip of SetFrameScissorRect. With height 480, rows 10 to 19 are stored as
    // bottom 460 and height 10, and come back as 480 - 460 - 10 = 10 and 480 - 460 - 1 = 19.
    return Rect{box[0], height - box[1] - box[3], box[0] + box[2] - 1, height - box[1] - 1};
}

bool CaptureFrameSection(const Rect &r) {
    VideoState &state = MutableVideoState();
    if (!InsideFrame(r)) return false;
    FlushFramePrimitives();
    CaptureTexture &capture = state.captureTexture;
    // Name 0 means no texture yet; the first capture creates it and later ones reuse it.
    if (capture.name == 0) {
        glGenTextures(1, &capture.name);
        glBindTexture(GL_TEXTURE_2D, capture.name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    }
    int w = r.x2 - r.x1 + 1, h = r.y2 - r.y1 + 1;
    // Storage is replaced once the section exceeds it in either direction, and both sides then
    // follow the new section. Without support for other sizes, 300 by 50 is stored as 512 by 64.
    if (w > capture.width || h > capture.height) {
        int storageWidth = w, storageHeight = h;
        if (!state.npotSupported) {
            storageWidth = RoundUpToPowerOfTwo(w);
            storageHeight = RoundUpToPowerOfTwo(h);
        }
        // Refused before glTexImage2D, so the previous storage and its recorded size still agree.
        if (storageWidth > state.maxTextureSize || storageHeight > state.maxTextureSize)
            return false;
        glBindTexture(GL_TEXTURE_2D, capture.name);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, storageWidth, storageHeight, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, nullptr);
        // This is the size of the storage, not of the section, which may fill only part of it.
        capture.width = storageWidth;
        capture.height = storageHeight;
    }
    // GL counts rows from the bottom: texture row 0 receives frame row y2.
    glBindTexture(GL_TEXTURE_2D, capture.name);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, r.x1, state.height - r.y2 - 1, w, h);
    return true;
}

// A null section means the whole frame. The new canvas passes to the caller; null comes back when
// the section leaves the frame or the canvas cannot be created.
Canvas *CloneFrameSection(const Rect *section) {
    const VideoState &state = GetVideoState();
    Rect r = section ? *section : Rect{0, 0, state.width - 1, state.height - 1};
    if (!InsideFrame(r)) return nullptr;
    int w = r.x2 - r.x1 + 1, h = r.y2 - r.y1 + 1;
    Canvas *canvas = Canvas::create(w, h);
    if (!canvas) return nullptr;
    FlushFramePrimitives();
    // At four bytes a pixel, GL's default pack alignment adds no padding between rows.
    glReadPixels(r.x1, state.height - r.y2 - 1, w, h, GL_RGBA, GL_UNSIGNED_BYTE,
                 canvas->getPixels());
    canvas->flipVertically(); // rows arrive bottom first
    return canvas;
}

// The order matters: the queue is flushed while the frame can still receive it, the wait comes
// right before the swap, and the swap is timed after it returns, so the measured frame time
// includes both the cap and any vertical sync.
void SwapFrame() {
    const VideoState &state = GetVideoState();
    if (!state.window) return;
    FlushFramePrimitives();
    EndFrameStats();
    WaitForFrameSlot();
    SDL_GL_SwapWindow(state.window);
    NoteFrameSwap();
    glClear(GL_COLOR_BUFFER_BIT);
    // Each frame starts untransformed, so a camera set while drawing never accumulates.
    ResetFrameTransform();
}

} // namespace tovrak::video
