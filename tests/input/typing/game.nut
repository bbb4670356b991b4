// Prints what a player's keys and mouse make of the script API while a test types into the
// window: presses with their repeat flag (a run of repeats once), releases, text, buttons with
// the state and position queries. Releasing B turns auto-repeat off; releasing C starts text
// input; Escape ends the game. Each line is printed once the game has acted on its event. Gives up after twenty seconds.
function describe(e) {
    switch (e.type) {
    // The state is the end of the pump's, which a repeat may share with the release.
    case WE_KEY_PRESS: return "press " + e.key + " repeat " + e.repeat + (e.repeat ? "" : " down " + IsKeyDown(e.key));
    case WE_KEY_RELEASE: return "release " + e.key + " down " + IsKeyDown(e.key);
    case WE_TEXT_INPUT: return "text " + e.text + " (" + e.text.len() + " bytes)";
    case WE_MOUSE_BUTTON_PRESS:
    case WE_MOUSE_BUTTON_RELEASE:
        local m = GetMousePosition();
        return (e.type == WE_MOUSE_BUTTON_PRESS ? "button down " : "button up ") + e.button +
               " held " + IsMouseButtonDown(e.button) + " at " + m.x + "," + m.y;
    case WE_MOUSE_WHEEL_MOTION: return "wheel " + GetMouseWheel();
    }
    return null;
}

function main() {
    SetWindowMode(320, 240, false);
    UpdateSystem();
    ClearWindowEvents();
    print("ready");
    local last = null;
    local start = GetTicks();
    while (GetTicks() - start < 20000) {
        UpdateSystem();
        local e;
        while ((e = GetWindowEvent()) != null) {
            // Switched before the line is printed: the test waits for the line.
            if (e.type == WE_KEY_RELEASE && e.key == KEY_B) SetKeyRepeat(false);
            if (e.type == WE_KEY_RELEASE && e.key == KEY_C) StartTextInput();
            local line = describe(e);
            if (line != null && line != last) print(line);
            last = line;
            if (e.type == WE_KEY_PRESS && e.key == KEY_ESCAPE) return;
        }
        Sleep(5);
    }
    print("timed out");
}
