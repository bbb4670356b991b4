// Circles whose centre lies some 2^31 pixels beyond one side of the frame, their rim just
// reaching it: the walk jumps to the steps that reach the frame instead of walking there.
function hex(c) { return format("%08x", c); }

function main() {
    local W = 32, H = 24, R = 2147483646;
    SetWindowMode(W, H, false);
    // centre, radius, and the rim pixel with its neighbour one step towards the centre
    local sides = [
        ["right", R, 10, R, [0, 10], [1, 10]],
        ["left", W - R, 10, R, [W - 1, 10], [W - 2, 10]],
        ["below", 10, R, R, [10, 0], [10, 1]],
        ["above", 10, H - R, R, [10, H - 1], [10, H - 2]],
    ];
    local forms = [
        ["filled", true, WHITE, WHITE],
        ["outline", false, WHITE, WHITE],
        ["gradient", true, 0x0000ffff, 0x00ff00ff],
    ];
    foreach (side in sides) {
        foreach (form in forms) {
            DrawRect(0, 0, W, H, BLACK);
            DrawCircle(side[1], side[2], side[3], form[1], form[2], form[3]);
            local f = CloneFrame(Rect(0, 0, W, H));
            local rim = side[4], inner = side[5];
            print(side[0] + " " + form[0] + ": rim " + hex(f.getPixel(rim[0], rim[1])) +
                  " inner " + hex(f.getPixel(inner[0], inner[1])) +
                  " middle " + hex(f.getPixel(W / 2, H / 2)));
        }
    }
}
