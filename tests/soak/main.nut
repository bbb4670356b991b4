// Soak game: for the given minutes, every frame draws, plays sounds and makes and drops canvases,
// textures, blobs, sounds, closures and reference cycles, and once a second runs the collector. It
// prints one line per second; scripts/soak samples the process's resident memory beside it.

// A short 16-bit mono WAV of a square wave, built in a Blob.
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

function churn(frame, wav) {
    // canvases and the textures made of them
    local canvas = Canvas(64 + frame % 64, 48, CreateColor(frame % 256, 80, 160));
    canvas.drawLine(0, 0, 63, 47, WHITE);
    canvas.drawCircle(32, 24, 10 + frame % 10, frame % 2 == 0, RED, YELLOW);
    canvas.drawRect(4, 4, 8, 8, GREEN);
    local texture = Texture.FromCanvas(canvas);
    DrawImage(texture, frame % 500, 100);
    local copy = canvas.cloneSection(Rect(0, 0, 16, 16));
    DrawImage(Texture.FromCanvas(copy), 10, 10 + frame % 300);
    local blank = Texture(32 + frame % 32, 32);
    // blobs, serialized state and JSON
    local blob = Blob(1024 + frame % 4096, frame % 256);
    blob.resize(blob.getSize() * 2);
    local state = { frame = frame, list = [1, 2.5, "three", null], pos = Vec2(frame, 2) };
    local dump = Blob();
    DumpObject(dump, state);
    dump.seek(0);
    LoadObject(dump);
    JSONParse(JSONStringify({ frame = frame, names = ["a", "b"] }));
    // closures and a cycle the collector must find
    local counter = 0;
    local bump = @() ++counter;
    for (local i = 0; i < 20; ++i) bump();
    local a = {}, b = { other = a };
    a.other <- b;
    a.fn <- @() b;
    // sounds: a fresh effect now and then, a fresh music object less often
    if (frame % 10 == 0) {
        wav.seek(0);
        local effect = SoundEffect.FromStream(wav);
        effect.volume = 0.2;
        effect.play();
    }
    if (frame % 60 == 0) {
        wav.seek(0);
        local music = Sound.FromStream(wav);
        music.volume = 0.1;
        music.play();
    }
    DrawRect(0, 0, 20 + frame % 100, 20, BLUE);
    DrawTriangle(320, 100, 420, 300, 220, 300, RED, GREEN, BLUE);
}

function main(...) {
    local minutes = vargv.len() > 0 ? vargv[0].tofloat() : 60.0;
    local wav = squareWav(2205, 25);
    local start = GetTicks();
    local end = start + (minutes * 60000).tointeger();
    local frame = 0, nextReport = start;
    while (GetTicks() < end) {
        UpdateSystem();
        while (GetWindowEvent()) {}
        churn(frame, wav);
        SwapWindowBuffers();
        ++frame;
        local now = GetTicks();
        if (now >= nextReport) {
            // Reference counting frees everything but the cycles; they wait for the collector,
            // which runs only when asked, as a game would ask for it now and then.
            local collected = collectgarbage();
            print("t=" + (now - start) + " frames=" + frame + " collected=" + collected);
            nextReport += 1000;
        }
        Sleep(1);
    }
    print("done frames=" + frame);
}
