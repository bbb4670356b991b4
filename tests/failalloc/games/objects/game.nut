// A fixed number of frames that make and drop every kind of engine object, so that failing an
// allocation at any point lands somewhere different in the engine each time. Prints what it did.

function squareWav(frames, period) {
    local b = Blob();
    b.writeString("RIFF");
    b.writeNumber('i', 36 + frames * 2);
    b.writeString("WAVEfmt ");
    b.writeNumber('i', 16);
    b.writeNumber('w', 1);
    b.writeNumber('w', 1);
    b.writeNumber('i', 22050);
    b.writeNumber('i', 22050 * 2);
    b.writeNumber('w', 2);
    b.writeNumber('w', 16);
    b.writeString("data");
    b.writeNumber('i', frames * 2);
    for (local i = 0; i < frames; ++i) b.writeNumber('s', (i / period) % 2 ? 3000 : -3000);
    b.seek(0);
    return b;
}

function frame(n, wav) {
    local canvas = Canvas(40 + n, 30, CreateColor(n * 40, 80, 160));
    canvas.drawLine(0, 0, 39, 29, WHITE);
    canvas.drawCircle(20, 15, 8, n % 2 == 0, RED, YELLOW);
    local texture = Texture.FromCanvas(canvas);
    DrawImage(texture, n, 10);
    DrawImage(Texture.FromCanvas(canvas.cloneSection(Rect(0, 0, 8, 8))), 10, n);
    local blob = Blob(256 + n, n);
    blob.resize(blob.getSize() * 2);
    local state = { frame = n, list = [1, 2.5, "three", null], pos = Vec2(n, 2), area = Rect(1, 2, 3, 4) };
    local dump = Blob();
    DumpObject(dump, state);
    dump.seek(0);
    local back = LoadObject(dump);
    local json = JSONParse(JSONStringify({ frame = n, names = ["a", "b"], deep = [[1], { x = 2 }] }));
    local z = ZStream();
    local packed = z.compress(blob);
    local rest = z.finish();
    local file = File.Open("/data/frame" + n + ".bin", 1);
    file.write(blob);
    file.close();
    file = File.Open("/data/frame" + n + ".bin", 0);
    local readBack = file.read(blob.getSize());
    file.close();
    local a = {}, b = { other = a };
    a.other <- b;
    a.fn <- @() b;
    wav.seek(0);
    local effect = SoundEffect.FromStream(wav);
    effect.play();
    wav.seek(0);
    local music = Sound.FromStream(wav, n % 2 == 1);
    music.play();
    DrawRect(0, 0, 20 + n, 20, BLUE);
    SwapWindowBuffers();
    return back.frame + " " + json.names.len() + " " + readBack.getSize();
}

function main(...) {
    local wav = squareWav(441, 25);
    for (local n = 0; n < 3; ++n) {
        UpdateSystem();
        while (GetWindowEvent()) {}
        print(frame(n, wav));
    }
    print("collected " + collectgarbage());
}
