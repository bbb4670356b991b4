function main(...) {
    // Construction, size and the default colour.
    local c = Canvas(2, 3);
    check("default colour", c.getPixel(1, 2), 0x000000FF);
    check("width", c.width, 2);
    check("height", c.height, 3);
    check("typeof", typeof c, "Canvas");
    check("tostring", ("" + c).find("<Canvas instance at ") == 0, true);
    check("tostring size", ("" + c).find(" (width = 2, height = 3)>") != null, true);
    check("coloured", Canvas(5, 5, RED).getPixelByIndex(24), RED);
    fails("width 0", @() Canvas(0, 5), "Canvas.constructor(): Invalid width: 0");
    fails("height -1", @() Canvas(5, -1), "Canvas.constructor(): Invalid height: -1");
    fails("one argument", @() Canvas(5), "Canvas.constructor(): Invalid number of arguments (1), expected at least 2");
    fails("width string", @() Canvas("a", 5), "Canvas.constructor(): Invalid argument 1 'width', expected a integer");
    fails("colour string", @() Canvas(1, 5, "x"), "Canvas.constructor(): Invalid argument 3 'color', expected a integer");

    // Pixels.
    fails("x first", @() c.getPixel(-1, 99), "Canvas.getPixel(): Invalid x");
    fails("then y", @() c.getPixel(0, 99), "Canvas.getPixel(): Invalid y");
    fails("setPixel x", @() c.setPixel(2, 0, RED), "Canvas.setPixel(): Invalid x");
    fails("getPixel count", @() c.getPixel(0), "Canvas.getPixel(): Invalid number of arguments (1), expected 2");
    fails("index", @() c.getPixelByIndex(6), "Canvas.getPixelByIndex(): Invalid index");
    fails("set index", @() c.setPixelByIndex(-1, RED), "Canvas.setPixelByIndex(): Invalid index");
    c.setPixel(1, 1, 0x12345678);
    check("setPixel", c.getPixelByIndex(3), 0x12345678);
    check("index read", c[3], 0x12345678);
    c[4] = BLUE;
    check("index write", c.getPixel(0, 2), BLUE);
    c.setPixelByIndex(5, GREEN);
    check("setPixelByIndex", c.getPixel(1, 2), GREEN);
    check("missing index", (function() { try { return c[6]; } catch (e) return "missing"; })(), "missing");
    check("missing member", (function() { try { return c.depth; } catch (e) return "missing"; })(), "missing");
    fails("get float index", @() c[1.5], "Canvas._get(): Invalid argument 1 'index', expected a string");
    fails("set width", function() { c.width = 5; }, "Canvas._set(): Invalid argument 1 'index', expected a integer");
    check("iteration", hex(pixels(c)), "000000FF 000000FF 000000FF 12345678 0000FFFF 00FF00FF ");
    local indices = [];
    foreach (i, p in Canvas(2, 2)) indices.append(i);
    check("iteration indices", indices.len() + ":" + indices[0] + "," + indices[3], "4:0,3");

    // Whole-image operations.
    local w = Canvas(2, 1, RED);
    w.setPixel(1, 0, BLUE);
    w.flipHorizontally();
    check("flipHorizontally", hex(pixels(w)), "0000FFFF FF0000FF ");
    w.rotateCW();
    check("rotateCW size", w.width + "x" + w.height, "1x2");
    check("rotateCW", hex(pixels(w)), "0000FFFF FF0000FF ");
    w.flipVertically();
    check("flipVertically", hex(pixels(w)), "FF0000FF 0000FFFF ");
    w.rotateCCW();
    check("rotateCCW", hex(pixels(w)), "FF0000FF 0000FFFF ");
    w.replaceColor(RED, GREEN);
    check("replaceColor", hex(pixels(w)), "00FF00FF 0000FFFF ");
    w.setAlpha(0x180);
    check("setAlpha low byte", hex(pixels(w)), "00FF0080 0000FF80 ");
    w.fill(YELLOW);
    check("fill", hex(pixels(w)), "FFFF00FF FFFF00FF ");
    fails("resize width", @() w.resize(0, 5), "Canvas.resize(): Invalid width");
    fails("resize height", @() w.resize(5, 0), "Canvas.resize(): Invalid height");
    w.resize(3, 4);
    check("resize", w.width + "x" + w.height, "3x4");
    check("resize keeps", w.getPixel(0, 0), YELLOW);

    // Blend mode.
    check("default blend mode", c.getBlendMode(), BM_ALPHA);
    fails("blend mode 5", @() c.setBlendMode(5), "setBlendMode(): Invalid blend mode");
    fails("blend mode -1", @() c.setBlendMode(-1), "setBlendMode(): Invalid blend mode");
    local b = Canvas(3, 1);
    b.setBlendMode(BM_REPLACE);
    check("set blend mode", b.getBlendMode(), BM_REPLACE);
    b.drawLine(0, 0, 2, 0, 0xFF000080);
    check("replace writes alpha", hex(pixels(b)), "FF000080 FF000080 FF000080 ");

    // Drawing: each case draws on a fresh 4 x 4 black canvas.
    local white2 = Canvas(2, 2, WHITE);
    local quad = Canvas(2, 2);
    quad.setPixel(0, 0, RED); quad.setPixel(1, 0, GREEN);
    quad.setPixel(0, 1, BLUE); quad.setPixel(1, 1, YELLOW);
    local K = "000000FF ", R = "FF0000FF ", W = "FFFFFFFF ", G = "00FF00FF ", B = "0000FFFF ", Y = "FFFF00FF ";
    local cases = [
        ["rect 2x2", @(d) d.drawRect(0, 0, 2, 2, RED), R + R + K + K + R + R + K + K + K + K + K + K + K + K + K + K],
        ["rect width 0", @(d) d.drawRect(0, 0, 0, 5, RED), K + K + K + K + K + K + K + K + K + K + K + K + K + K + K + K],
        ["rect on the last row", @(d) d.drawRect(3, 3, 5, 5, RED), K + K + K + K + K + K + K + K + K + K + K + K + K + K + K + R],
        ["rect clipped", @(d) d.drawRect(2, 2, 5, 5, RED), K + K + K + K + K + K + K + K + K + K + R + R + K + K + R + R],
        ["line row", @(d) d.drawLine(0, 1, 3, 1, RED), K + K + K + K + R + R + R + R + K + K + K + K + K + K + K + K],
        ["line column", @(d) d.drawLine(2, 0, 2, 3, WHITE), K + K + W + K + K + K + W + K + K + K + W + K + K + K + W + K],
        ["line point", @(d) d.drawLine(1, 2, 1, 2, RED), K + K + K + K + K + K + K + K + K + R + K + K + K + K + K + K],
        ["circle radius 0", @(d) d.drawCircle(1, 1, 0, true, RED), K + K + K + K + K + K + K + K + K + K + K + K + K + K + K + K],
        ["image", @(d) d.drawImage(white2, 1, 1), K + K + K + K + K + W + W + K + K + W + W + K + K + K + K + K],
        ["image clipped", @(d) d.drawImage(quad, -1, -1), Y + K + K + K + K + K + K + K + K + K + K + K + K + K + K + K],
        ["sub image", @(d) d.drawSubImage(quad, 1, 0, 1, 2, 3, 2), K + K + K + K + K + K + K + K + K + K + K + G + K + K + K + Y],
        ["sub image empty", @(d) d.drawSubImage(quad, 0, 0, 0, 2, 0, 0), K + K + K + K + K + K + K + K + K + K + K + K + K + K + K + K],
        ["sub image outside", @(d) d.drawSubImage(quad, 5, 5, 1, 1, 0, 0), K + K + K + K + K + K + K + K + K + K + K + K + K + K + K + K],
    ];
    foreach (item in cases) {
        local d = Canvas(4, 4);
        item[1](d);
        check(item[0], hex(pixels(d)), item[2]);
    }
    local circle = Canvas(9, 9);
    circle.drawCircle(4, 4, 3, true, RED);
    check("filled circle centre", circle.getPixel(4, 4), RED);
    check("filled circle corner", circle.getPixel(0, 0), BLACK);
    fails("radius -1", @() circle.drawCircle(5, 5, -1, true, RED), "Canvas.drawCircle(): Invalid radius: -1");
    fails("circle fill bool", @() circle.drawCircle(5, 5, 1, 1, RED), "Canvas.drawCircle(): Invalid argument 4 'fill', expected a bool");
    fails("line count", @() circle.drawLine(0, 0, 1, 1), "Canvas.drawLine(): Invalid number of arguments (4), expected at least 5");
    fails("image null", @() circle.drawImage(null, 0, 0), "Canvas.drawImage(): Invalid argument 1 'image', expected a Canvas instance");
    fails("sub image count", @() circle.drawSubImage(quad, 0, 0, 1, 1, 0), "Canvas.drawSubImage(): Invalid number of arguments (6), expected 7");

    // Clones get their own pixels and the default state.
    local original = Canvas(2, 1, RED);
    original.setBlendMode(BM_ADD);
    local copy = clone original;
    copy.setPixel(0, 0, BLUE);
    check("clone independent", original.getPixel(0, 0), RED);
    check("clone pixels", copy.getPixel(1, 0), RED);
    check("clone blend mode", copy.getBlendMode(), BM_ALPHA);

    // Environment checks.
    fails("environment", @() Canvas.getPixel.call(original ? {} : null, 0, 0), "Canvas.getPixel(): Invalid type of environment object, expected a Canvas instance");
    fails("bare scissor", @() Canvas.getBlendMode.call(Blob(1)), "getBlendMode(): Invalid type of environment object, expected a Canvas instance");
    finish();
}
