/*
 * Shows error lines in the game's window and polls until the player, a stop or the caller's wake
 * function ends it. Each turn handles window messages, drains the event queue, lays the text out
 * for the present size, draws it, swaps the frame and sleeps. The layout is a plain list of placed
 * texts, computed without drawing, so the drawing step only walks that list.
 */
#include "engine/error_screen.h"

#include "core/rect.h"
#include "engine/game_stop.h"
#include "core/log.h"
#include "graphics/font.h"
#include "graphics/font_layout.h"
#include "graphics/owned_ref.h"
#include "video/events.h"
#include "video/frame.h"
#include "video/keymap.h"
#include "video/text_draw.h"
#include "video/video.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace tovrak {

namespace {

constexpr RGBA kBackground{64, 0, 0, 255};
constexpr RGBA kTitleColour{255, 224, 96, 255};
constexpr RGBA kTextColour{255, 255, 255, 255};
constexpr RGBA kHintColour{255, 176, 176, 255};
constexpr int kMargin = 8;
// Windows this wide or wider get the font at scale 2.
constexpr int kLargeWindowWidth = 1000;
// Redrawn this often, so that a window uncovered or resized shows the report again.
constexpr auto kFrameTime = std::chrono::milliseconds(30);

const char *const kTitle = "The game stopped with an error";
const char *const kHint = "press Esc or close the window";

void DrawScreen(const ErrorScreenLayout &layout, Font &font, int width, int height) {
    // The far corner is the last pixel, hence the - 1: an 800 by 600 window gives 799, 599.
    const Rect all{0, 0, width - 1, height - 1};
    const RGBA b = layout.background;
    // The game may have left another blend mode or a small scissor rectangle, which would cut the
    // report off.
    video::SetFrameBlendMode(BM_ALPHA);
    video::SetFrameScissorRect(all);
    video::DrawRect(all, b, b, b, b);
    for (const ScreenText &text : layout.texts)
        video::DrawFrameText(font, text.x, text.y, text.text, text.colour, text.maxWidth);
    video::SwapFrame();
}

} // namespace

bool ErrorScreenDismissed() {
    video::WindowEvent event;
    bool done = false;
    // Goes on after a match so that the queue ends up empty and no old event is left for the next
    // call.
    while (video::PopWindowEvent(event)) {
        if (event.type == video::WE_WINDOW_CLOSE) done = true;
        if (event.type == video::WE_KEY_PRESS && event.data1 == video::KEY_ESCAPE) done = true;
    }
    return done;
}

int ErrorScreenFontScale(int windowWidth) {
    return windowWidth >= kLargeWindowWidth ? 2 : 1;
}

ErrorScreenLayout LayOutErrorScreen(Font &font, int width, int height,
                                    const std::vector<std::string> &lines) {
    ErrorScreenLayout layout;
    layout.background = kBackground;
    const int textWidth = width - 2 * kMargin;
    const FontMetrics &metrics = font.metrics();
    // The blank space between two lines of text; added below each block, it spaces separate
    // entries like wrapped lines.
    const int lineGap = metrics.lineSkip - metrics.height;
    const TextSize hint = MeasureText(font, kHint, textWidth);
    // The hint is placed from the bottom first, because it limits the lines above: with height 600
    // and a hint 16 high, its top is 600 - 8 - 16 = 576.
    const int hintTop = height - kMargin - hint.height;
    int y = kMargin;
    layout.texts.push_back({kMargin, y, kTitle, kTitleColour, textWidth});
    y += MeasureText(font, kTitle, textWidth).height + metrics.lineSkip;
    for (const std::string &line : lines) {
        const TextSize size = MeasureText(font, line, textWidth);
        // A line is placed whole or not at all, and the first that does not fit ends the list.
        // With hintTop 576 and lineSkip 20, a block may reach down to 556.
        if (y + size.height > hintTop - metrics.lineSkip) break; // the rest is in engine.log
        layout.texts.push_back({kMargin, y, line, kTextColour, textWidth});
        y += size.height + lineGap;
    }
    layout.texts.push_back({kMargin, hintTop, kHint, kHintColour, textWidth});
    return layout;
}

void ShowErrorScreen(Log &log, const std::vector<std::string> &lines) {
    ShowErrorScreenUntil(log, lines, nullptr);
}

ErrorScreenEnd ShowErrorScreenUntil(Log &log, const std::vector<std::string> &lines,
                                    bool (*wake)()) {
    const video::VideoState &state = video::GetVideoState();
    if (std::getenv("CI") || !state.windowShown) return SCREEN_NOT_SHOWN;
    // The scale is chosen once, from the width on entry; a later resize wraps the text anew but
    // keeps this font.
    OwnedRef<Font> font(Font::createDefault(ErrorScreenFontScale(state.width)));
    if (!font) return SCREEN_NOT_SHOWN;
    LogInfo(log) << "Showing the error in the window until Esc is pressed or it is closed";
    // An Esc pressed while the game still ran would otherwise dismiss the screen on its first
    // turn.
    video::ClearWindowEventQueue();
    while (GetStopCause() == STOP_NONE) {
        video::ProcessWindowMessages();
        if (ErrorScreenDismissed()) return SCREEN_DISMISSED;
        if (wake && wake()) return SCREEN_WOKEN;
        // laid out each time: the window may have changed its size
        DrawScreen(LayOutErrorScreen(*font, state.width, state.height, lines), *font, state.width,
                   state.height);
        std::this_thread::sleep_for(kFrameTime);
    }
    return SCREEN_STOPPED;
}

} // namespace tovrak
