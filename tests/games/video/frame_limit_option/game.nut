// -framelimit sets the cap a game starts with.
function main(...) {
    SetWindowMode(320, 240, false);
    SetVSync(false);
    check("from the option", GetFrameRateLimit(), 25);
    local start = GetTicks(), frames = 0;
    while (GetTicks() - start < 600) {
        UpdateSystem();
        SwapWindowBuffers();
        frames++;
    }
    check("25 fps for 0.6 s: " + frames, frames >= 8 && frames <= 17, true);
    finish();
}
