// The frame transform from a script: mapping points, the stack, argument errors, and drawing
// under a camera read back with CloneFrame.
function near(a, b) {
    return fabs(a - b) < 1e-3; // script floats are single precision
}

function checkPoint(name, p, x, y) {
    check(name, near(p.x, x) && near(p.y, y), true);
}

function main(...) {
    SetWindowMode(320, 240, false);
    SwapWindowBuffers();

    // Identity by default.
    checkPoint("identity", FrameToWindow(3, 4), 3, 4);
    check("table shape", typeof FrameToWindow(1, 2).x, "float");

    // Translation, then scale about the moved origin, then a quarter turn.
    TranslateFrame(100, 50);
    checkPoint("translate", FrameToWindow(1, 2), 101, 52);
    ScaleFrame(2);
    checkPoint("scale", FrameToWindow(1, 2), 102, 54);
    ScaleFrame(1, 3);
    checkPoint("scale per axis", FrameToWindow(1, 2), 102, 62);
    ResetFrameTransform();
    RotateFrame(PI / 2);
    checkPoint("quarter turn is clockwise", FrameToWindow(10, 0), 0, 10);

    // Round trips, also off the pixel grid.
    TranslateFrame(-7.5, 13);
    RotateFrame(0.3);
    ScaleFrame(1.5, -0.25);
    local back = WindowToFrame(FrameToWindow(12.25, -3).x, FrameToWindow(12.25, -3).y);
    checkPoint("round trip", back, 12.25, -3);

    // The stack restores what was pushed.
    ResetFrameTransform();
    TranslateFrame(5, 5);
    PushFrameTransform();
    ScaleFrame(10);
    PopFrameTransform();
    checkPoint("pop restores", FrameToWindow(1, 1), 6, 6);
    fails("underflow", @() PopFrameTransform(), "PopFrameTransform(): Frame transform stack underflow (nothing pushed)");
    for (local i = 0; i < 64; i++) PushFrameTransform();
    fails("overflow", @() PushFrameTransform(), "PushFrameTransform(): Frame transform stack overflow (more than 64 pushes)");
    ResetFrameTransform();
    fails("reset empties the stack", @() PopFrameTransform(), "PopFrameTransform(): Frame transform stack underflow (nothing pushed)");

    // Argument errors.
    fails("translate count", @() TranslateFrame(1), "TranslateFrame(): Invalid number of arguments (1), expected 2");
    fails("translate type", @() TranslateFrame("a", 1), "TranslateFrame(): Invalid argument 1 'x', expected a float");
    fails("scale count", @() ScaleFrame(), "ScaleFrame(): Invalid number of arguments (0), expected at least 1");
    fails("scale nan", @() ScaleFrame(sqrt(-1)), "ScaleFrame(): Invalid frame scale");
    fails("rotate type", @() RotateFrame(null), "RotateFrame(): Invalid argument 1 'angle', expected a float");
    fails("push count", @() PushFrameTransform(1), "PushFrameTransform(): Invalid number of arguments (1), expected 0");
    ScaleFrame(0, 1);
    fails("singular", @() WindowToFrame(1, 1), "WindowToFrame(): Frame transform cannot be inverted");
    ResetFrameTransform();

    // Drawing under a camera lands at the mapped place; the scissor stays in window pixels.
    TranslateFrame(100, 50);
    ScaleFrame(2);
    DrawRect(0, 0, 2, 2, RED);
    local frame = CloneFrame();
    check("scaled rect", hex([frame.getPixel(100, 50), frame.getPixel(103, 53), frame.getPixel(104, 50), frame.getPixel(99, 50)]),
        "FF0000FF FF0000FF 000000FF 000000FF ");
    check("mouse picking", WindowToFrame(103, 53).x, 1.5);

    // Each frame starts untransformed; so does a new window mode.
    SwapWindowBuffers();
    checkPoint("swap resets", FrameToWindow(1, 1), 1, 1);
    TranslateFrame(1, 1);
    SetWindowMode(320, 240, false);
    checkPoint("mode resets", FrameToWindow(1, 1), 1, 1);
    finish();
}
