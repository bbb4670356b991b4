// The sprite scene of the frame benchmark: COUNT 32 x 32 alpha-blended sprites of one texture
// in an 800 x 600 window, drawn FRAMES times after three unmeasured frames; prints sprites
// per second. Run by scripts/bench sprites:
//   tovrak -vsync 0 -data scripts/bench-tools -main sprites -arg COUNT -arg MODE [-arg FRAMES]
// MODE: image (DrawImage), ex (DrawImageEx, the same upright scene), turned (DrawImageEx, each
// sprite turned a little, which costs the rasteriser more), offscreen (DrawImage outside the
// window: submission without drawing), camera (DrawImage under a frame translation, measured by
// hand: the cost of the transformed vertex path).

const W = 800;
const H = 600;
const SIZE = 32;

function MakeSprite() {
    // The image of sprite_ceiling.c: an opaque disc, half-transparent corners.
    local c = Canvas(SIZE, SIZE);
    for (local y = 0; y < SIZE; ++y)
        for (local x = 0; x < SIZE; ++x) {
            local dx = x - 16, dy = y - 16;
            c.setPixel(x, y, CreateColor((8 * x) & 255, (8 * y) & 255, 200,
                                         dx * dx + dy * dy < 196 ? 255 : 128));
        }
    return Texture.FromCanvas(c);
}

function main(...) {
    local count = vargv.len() > 0 ? vargv[0].tointeger() : 1000;
    local mode = vargv.len() > 1 ? vargv[1] : "image";
    local frames = vargv.len() > 2 ? vargv[2].tointeger() : 200000 / count;
    if (frames < 5) frames = 5;
    SetWindowMode(W, H, false);
    local sprite = MakeSprite();
    local shift = mode == "offscreen" ? -1000 : 0;
    local xs = [], ys = [], angles = [];
    for (local i = 0; i < count; ++i) {
        xs.append((i * 37) % (W - SIZE) + shift);
        ys.append((i * 53) % (H - SIZE));
        angles.append(mode == "turned" ? (i % 16) * 0.01 : 0.0);
    }
    local start = 0;
    for (local frame = -3; frame < frames; ++frame) {
        if (frame == 0) start = GetTicks();
        if (mode == "camera") TranslateFrame(1, 1);
        if (mode == "ex" || mode == "turned") {
            for (local i = 0; i < count; ++i)
                DrawImageEx(sprite, xs[i] + 16, ys[i] + 16, angles[i], 1.0, 1.0, 16, 16);
        } else {
            for (local i = 0; i < count; ++i)
                DrawImage(sprite, xs[i], ys[i]);
        }
        SwapWindowBuffers();
    }
    local ms = GetTicks() - start;
    print((count * frames * 1000.0 / (ms > 0 ? ms : 1)).tointeger());
}
