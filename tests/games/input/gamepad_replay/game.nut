// A hand-written recording plays a pad whose A button goes down in frame 2, is up in frame 3,
// goes down again in frame 4 and is held in frame 5: the presses come back as recorded.
function main() {
    local pad = IsGamepad(0) ? 0 : -1;
    for (local frame = 1; frame <= 5; frame++) {
        UpdateSystem();
        local down = IsGamepadButtonDown(pad, GAMEPAD_BUTTON_A);
        local pressed = IsGamepadButtonPressed(pad, GAMEPAD_BUTTON_A);
        print("frame " + frame + " down " + down + " pressed " + pressed);
    }
}
