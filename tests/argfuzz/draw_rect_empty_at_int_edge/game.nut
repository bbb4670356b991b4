// A rectangle of no height or width draws nothing, also where its far edge would fall past
// the int range.
function main() {
    SetWindowMode(32, 24, false);
    DrawRect(0, 0, 32, 24, BLACK);
    local low = -2147483647 - 1;
    DrawRect(0, low, 10, 0, WHITE);
    DrawRect(low, 0, 0, 10, WHITE);
    DrawRectOutline(0, low, 65536, 0, WHITE);
    DrawRectOutline(low, 0, 0, 65536, WHITE);
    DrawRectOutline(0, low, 10, 2147483647, WHITE);
    local frame = CloneFrame(Rect(0, 0, 32, 24));
    print(frame.getPixel(5, 5) == BLACK ? "untouched" : "drawn over");
}
