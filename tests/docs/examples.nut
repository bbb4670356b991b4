// Runs the code examples of docs/ one after another. Every example must compile; each one that
// is not marked as a fragment then runs with `this` set to a table of the values the examples
// talk about (a canvas `c`, a blob `b`, a texture `hero`, ...), so that an example that
// misnames a function, passes the wrong arguments or raises an error fails the test.

function WriteText(path, text) {
    local f = File.Open(path, File.OUT);
    f.writeString(text);
    f.close();
}

function Wav(frames) {
    local b = Blob();
    b.writeString("RIFF"); b.writeNumber('i', 36 + frames * 2); b.writeString("WAVE");
    b.writeString("fmt "); b.writeNumber('i', 16); b.writeNumber('w', 1); b.writeNumber('w', 1);
    b.writeNumber('i', 22050); b.writeNumber('i', 44100); b.writeNumber('w', 2);
    b.writeNumber('w', 16); b.writeString("data"); b.writeNumber('i', frames * 2);
    for (local i = 0; i < frames; i++) b.writeNumber('s', (i % 50) < 25 ? 3000 : -3000);
    b.seek(0);
    return b;
}

// The files the examples open.
function MakeFiles() {
    foreach (dir in ["/data/levels", "/data/lib"]) CreateDirectory(dir);
    local image = Canvas(64, 32, BLUE);
    foreach (name in ["logo", "sprites", "hero", "background", "icon", "ship"])
        image.saveToFile("/data/" + name + ".png");
    foreach (name in ["beep.wav", "jump.wav", "theme.ogg"]) {
        local f = File.Open("/data/" + name, File.OUT);
        f.write(Wav(2205));
        f.close();
    }
    WriteText("/data/level.txt", "level 1\n");
    WriteText("/data/a.txt", "text\n");
    WriteText("/data/level.json", "{}");
    WriteText("/data/cache.bin", "");
    WriteText("/data/save.tmp", "{}");
    WriteText("/data/lib.nut", "return 1;");
    WriteText("/data/extra.nut", "::extraLoaded <- true;");
    WriteText("/data/enemy.nut", "function EnemyStep() {}");
    WriteText("/data/levels/level1.nut", "::level <- 1;");
    WriteText("/data/lib/enemies.nut", "function SpawnEnemy() {}");
}

// The values the examples use without making them.
function Context() {
    local noop = function(...) {};
    local sheet = Canvas(64, 32, RED);
    local ctx = {
        // numbers and flags of a game
        x = 10, y = 10, dx = 3, dy = 4, mx = 0, my = 0, speed = 100, score = 120, lives = 3,
        frame = 3, zoom = 1.0, glyph = 2, heading = 0.5, paused = false, running = false,
        name = "hero", text = "some text", line = "  a line \n", file = "hero.png", images = [], input = "a1b22c333",
        lines = ["first line", "second line"],
        // functions the examples call
        fire = noop, jump = null, click = noop, hit = noop, work = noop, inside = noop,
        rebuild = noop, saveGame = noop, accelerate = noop,
        // engine objects
        c = Canvas(32, 32, 0), sheet = sheet, sprite = Canvas(16, 16, RED),
        facingLeft = Canvas(16, 16, RED), scene = Canvas(64, 64), label = Canvas(64, 12), canvas = Canvas(64, 32, GREEN),
        hero = Texture.FromCanvas(sheet), ship = Texture.FromCanvas(sheet),
        tex = Texture.FromCanvas(sheet), t = Texture.FromCanvas(sheet),
        glow = Texture.FromCanvas(sheet), tiles = Texture.FromCanvas(sheet), screen = Texture(64, 32),
        texture = Texture.FromCanvas(sheet), glyphs = Texture.FromCanvas(sheet),
        font = Font.Default(), fontSheet = Canvas(96, 12), index = 3,
        b = Blob.FromString("abcdefgh"), a = Blob.FromString("ab"), f = Blob(),
        out = Blob(), wav = Blob(), wavBlob = Wav(2205), clickBlob = Wav(2205),
        z = ZStream(), packed = null, data = Blob.FromString("aaaaaaaaaa"),
        r = Rect(0, 0, 32, 16), player = Rect(0, 0, 8, 8), enemy = Rect(4, 4, 8, 8),
        button = Rect(0, 0, 100, 20), sprite_r = Rect(0, 0, 8, 8),
        v = Vec2(3, 4), pos = Vec2(1, 2), vel = Vec2(1, 1), dir = Vec2(3, 4), p = Vec2(1, 1),
        left = Vec2(0, 0), right = Vec2(2, 2), e = { type = WE_KEY_PRESS, key = KEY_A, text = "a" },
        music = Sound.FromStream(Wav(2205)), effect = SoundEffect.FromStream(Wav(2205)),
        rumble = null,
    };
    ctx.jump = SoundEffect.FromStream(Wav(2205));
    local zip = ZStream();
    ctx.packed = zip.compress(Blob.FromString("aaaaaaaaaa")) + zip.finish();
    ctx.f.writeString("12345678abcdefgh");
    ctx.f.seek(0);
    return ctx.setdelegate(getroottable());
}

function ReadWhole(path) {
    local f = File.Open(path);
    local text = f.readString(GetFileSize(path));
    f.close();
    return text;
}

function main() {
    MakeFiles();
    local ctx = Context();
    local count = 0;
    foreach (entry in split(ReadWhole("/data/examples.txt"), "\n")) {
        // "N WHERE KIND": KIND is "run" or "fragment"
        local parts = split(entry, " ");
        local source = ReadWhole("/data/examples/" + parts[0] + ".nut");
        local where = parts[1], code = null;
        try {
            code = CompileString(source, where);
        } catch (e) {
            print("FAIL " + where + ": does not compile: " + e);
            continue;
        }
        count++;
        if (parts[2] != "run") continue;
        try {
            code.call(ctx);
        } catch (e) {
            print("FAIL " + where + ": " + e);
        }
        setdebughook(null);
        SetBlendMode(BM_ALPHA);
    }
    print("compiled " + count);
}
