// The error screen: when the window is shown, an error that ended the game is drawn into it
// with the built-in font until the player presses Esc, closes the window or the process is
// signalled.
#pragma once

#include "graphics/color.h"

#include <string>
#include <vector>

namespace tovrak {

struct Log;
class Font;

// Returns at once without a shown window, and when the environment sets CI.
void ShowErrorScreen(Log &log, const std::vector<std::string> &lines);

enum ErrorScreenEnd { SCREEN_NOT_SHOWN, SCREEN_DISMISSED, SCREEN_STOPPED, SCREEN_WOKEN };
// ShowErrorScreen that also ends when wake, asked once a frame, returns true (the -watch wait
// for a fixed script).
ErrorScreenEnd ShowErrorScreenUntil(Log &log, const std::vector<std::string> &lines,
                                    bool (*wake)());

// One piece of the screen's text: its box's top-left corner, wrapped at maxWidth.
struct ScreenText {
    int x = 0;
    int y = 0;
    std::string text;
    RGBA colour{};
    int maxWidth = 0;
};

struct ErrorScreenLayout {
    RGBA background{};
    std::vector<ScreenText> texts; // title, the lines that fit, the hint at the bottom
};

// Reads the window's waiting events: true when one of them closes the window or is Esc.
bool ErrorScreenDismissed();

// The built-in font's scale for a window this wide.
int ErrorScreenFontScale(int windowWidth);
ErrorScreenLayout LayOutErrorScreen(Font &font, int width, int height,
                                    const std::vector<std::string> &lines);

} // namespace tovrak
