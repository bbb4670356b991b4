function main(...) {
    // Colours.
    check("CreateColor red", CreateColor(255, 0, 0), RED);
    check("CreateColor wraps", CreateColor(256, 1, 2, 3), 0x00010203);
    fails("CreateColor count", @() CreateColor(1, 2), "CreateColor(): Invalid number of arguments (2), expected at least 3");
    check("UnpackRed", UnpackRed(-1), 255);
    check("UnpackGreen", UnpackGreen(0x12345678), 0x34);
    check("UnpackBlue", UnpackBlue(0x12345678), 0x56);
    check("UnpackAlpha", UnpackAlpha(0x12345678), 0x78);
    check("constants", [BLACK, WHITE, GREEN, BLUE, YELLOW, BM_MULTIPLY, WE_WINDOW_CLOSE].len(), 7);

    // The window.
    check("title", GetWindowTitle(), "Tovrak 2.0 Beta 3");
    SetWindowTitle("Other");
    check("new title", GetWindowTitle(), "Other");
    fails("mode width", @() SetWindowMode(0, 480, false), "SetWindowMode(): Invalid width: 0");
    fails("mode count", @() SetWindowMode(640, 480), "SetWindowMode(): Invalid number of arguments (2), expected 3");
    fails("mode bool", @() SetWindowMode(640, 480, 1), "SetWindowMode(): Invalid argument 3 'fullScreen', expected a bool");
    check("default mode", typeof GetDefaultDisplayMode().width, "integer");
    check("modes", typeof EnumerateDisplayModes(), "array");
    SetWindowMode(320, 240, false);
    check("width", GetWindowWidth(), 320);
    check("height", GetWindowHeight(), 240);
    check("windowed", IsWindowFullScreen(), false);
    SwapWindowBuffers();

    // Events.
    ClearWindowEvents();
    check("no event", GetWindowEvent(), null);
    check("peek", PeekWindowEvent(), false);
    fails("peek type", @() PeekWindowEvent("x"), "PeekWindowEvent(): Invalid argument 1 'event', expected a integer");

    // Frame state and drawing.
    check("blend mode", GetBlendMode(), BM_ALPHA);
    fails("blend mode 5", @() SetBlendMode(5), "SetBlendMode(): Invalid blend mode");
    fails("capture width 0", @() CaptureFrame(0, 0, 0, 10), "CaptureFrame(): Could not capture frame");
    fails("line count", @() DrawLine(0, 0, 10, 0), "DrawLine(): Invalid number of arguments (4), expected at least 5");
    fails("image null", @() DrawImage(null, 0, 0), "DrawImage(): Invalid argument 1 'image', expected a Texture instance");
    DrawRect(0, 0, 2, 2, RED);
    DrawRect(5, 0, 0, 5, RED);
    DrawLine(0, 5, 10, 5, GREEN);
    local frame = CloneFrame();
    check("frame size", frame.width + "x" + frame.height, "320x240");
    check("rect", hex([frame.getPixel(0, 0), frame.getPixel(1, 1), frame.getPixel(2, 2)]), "FF0000FF FF0000FF 000000FF ");
    check("empty rect", frame.getPixel(5, 0), BLACK);
    check("line", frame.getPixel(4, 5), GREEN);

    // Textures.
    local c = Canvas(3, 5, BLUE);
    c.setPixel(2, 4, YELLOW);
    local t = Texture.FromCanvas(c);
    check("texture size", t.width + "x" + t.height, "3x5");
    check("typeof", typeof t, "Texture");
    check("tostring", ("" + t).find(" (3, 5)>") != null, true);
    check("createCanvas", hex(pixels(t.createCanvas())), hex(pixels(c)));
    local u = clone t;
    u.updatePixels(Canvas(1, 1, RED));
    check("clone independent", t.createCanvas().getPixel(0, 0), BLUE);
    check("clone updated", u.createCanvas().getPixel(0, 0), RED);
    check("missing member", (function() { try { return t.depth; } catch (e) return "missing"; })(), "missing");
    fails("texture width", @() Texture(0, 5), "Texture.constructor(): Invalid width: 0");
    fails("texture height", @() Texture(5, 0), "Texture.constructor(): Invalid height: 0");
    fails("texture file", @() Texture.FromFile("/data/none.png"), "Texture.FromFile(): Could not open file");
    fails("update too large", @() Texture(2, 2).updatePixels(Canvas(3, 3)), "Texture.updatePixels(): Could not update pixels");
    fails("FromCanvas type", @() Texture.FromCanvas(5), "Texture.FromCanvas(): Invalid argument 1 'canvas', expected a Canvas instance");
    DrawImage(t, 10, 10);
    DrawSubImage(t, 2, 4, 1, 1, 20, 20);
    frame = CloneFrame();
    check("DrawImage", hex([frame.getPixel(10, 10), frame.getPixel(12, 14), frame.getPixel(13, 10)]), "0000FFFF FFFF00FF 000000FF ");
    check("DrawSubImage", hex([frame.getPixel(20, 20), frame.getPixel(21, 20)]), "FFFF00FF 000000FF ");
    SwapWindowBuffers();
    finish();
}
