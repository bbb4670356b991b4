// Makes the game's image and sounds as files, the way a game keeps assets drawn in an editor:
// one PNG sheet of 16 x 16 tiles and two WAV sounds. game.nut runs this when they are missing.

// A square wave that slides from one pitch to another and fades out, as 16-bit mono WAV.
function WriteWav(path, seconds, pitchFrom, pitchTo) {
    local rate = 22050, frames = (rate * seconds).tointeger();
    local wav = Blob();
    wav.writeString("RIFF"); wav.writeNumber('i', 36 + frames * 2); wav.writeString("WAVE");
    wav.writeString("fmt "); wav.writeNumber('i', 16);
    wav.writeNumber('w', 1); wav.writeNumber('w', 1);                  // PCM, mono
    wav.writeNumber('i', rate); wav.writeNumber('i', rate * 2);
    wav.writeNumber('w', 2); wav.writeNumber('w', 16);                 // 16-bit samples
    wav.writeString("data"); wav.writeNumber('i', frames * 2);
    local phase = 0.0;
    for (local i = 0; i < frames; i++) {
        local t = i.tofloat() / frames;
        phase += Math.lerp(pitchFrom, pitchTo, t) / rate;
        local level = (phase % 1.0) < 0.5 ? 5000 : -5000;
        wav.writeNumber('s', (level * (1.0 - t)).tointeger());
    }
    local f = File.Open(path, File.OUT);
    f.write(wav);
    f.close();
}

function MakeAssets() {
    local tile = 16, sheet = Canvas(4 * tile, tile, 0);
    sheet.setBlendMode(BM_REPLACE);                                    // keep the drawn alpha
    // 0: floor, 1: wall, 2: coin, 3: the hero
    sheet.drawRect(0, 0, tile, tile, CreateColor(40, 60, 40));
    sheet.drawRect(tile, 0, tile, tile, CreateColor(110, 70, 35));
    sheet.drawRect(tile + 1, 1, 14, 6, CreateColor(160, 110, 60));
    sheet.drawRect(tile + 1, 9, 14, 6, CreateColor(160, 110, 60));
    sheet.drawCircle(2 * tile + 8, 8, 5, true, YELLOW, CreateColor(200, 140, 0));
    sheet.drawCircle(3 * tile + 8, 8, 7, true, CreateColor(120, 190, 255), BLUE);
    sheet.saveToFile("/data/tiles.png");
    WriteWav("/data/coin.wav", 0.15, 900, 1800);
    WriteWav("/data/bump.wav", 0.08, 200, 120);
}
