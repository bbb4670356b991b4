// The keyboard and mouse functions with no input yet: their answers, argument errors and
// the switches. Each case prints its name, then the result or the error after the position.
function outcome(f) {
    try {
        local r = f();
        return typeof r + " " + r;
    } catch (e) {
        local i = e.find("), in function ");
        return i == null ? "error " + e : "error " + e.slice(i + 15);
    }
}

function position() {
    local m = GetMousePosition();
    local names = [];
    foreach (k, v in m) names.append(k);
    names.sort();
    return names.len() + " slots " + names[0] + " " + names[1] + " " + m.x + " " + m.y;
}

local cases = [
    ["key", @() IsKeyDown(KEY_A)],
    ["key float", @() IsKeyDown(0.5)],
    ["key past", @() IsKeyDown(KEY_CLEAR + 1)],
    ["key huge", @() IsKeyDown(0x7FFFFFFF)],
    ["key negative", @() IsKeyDown(-1)],
    ["key string", @() IsKeyDown("a")],
    ["key none", @() IsKeyDown()],
    ["button", @() IsMouseButtonDown(MOUSE_BUTTON_LEFT)],
    ["button past", @() IsMouseButtonDown(5)],
    ["button two", @() IsMouseButtonDown(0, 1)],
    ["position", position],
    ["position extra", @() typeof GetMousePosition(1)],
    ["wheel", @() GetMouseWheel()],
    ["repeat off", @() SetKeyRepeat(false)],
    ["repeat on", @() SetKeyRepeat(true)],
    ["repeat none", @() SetKeyRepeat()],
    ["repeat string", @() SetKeyRepeat("no")],
    ["text start", @() StartTextInput()],
    ["text stop", @() StopTextInput()],
    ["cursor on", @() ShowMouseCursor(true)],
    ["cursor off", @() ShowMouseCursor(false)],
    ["cursor none", @() ShowMouseCursor()],
    ["keypad", @() KEY_KP_0 + " " + KEY_KP_5 + " " + KEY_KP_9 + " " + KEY_KP_DECIMAL + " " +
                   KEY_KP_MULTIPLY + " " + KEY_KP_PLUS + " " + KEY_KP_MINUS + " " + KEY_KP_DIVIDE],
    ["old keys", @() KEY_A + " " + KEY_ENTER + " " + KEY_HOME + " " + KEY_END + " " + KEY_OEM8],
];

function main() {
    UpdateSystem();
    foreach (c in cases)
        print(c[0] + ": " + outcome(c[1]));
}
