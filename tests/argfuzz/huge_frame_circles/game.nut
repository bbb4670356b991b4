// Circles far larger than the frame around it: the walk stops once it has left the frame, and
// the part inside is still painted.
function main() {
    SetWindowMode(32, 24, false);
    DrawCircle(2, 3, 2147483647, true, 0x0000ffff, 0x00ff00ff);
    DrawCircle(16, 3, 2147483647, false, BLACK, WHITE);
    DrawCircle(3, -1, 2147483646, true, WHITE);
    DrawCircle(3, -1, 2147483646, false, WHITE);
    local frame = CloneFrame(Rect(0, 0, 32, 24));
    print(frame.getPixel(10, 10) == WHITE ? "inside painted" : "inside not painted");
}
