// The frame-rate cap with vertical sync off (a virtual X server has no swap control anyway):
// frames counted over a fixed time, within generous bounds.
function framesIn(ms) {
    local start = GetTicks(), frames = 0;
    while (GetTicks() - start < ms) {
        UpdateSystem();
        SwapWindowBuffers();
        frames++;
    }
    return frames;
}

function main(...) {
    SetWindowMode(320, 240, false);
    SetVSync(false);
    check("default", GetFrameRateLimit(), 0);

    SetFrameRateLimit(20);
    check("set", GetFrameRateLimit(), 20);
    local capped = framesIn(1000);
    check("20 fps for a second: " + capped, capped >= 10 && capped <= 22, true);
    check("fps " + GetFPS(), GetFPS() < 23, true);

    // A long frame is not made up by a burst afterwards.
    Sleep(300);
    local after = framesIn(250);
    check("after a long frame: " + after, after <= 7, true);

    SetFrameRateLimit(0);
    local free = framesIn(500);
    check("no cap: " + free, free > 15, true); // a cap of 20 allows 11

    fails("negative", @() SetFrameRateLimit(-5), "SetFrameRateLimit(): Invalid frame rate limit: -5");
    fails("string", @() SetFrameRateLimit("60"), "SetFrameRateLimit(): Invalid argument 1 'fps', expected a integer");
    fails("count", @() SetFrameRateLimit(), "SetFrameRateLimit(): Invalid number of arguments (0), expected 1");
    check("unchanged by errors", GetFrameRateLimit(), 0);
    finish();
}
