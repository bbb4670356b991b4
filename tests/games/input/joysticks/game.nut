// Two virtual joysticks: "Test Pad" with 2 axes, 3 buttons and a hat, and a bare one. Neither
// has force feedback. Each case prints its name, then the result or the error after the position.
function outcome(f) {
    try {
        local r = f();
        return typeof r + " " + r;
    } catch (e) {
        local i = e.find("), in function ");
        return i == null ? "error " + e : "error " + e.slice(i + 15);
    }
}

local cases = [
    ["count", @() GetNumJoysticks()],
    ["count extra", @() GetNumJoysticks(1)],
    ["name", @() GetJoystickName(0)],
    ["name -1", @() GetJoystickName(-1)],
    ["name past end", @() GetJoystickName(2)],
    ["name string", @() GetJoystickName("0")],
    ["name none", @() GetJoystickName()],
    ["buttons", @() GetNumJoystickButtons(0)],
    ["buttons out", @() GetNumJoystickButtons(2)],
    ["axes", @() GetNumJoystickAxes(0)],
    ["axes bare", @() GetNumJoystickAxes(1)],
    ["hats", @() GetNumJoystickHats(0)],
    ["hats two", @() GetNumJoystickHats(0, 1)],
    ["button", @() IsJoystickButtonDown(0, 0)],
    ["button out", @() IsJoystickButtonDown(0, 9)],
    ["button string", @() IsJoystickButtonDown(0, "b")],
    ["button one", @() IsJoystickButtonDown(0)],
    ["axis", @() GetJoystickAxis(0, JOY_AXIS_X)],
    ["axis missing", @() GetJoystickAxis(0, JOY_AXIS_R)],
    ["axis string", @() GetJoystickAxis(0, "a")],
    ["hat", @() GetJoystickHat(0, 0)],
    ["hat bare", @() GetJoystickHat(1, 0)],
    ["hat out", @() GetJoystickHat(5, 0)],
    ["hat string", @() GetJoystickHat(0, null)],
    ["haptic", @() IsJoystickHaptic(0)],
    ["haptic out", @() IsJoystickHaptic(7)],
    ["force 101", @() CreateJoystickForce(0, 101, 100)],
    ["force 101 out", @() CreateJoystickForce(9, 101, 100)],
    ["force 100", @() CreateJoystickForce(0, 100, 100)],
    ["force negative", @() CreateJoystickForce(0, -5, -1)],
    ["force two", @() CreateJoystickForce(0, 100)],
    ["force string", @() CreateJoystickForce(0, 50, "d")],
    ["apply", @() ApplyJoystickForce(0, 0)],
    ["apply times", @() ApplyJoystickForce(0, 0, 3)],
    ["apply one", @() ApplyJoystickForce(0)],
    ["apply string times", @() ApplyJoystickForce(0, 0, "t")],
    ["stop", @() StopJoystickForce(0, 0)],
    ["stop one", @() StopJoystickForce(0)],
    ["stop all", @() StopAllJoystickForces(0)],
    ["stop all out", @() StopAllJoystickForces(-3)],
    ["stop all none", @() StopAllJoystickForces()],
    ["destroy", @() DestroyJoystickForce(0, 0)],
    ["destroy string", @() DestroyJoystickForce(0, "f")],
    ["axis constants", @() JOY_AXIS_X + " " + JOY_AXIS_Y + " " + JOY_AXIS_Z + " " + JOY_AXIS_R],
    ["key constants", @() KEY_A + " " + KEY_Z + " " + KEY_0 + " " + KEY_F12 + " " + KEY_ESCAPE + " " + KEY_OEM8],
    ["mouse constants", @() MOUSE_BUTTON_LEFT + " " + MOUSE_BUTTON_MIDDLE + " " + MOUSE_BUTTON_RIGHT + " " + MOUSE_BUTTON_X1 + " " + MOUSE_BUTTON_X2],
    ["hat constants", @() JOY_HAT_CENTERED + " " + JOY_HAT_UP + " " + JOY_HAT_RIGHT + " " +
                          JOY_HAT_DOWN + " " + JOY_HAT_LEFT + " " + JOY_HAT_RIGHTUP + " " +
                          JOY_HAT_RIGHTDOWN + " " + JOY_HAT_LEFTUP + " " + JOY_HAT_LEFTDOWN],
];

function main() {
    foreach (c in cases)
        print(c[0] + ": " + outcome(c[1]));
}
