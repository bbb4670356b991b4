// A virtual gamepad "Pad One" (SDL maps its buttons and axes in order) and two plain joysticks,
// "Plain Stick" mapped by a gamecontrollerdb.txt in the game folder and "Other Stick" by
// AddGamepadMapping. Their GUIDs are SDL's for virtual devices of those names. Each case prints
// its name, then the result or the error after the position.
function outcome(f) {
    try {
        local r = f();
        return typeof r + " " + r;
    } catch (e) {
        local i = e.find("), in function ");
        return i == null ? "error " + e : "error " + e.slice(i + 15);
    }
}

const PLAIN = "ff000000506c61696e20537469007600";
const OTHER = "ff0000004f7468657220537469007600";

// Written before the first gamepad call, which reads it.
local db = File.Open("/data/gamecontrollerdb.txt", File.OUT);
db.writeString("# mappings of this game\n" + PLAIN + ",From The File,a:b3,leftx:a1,platform:Linux,\n");
db.close();

local cases = [
    ["joysticks", @() GetNumJoysticks()],
    ["gamepads", @() GetNumGamepads()],
    ["gamepads extra", @() GetNumGamepads(1)],
    ["is 0", @() IsGamepad(0)],
    ["is 1", @() IsGamepad(1)],
    ["is 2", @() IsGamepad(2)],
    ["is -1", @() IsGamepad(-1)],
    ["is string", @() IsGamepad("0")],
    ["is none", @() IsGamepad()],
    ["name 0", @() GetGamepadName(0)],
    ["name 1", @() GetGamepadName(1)],
    ["name 2", @() GetGamepadName(2)],
    ["name 9", @() GetGamepadName(9)],
    ["button", @() IsGamepadButtonDown(0, GAMEPAD_BUTTON_A)],
    ["button out", @() IsGamepadButtonDown(0, 99)],
    ["button plain", @() IsGamepadButtonDown(2, GAMEPAD_BUTTON_A)],
    ["button string", @() IsGamepadButtonDown(0, "a")],
    ["button one", @() IsGamepadButtonDown(0)],
    ["pressed", @() IsGamepadButtonPressed(0, GAMEPAD_BUTTON_A)],
    ["pressed out", @() IsGamepadButtonPressed(0, 99)],
    ["pressed plain", @() IsGamepadButtonPressed(2, GAMEPAD_BUTTON_A)],
    ["pressed none", @() IsGamepadButtonPressed(-1, GAMEPAD_BUTTON_A)],
    ["pressed string", @() IsGamepadButtonPressed(0, "a")],
    ["pressed one", @() IsGamepadButtonPressed(0)],
    ["axis", @() GetGamepadAxis(0, GAMEPAD_AXIS_TRIGGERRIGHT)],
    ["axis out", @() GetGamepadAxis(0, -1)],
    ["axis string", @() GetGamepadAxis(0, null)],
    ["map bad", @() AddGamepadMapping("not a mapping")],
    ["map number", @() AddGamepadMapping(1)],
    ["map", @() AddGamepadMapping(OTHER + ",Added By Call,a:b0,b:b1,\n\n# two\n" + OTHER + ",Added Again,a:b1,")],
    ["is 2 mapped", @() IsGamepad(2)],
    ["name 2 mapped", @() GetGamepadName(2)],
    ["gamepads mapped", @() GetNumGamepads()],
    ["rumble", @() RumbleGamepad(0, 50, 100, 200)],
    ["rumble out", @() RumbleGamepad(7, 50, 100, 200)],
    ["rumble strong", @() RumbleGamepad(0, 101, 0, 200)],
    ["rumble negative", @() RumbleGamepad(0, 0, -1, 200)],
    ["rumble duration", @() RumbleGamepad(0, 10, 10, -5)],
    ["rumble three", @() RumbleGamepad(0, 10, 10)],
    ["button constants", @() GAMEPAD_BUTTON_A + " " + GAMEPAD_BUTTON_Y + " " + GAMEPAD_BUTTON_START + " " +
                             GAMEPAD_BUTTON_DPAD_RIGHT + " " + GAMEPAD_BUTTON_TOUCHPAD],
    ["axis constants", @() GAMEPAD_AXIS_LEFTX + " " + GAMEPAD_AXIS_RIGHTY + " " +
                           GAMEPAD_AXIS_TRIGGERLEFT + " " + GAMEPAD_AXIS_TRIGGERRIGHT],
    ["event constants", @() WE_TEXT_INPUT + " " + WE_GAMEPAD_CONNECTED + " " + WE_GAMEPAD_DISCONNECTED],
    ["keypad constants", @() KEY_KP_0 + " " + KEY_KP_9 + " " + KEY_KP_DECIMAL + " " + KEY_KP_DIVIDE + " " + KEY_CLEAR],
];

function main() {
    UpdateSystem();
    foreach (c in cases)
        print(c[0] + ": " + outcome(c[1]));
    UpdateSystem();
    print("events: " + outcome(@() GetWindowEvent()));
}
