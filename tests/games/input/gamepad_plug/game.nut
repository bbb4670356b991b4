// A gamepad plugged in and out while the game runs: the test host attaches "Pad Later" while
// /data/plug exists. Prints the events' tables and what the queries say around them.
function describe(e) {
    local names = [];
    foreach (k, v in e) names.append(k);
    names.sort();
    local text = "";
    foreach (name in names) text += " " + name + "=" + e[name];
    return text;
}

// The next event, waiting up to five seconds for it.
function next() {
    local start = GetTicks();
    while (GetTicks() - start < 5000) {
        UpdateSystem();
        local e = GetWindowEvent();
        if (e != null) return e;
        Sleep(5);
    }
    return null;
}

function main() {
    print("gamepads: " + GetNumGamepads() + " of " + GetNumJoysticks());
    File.Open("/data/plug", File.OUT).close();
    local e = next();
    print("event:" + (e == null ? " none" : describe(e)));
    print("gamepads: " + GetNumGamepads() + " of " + GetNumJoysticks());
    print("name: " + GetGamepadName(1) + ", " + GetJoystickName(1));
    RemoveFile("/data/plug");
    e = next();
    print("event:" + (e == null ? " none" : describe(e)));
    print("gamepads: " + GetNumGamepads() + " of " + GetNumJoysticks());
    print("is 1: " + IsGamepad(1) + ", joystick name " + GetJoystickName(1));
    File.Open("/data/plug", File.OUT).close();
    e = next();
    print("event again:" + (e == null ? " none" : describe(e)));
    RemoveFile("/data/plug");
    next();
}
