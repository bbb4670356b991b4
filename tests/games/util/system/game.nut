// Each case prints its name, then the result's type and value or the error after the position.
function outcome(f) {
    try {
        local r = f();
        return typeof r + " " + r;
    } catch (e) {
        local i = e.find("), in function ");
        return i == null ? "error " + e : "error " + e.slice(i + 15);
    }
}

function fields(t) {
    local text = "";
    foreach (key in ["second", "minute", "hour", "day", "month", "year", "weekday", "yearday"])
        text += " " + key + "=" + t[key];
    return text;
}

local cases = [
    ["version", @() GetTovrakVersion().major + "." + GetTovrakVersion().minor + "." +
                    GetTovrakVersion().patch + " " + GetTovrakVersion().affix],
    ["version extra", @() typeof GetTovrakVersion(1, 2).minor],
    ["platform", @() GetPlatform()],
    ["update", @() UpdateSystem()],
    ["update extra", @() UpdateSystem(1)],
    ["sleep", @() Sleep(1)],
    ["sleep float", @() Sleep(1.7)],
    ["sleep negative", @() Sleep(-5)],
    ["sleep string", @() Sleep("1")],
    ["sleep none", @() Sleep()],
    ["sleep two", @() Sleep(1, 2)],
    ["ticks", @() GetTicks() >= 0 && GetTicks() < 600000],
    ["ticks grow", function() { local a = GetTicks(); Sleep(2); return GetTicks() - a >= 2; }],
    ["sleep waits", function() { local a = GetTicks(); Sleep(25); return GetTicks() - a >= 25; }],
    ["sleep negative returns", function() { local a = GetTicks(); Sleep(-1000); return GetTicks() - a < 1000; }],
    ["time", @() GetTime() > 1500000000],
    ["epoch utc", @() fields(GetTimeInfo(0, true))],
    ["sunday utc", @() fields(GetTimeInfo(1700352000, true))],
    ["monday utc", @() fields(GetTimeInfo(1700438400, true))],
    ["leap day utc", @() fields(GetTimeInfo(951782400, true))],
    ["local has year", @() GetTimeInfo(0).year >= 1969],
    ["now", @() GetTimeInfo().year >= 2024],
    ["extra ignored", @() GetTimeInfo(0, true, "x").year],
    ["time string", @() GetTimeInfo("0")],
    ["utc integer", @() GetTimeInfo(0, 1)],
];

function main() {
    foreach (c in cases)
        print(c[0] + ": " + outcome(c[1]));
    // The whole text of an error: source, line, function and message.
    try {
        Sleep("x");
    } catch (e) {
        print(e);
    }
}
