function main(...) {
    SetWindowMode(320, 240, false);
    SwapWindowBuffers();

    // Frame statistics: one batch for sprites of one texture, a new one per texture change.
    local c = Canvas(4, 4, RED);
    local a = Texture.FromCanvas(c), b = Texture.FromCanvas(Canvas(4, 4, BLUE));
    for (local i = 0; i < 50; ++i) DrawImage(a, i, 0);
    SwapWindowBuffers();
    local s = GetFrameStats();
    check("stats primitives", s.primitives, 50);
    check("stats draw calls", s.drawCalls, 1);
    check("stats texture switches", s.textureSwitches, 1);
    for (local i = 0; i < 10; ++i) DrawImage(i % 2 ? a : b, i, 0);
    SwapWindowBuffers();
    check("stats alternating", GetFrameStats().drawCalls, 10);

    // Frame pacing.
    check("vsync default", GetVSync(), true);
    check("vsync type", typeof SetVSync(false), "bool");
    check("vsync off", GetVSync(), false);
    fails("vsync bool", @() SetVSync(1), "SetVSync(): Invalid argument 1 'on', expected a bool");
    Sleep(20);
    SwapWindowBuffers();
    check("frame time type", typeof GetFrameTime(), "float");
    check("frame time", GetFrameTime() >= 0.019 && GetFrameTime() < 1.0, true);
    check("fps", GetFPS() > 0.0, true);

    // Transformed sprites, circles, outlines.
    DrawImageEx(a, 11, 12, 0, 2, 2, 0.5, 1);
    DrawSubImageEx(b, 0, 0, 2, 2, 40.0, 40.0, 3.14159265, 1.0, 1.0, 0, 0);
    DrawCircle(100, 100, 10, true, GREEN);
    DrawCircle(150, 100, 10, false, YELLOW, YELLOW);
    DrawRectOutline(200, 10, 10, 5, WHITE);
    local frame = CloneFrame();
    check("DrawImageEx", hex([frame.getPixel(10, 10), frame.getPixel(17, 17), frame.getPixel(18, 10)]), "FF0000FF FF0000FF 000000FF ");
    check("DrawSubImageEx turned", hex([frame.getPixel(38, 38), frame.getPixel(39, 39), frame.getPixel(40, 40)]), "0000FFFF 0000FFFF 000000FF ");
    check("DrawCircle", hex([frame.getPixel(99, 99), frame.getPixel(90, 99), frame.getPixel(89, 99)]), "00FF00FF 00FF00FF 000000FF ");
    check("DrawCircle outline", hex([frame.getPixel(140, 99), frame.getPixel(145, 99)]), "FFFF00FF 000000FF ");
    check("DrawRectOutline", hex([frame.getPixel(200, 10), frame.getPixel(209, 14), frame.getPixel(205, 12)]), "FFFFFFFF FFFFFFFF 000000FF ");
    fails("circle radius", @() DrawCircle(5, 5, -1, true, RED), "DrawCircle(): Invalid radius: -1");
    fails("circle fill", @() DrawCircle(5, 5, 1, 1, RED), "DrawCircle(): Invalid argument 4 'fill', expected a bool");
    fails("ex count", @() DrawImageEx(a, 0, 0, 0, 1, 1, 0), "DrawImageEx(): Invalid number of arguments (7), expected at least 8");
    fails("ex float", @() DrawImageEx(a, 0, 0, "x", 1, 1, 0, 0), "DrawImageEx(): Invalid argument 4 'angle', expected a float");
    fails("sub ex image", @() DrawSubImageEx(null, 0, 0, 1, 1, 0, 0, 0, 1, 1, 0, 0), "DrawSubImageEx(): Invalid argument 1 'image', expected a Texture instance");
    fails("outline count", @() DrawRectOutline(0, 0, 1, 1), "DrawRectOutline(): Invalid number of arguments (4), expected at least 5");
    SwapWindowBuffers();
    finish();
}
