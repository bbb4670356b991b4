// Font and text drawing as scripts see them: creation, members, measure, drawing into canvases
// and the frame, and every refused argument.
const WHITE = 0xFFFFFFFF;
const BLACK = 0x000000FF;

function inkBounds(canvas, background) {
    local x1 = canvas.width, y1 = canvas.height, x2 = -1, y2 = -1;
    for (local y = 0; y < canvas.height; y++)
        for (local x = 0; x < canvas.width; x++)
            if (canvas.getPixel(x, y) != background) {
                if (x < x1) x1 = x;
                if (x > x2) x2 = x;
                if (y < y1) y1 = y;
                if (y > y2) y2 = y;
            }
    return [x1, y1, x2, y2];
}

function main() {
    local font = Font.Default();
    check("typeof", typeof font, "Font");
    check("height", font.height, 12);
    check("ascent", font.ascent, 10);
    check("descent", font.descent, 2);
    check("lineSkip", font.lineSkip, 12);
    check("scaled height", Font.Default(3).height, 36);
    check("tostring", ("" + font).find("<Font instance at ") == 0, true);
    fails("missing member", @() font.size, "the index 'size' does not exist");

    local m = font.measure("Score: 10");
    check("measure type", typeof m, "table");
    // S, o, e, 1 and 0 are 5 wide, c and r 4, : 1, the space 3; each advances one more.
    check("measure width", m.width, 5 * 6 + 2 * 5 + 2 + 4);
    check("measure height", m.height, 12);
    check("measure lines", font.measure("a\nb\nc").height, 36);
    check("measure wraps", font.measure("aaa bbb ccc", 24).height, 36);
    check("measure utf-8", font.measure("\xC3\xA9").width, font.measure("e").width);

    // Drawn ink fills the measured width but for the last spacing column.
    local c = Canvas(100, 30, BLACK);
    c.drawText(font, 5, 4, "Hi there", WHITE);
    local ink = inkBounds(c, BLACK);
    check("ink left", ink[0], 5);
    check("ink right", ink[2], 5 + font.measure("Hi there").width - 2);
    check("ink top", ink[1], 4 + 3);

    // Text follows the canvas's blend mode: in BM_ADD adding black changes nothing.
    local add = Canvas(40, 20, 0x336699FF);
    add.setBlendMode(BM_ADD);
    add.drawText(font, 0, 0, "WW", BLACK);
    check("add black", inkBounds(add, 0x336699FF)[2], -1);
    // ... and its scissor.
    local clipped = Canvas(60, 20, BLACK);
    clipped.setScissor(Rect(0, 0, 10, 20));
    clipped.drawText(font, 0, 0, "WWWWWW", WHITE);
    check("scissor", inkBounds(clipped, BLACK)[2] <= 9, true);

    // A missing glyph draws a box, never nothing.
    local box = Canvas(20, 20, BLACK);
    box.drawText(font, 0, 0, "\x01", WHITE);
    check("box drawn", inkBounds(box, BLACK)[2] > 0, true);

    // The frame: DrawText gives what Canvas.drawText gives.
    SetWindowMode(640, 480, false);
    SetBlendMode(BM_REPLACE);
    DrawRect(0, 0, 640, 480, BLACK);
    SetBlendMode(BM_ALPHA);
    local big = Font.Default(2);
    DrawText(big, 10, 10, "Frame text\nwraps here", 0xFFCC00FF, 200);
    local frame = CloneFrame(Rect(0, 0, 200, 80));
    local same = Canvas(200, 80, BLACK);
    same.drawText(big, 10, 10, "Frame text\nwraps here", 0xFFCC00FF, 200);
    local differences = 0;
    for (local y = 0; y < 80; y++)
        for (local x = 0; x < 200; x++)
            if ((frame.getPixel(x, y) & 0xFFFFFF00) != (same.getPixel(x, y) & 0xFFFFFF00)) differences++;
    check("frame equals canvas", differences, 0);
    check("frame drew", inkBounds(same, BLACK)[2] > 0, true);

    // Refusals.
    fails("default scale 0", @() Font.Default(0), "Font.Default(): Invalid scale: 0, expected 1 to 42");
    fails("default scale 43", @() Font.Default(43), "Font.Default(): Invalid scale: 43, expected 1 to 42");
    fails("default scale type", @() Font.Default("2"), "Font.Default(): Invalid argument 1 'scale', expected a integer");
    fails("file missing", @() Font.FromFile("/data/none.ttf", 12), "Font.FromFile(): Could not open file");
    fails("file damaged", @() Font.FromFile("/data/game.nut", 12), "Font.FromFile(): Could not load font");
    fails("file name with NUL", @() Font.FromFile("/data/game.nut\x00.ttf", 12), "Font.FromFile(): Could not open file");
    fails("file size 0", @() Font.FromFile("/data/game.nut", 0), "Font.FromFile(): Invalid size: 0, expected 1 to 512");
    fails("file size 513", @() Font.FromFile("/data/game.nut", 513), "Font.FromFile(): Invalid size: 513, expected 1 to 512");
    fails("file count", @() Font.FromFile("/data/game.nut"), "Font.FromFile(): Invalid number of arguments (1), expected 2");
    fails("stream damaged", @() Font.FromStream(Blob(100), 12), "Font.FromStream(): Could not load font");
    fails("stream empty", @() Font.FromStream(Blob(0), 12), "Font.FromStream(): Could not load font");
    fails("stream type", @() Font.FromStream("x", 12), "Font.FromStream(): Invalid argument 1 'stream', expected a Stream instance");
    local closed = File.Open("/data/game.nut", File.IN);
    closed.close();
    fails("stream closed", @() Font.FromStream(closed, 12), "Font.FromStream(): Invalid stream");
    fails("draw font type", @() c.drawText(null, 0, 0, "x", WHITE), "Canvas.drawText(): Invalid argument 1 'font', expected a Font instance");
    fails("draw count", @() c.drawText(font, 0, 0, "x"), "Canvas.drawText(): Invalid number of arguments (4), expected at least 5");
    fails("draw text type", @() c.drawText(font, 0, 0, 5, WHITE), "Canvas.drawText(): Invalid argument 4 'text', expected a string");
    fails("draw width 0", @() c.drawText(font, 0, 0, "x", WHITE, 0), "Canvas.drawText(): Invalid maximum width: 0");
    fails("frame width -1", @() DrawText(font, 0, 0, "x", WHITE, -1), "DrawText(): Invalid maximum width: -1");
    fails("frame count", @() DrawText(font, 0, 0), "DrawText(): Invalid number of arguments (3), expected at least 5");
    fails("measure count", @() font.measure(), "Font.measure(): Invalid number of arguments (0), expected at least 1");
    fails("measure width 0", @() font.measure("x", 0), "Font.measure(): Invalid maximum width: 0");
    fails("environment", @() Font.measure.call(c, "x"), "Font.measure(): Invalid type of environment object, expected a Font instance");

    // Text past the limit (2^24 bytes) is refused; at it, it is drawn.
    local text = "a";
    while (text.len() < 16777216) text += text;
    check("at limit", font.measure(text).height, 12);
    fails("too long", @() font.measure(text + "a"), "Font.measure(): Text too long: 16777217 bytes, at most 16777216");
    fails("too long draw", @() DrawText(font, 0, 0, text + "a", WHITE), "DrawText(): Text too long: 16777217 bytes, at most 16777216");

    // Fonts are not saved with DumpObject.
    fails("dump", @() DumpObject(Blob(), font), "DumpObject(): Error serializing");
    finish();
}
