// The far corners of the drawn capture are clamped when position plus size leaves the int range.
function main() {
    SetWindowMode(32, 24, false);
    CaptureFrame(0, 0, 8, 8);
    DrawCapture(0, 0, 2, 2, 2147483646, 2147483646);
    DrawCapture(0, 0, 2147483647, 2147483647, 2147483647, 2147483647);
    DrawCapture(0, 0, -2, -2, -2147483647 - 1, -2147483647 - 1);
    DrawCapture(0, 0, 8, 8, 0, 0);
    SwapWindowBuffers();
    print("drawn");
}
