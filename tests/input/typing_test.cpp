// The engine run as a player would run it: real X input through XTest into its window, and
// what the script API made of it (typing/game.nut prints it). Runs on an X server of its own.
#include "run_engine.h"
#include "temp_dir.h"
#include "x_client.h"

#include <gtest/gtest.h>

#include "spare_key.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tovrak::test {
namespace {

using Clock = std::chrono::steady_clock;

void Pause(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Waits until the game has printed a line that starts with text (its output file is written
// line by line), so the next input comes after the game acted on the last.
bool WaitForLine(const std::filesystem::path &output, const std::string &text) {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline) {
        for (const std::string &line : Lines(ReadWhole(output)))
            if (line.rfind(text, 0) == 0) return true;
        Pause(10);
    }
    return false;
}

// Where the engine's shown window is: a viewable top-level window of the game's size.
bool FindWindow(Display *display, int width, int height, int &left, int &top) {
    Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count)) return false;
    bool found = false;
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[i], &attributes)) continue;
        found = attributes.map_state == IsViewable && attributes.width == width &&
                attributes.height == height;
        left = attributes.x;
        top = attributes.y;
    }
    if (children) XFree(children);
    return found;
}

class Player {
  public:
    explicit Player(Display *display) : display_(display) {}
    void key(unsigned keycode, bool down) { FakeKey(display_, keycode, down); }
    void tap(unsigned keycode) {
        key(keycode, true);
        key(keycode, false);
        Pause(100);
    }
    void hold(KeySym sym, int milliseconds) {
        key(code(sym), true);
        Pause(milliseconds);
        key(code(sym), false);
    }
    unsigned code(KeySym sym) { return XKeysymToKeycode(display_, sym); }
    void moveTo(int x, int y) {
        XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
        XFlush(display_);
        Pause(100);
    }
    void button(unsigned button, bool down) {
        XTestFakeButtonEvent(display_, button, down ? True : False, CurrentTime);
        XFlush(display_);
        Pause(100);
    }

  private:
    Display *display_;
};

TEST(Typing, TheScriptSeesKeysRepeatsTextAndTheMouse) {
    Display *display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    TempDir dir;
    dir.write("data/game.nut", ReadWhole(TYPING_GAME));
    std::filesystem::create_directories(dir.path() / "common");
    int status = -2;
    std::thread engine([&] { status = RunInFolder(TOVRAK_EXE, dir.path(), {}); });

    const std::filesystem::path output = dir.path() / "data/output.txt";
    EXPECT_TRUE(WaitForLine(output, "ready"));
    int left = 0, top = 0;
    EXPECT_TRUE(FindWindow(display, 320, 240, left, top));

    Player player(display);
    auto accented = std::make_unique<SpareKey>(display, XK_eacute);
    const unsigned accentedCode = accented->code();
    player.tap(player.code(XK_a));
    EXPECT_TRUE(WaitForLine(output, "release 0"));
    player.hold(XK_b, 1200); // repeats, flagged; the release turns repeat off
    EXPECT_TRUE(WaitForLine(output, "release 1"));
    player.hold(XK_c, 1200); // no repeats; the release starts text input
    EXPECT_TRUE(WaitForLine(output, "release 2"));
    player.tap(accentedCode);
    EXPECT_TRUE(WaitForLine(output, "text"));
    player.moveTo(left + 20, top + 30);
    player.button(1, true);
    EXPECT_TRUE(WaitForLine(output, "button down")); // read while held
    player.button(1, false);
    player.button(4, true);
    player.button(4, false);
    EXPECT_TRUE(WaitForLine(output, "wheel"));
    player.tap(player.code(XK_Escape));
    engine.join();
    accented.reset();
    XCloseDisplay(display);

    ASSERT_NE(accentedCode, 0u);
    EXPECT_EQ(status, 0);
    // A tap is over by the time the game reads its press: the state is the pump's.
    const std::vector<std::string> expected = {
        "ready",
        "press 0 repeat false down false",
        "release 0 down false",
        "press 1 repeat false down true",
        "press 1 repeat true",
        "release 1 down false",
        "press 2 repeat false down true",
        "release 2 down false",
        "text \xC3\xA9 (2 bytes)",
        "button down 0 held true at 20,30",
        "button up 0 held false at 20,30",
        "wheel 1",
        "press 51 repeat false down false",
    };
    EXPECT_EQ(Lines(ReadWhole(output)), expected) << ReadWhole(dir.path() / "engine.log");
}

} // namespace
} // namespace tovrak::test
