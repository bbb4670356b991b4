// Star Catcher: the demo game bundled with the engine.
// Everything it shows and plays is made by this script at start-up: sprites are drawn into
// canvases and uploaded as textures, text uses the engine's built-in font, and the
// sounds are generated as WAV data in blobs. Run with -arg autoplay=SECONDS to let it play
// itself, save /data/screenshot.png and quit.

const SCREEN_W = 640;
const SCREEN_H = 480;
const HIGHSCORE_FILE = "/data/highscore.json";
const SCREENSHOT_FILE = "/data/screenshot.png";

// ---------------------------------------------------------------------------------------------
// Text: the engine's built-in font, one whole-number scale per text size.

local fonts = {};

function FontAt(scale) {
    if (!(scale in fonts)) fonts[scale] <- Font.Default(scale + 1);
    return fonts[scale];
}

function TextWidth(text, scale = 1) {
    return FontAt(scale).measure(text).width;
}

function DrawLabel(text, x, y, color = WHITE, scale = 1) {
    DrawText(FontAt(scale), x, y, text, color);
}

function DrawLabelCentered(text, y, color = WHITE, scale = 1) {
    DrawLabel(text, (SCREEN_W - TextWidth(text, scale)) / 2, y, color, scale);
}

// ---------------------------------------------------------------------------------------------
// Sprites, drawn once into canvases.

local sprites = {};

function MakeStar() {
    local c = Canvas(24, 24, 0);
    c.setBlendMode(BM_REPLACE);  // keep the alpha we draw; blending onto clear pixels would not
    c.drawCircle(12, 12, 11, true, CreateColor(255, 255, 160, 140), CreateColor(255, 200, 0, 0));
    c.drawCircle(12, 12, 5, true, WHITE, YELLOW);
    for (local a = 0; a < 5; a++) {
        local r = (a * 72 - 90) * Math.DEGTORAD;
        c.drawLine(12, 12, (12 + Math.cos(r) * 11).tointeger(), (12 + Math.sin(r) * 11).tointeger(),
            WHITE, YELLOW);
    }
    return c;
}

function MakeRock() {
    local c = Canvas(24, 24, 0);
    c.setBlendMode(BM_REPLACE);  // keep the alpha we draw; blending onto clear pixels would not
    c.drawCircle(12, 12, 10, true, CreateColor(255, 120, 60), CreateColor(120, 20, 10));
    c.drawCircle(9, 9, 2, true, CreateColor(90, 20, 10));
    c.drawCircle(15, 14, 3, true, CreateColor(90, 20, 10));
    return c;
}

function MakeBasket() {
    local c = Canvas(72, 20, 0);
    c.setBlendMode(BM_REPLACE);  // keep the alpha we draw; blending onto clear pixels would not
    c.drawRect(0, 0, 72, 4, CreateColor(180, 230, 255), CreateColor(180, 230, 255),
        CreateColor(60, 120, 220), CreateColor(60, 120, 220));
    c.drawRect(6, 4, 60, 16, CreateColor(40, 90, 200), CreateColor(40, 90, 200),
        CreateColor(20, 40, 120), CreateColor(20, 40, 120));
    for (local x = 10; x < 64; x += 8) c.drawLine(x, 5, x + 4, 18, CreateColor(90, 150, 255));
    return c;
}

function MakeSky() {
    local c = Canvas(256, 256);
    c.drawRect(0, 0, 256, 256, CreateColor(5, 5, 30), CreateColor(5, 5, 30), CreateColor(40, 20, 70),
        CreateColor(40, 20, 70));
    for (local i = 0; i < 120; i++) {
        local v = 80 + Math.rand() % 176;
        c.setPixel(Math.rand() % 256, Math.rand() % 256, CreateColor(v, v, v));
    }
    return c;
}

function BuildSprites() {
    local star = MakeStar();
    sprites.star <- Texture.FromCanvas(star);
    sprites.rock <- Texture.FromCanvas(MakeRock());
    sprites.basket <- Texture.FromCanvas(MakeBasket());
    sprites.sky <- Texture.FromCanvas(MakeSky());
    try {
        SetWindowIcon(star);
    } catch (e) {
        print("No window icon: " + e);
    }
}

// ---------------------------------------------------------------------------------------------
// Sounds: 16-bit mono WAV data generated into blobs.

local sounds = { catchFx = null, hitFx = null, music = null };

function MakeWav(rate, samples) {
    local blob = Blob();
    local bytes = samples.len() * 2;
    blob.writeString("RIFF");
    blob.writeNumber('i', 36 + bytes);
    blob.writeString("WAVEfmt ");
    blob.writeNumber('i', 16);
    blob.writeNumber('w', 1);         // PCM
    blob.writeNumber('w', 1);         // mono
    blob.writeNumber('i', rate);
    blob.writeNumber('i', rate * 2);  // bytes per second
    blob.writeNumber('w', 2);         // block align
    blob.writeNumber('w', 16);        // bits per sample
    blob.writeString("data");
    blob.writeNumber('i', bytes);
    foreach (s in samples) blob.writeNumber('s', s);
    blob.seek(0);
    return blob;
}

function Tone(rate, samples, freqFrom, freqTo, seconds, volume) {
    local n = (rate * seconds).tointeger();
    local phase = 0.0;
    for (local i = 0; i < n; i++) {
        local t = i.tofloat() / n;
        local f = freqFrom + (freqTo - freqFrom) * t;
        phase += 2 * Math.PI * f / rate;
        local env = (1.0 - t) * Math.min(1.0, i / 80.0);
        samples.append((Math.sin(phase) * volume * env).tointeger());
    }
}

function BuildSounds() {
    try {
        local fx = [];
        Tone(22050, fx, 660.0, 1320.0, 0.12, 9000);
        sounds.catchFx = SoundEffect.FromStream(MakeWav(22050, fx));
        local hit = [];
        Tone(22050, hit, 220.0, 70.0, 0.25, 12000);
        sounds.hitFx = SoundEffect.FromStream(MakeWav(22050, hit));

        // A short looping tune: square-ish notes of a minor arpeggio.
        local notes = [220.0, 261.6, 329.6, 392.0, 329.6, 261.6, 196.0, 246.9];
        local tune = [];
        foreach (f in notes) Tone(11025, tune, f, f, 0.25, 2500);
        sounds.music = Sound.FromStream(MakeWav(11025, tune));
        sounds.music.repeat = true;
        sounds.music.volume = 50;
        sounds.music.play();
    } catch (e) {
        print("Sound is off: " + e);
    }
}

function PlayFx(fx) {
    if (fx == null) return;
    try {
        fx.play();
    } catch (e) {
    }
}

// ---------------------------------------------------------------------------------------------
// High score, saved as JSON in the data folder.

function LoadHighScore() {
    try {
        if (!IsFile(HIGHSCORE_FILE)) return { best = 0, games = 0 };
        local f = File.Open(HIGHSCORE_FILE, File.IN);
        local text = f.readString(GetFileSize(HIGHSCORE_FILE));
        f.close();
        local t = JSONParse(text);
        return { best = ("best" in t) ? t.best : 0, games = ("games" in t) ? t.games : 0 };
    } catch (e) {
        print("Could not read the high score: " + e);
        return { best = 0, games = 0 };
    }
}

// Written whole to a temporary file, then moved over the old save in one step: a crash or a
// full disk leaves either the old score or the new one, never an empty file.
function SaveHighScore(record) {
    local temporary = HIGHSCORE_FILE + ".tmp";
    try {
        local f = File.Open(temporary, File.OUT);
        f.writeString(JSONStringify(record));
        f.close(); // raises when the bytes did not all reach the disk
        RenameFile(temporary, HIGHSCORE_FILE, true);
    } catch (e) {
        print("Could not save the high score: " + e);
        try { RemoveFile(temporary); } catch (ignored) {}
    }
}

// ---------------------------------------------------------------------------------------------
// The game.

class Game {
    x = SCREEN_W / 2.0;   // basket centre
    score = 0;
    lives = 3;
    items = null;
    spawnTimer = 0.0;
    over = false;
    overTime = 0;
    record = null;
    newBest = false;

    constructor(record) {
        this.record = record;
        items = [];
    }

    function spawn() {
        local rock = score > 3 && Math.rand() % 4 == 0;
        items.append({
            x = 20 + Math.rand() % (SCREEN_W - 40),
            y = -24.0,
            speed = 90.0 + Math.rand() % 60 + score * 4,
            rock = rock,
            spin = Math.randf() * 360
        });
    }

    function update(dt, move) {
        if (over) return;
        x = Math.max(36.0, Math.min(SCREEN_W - 36.0, x + move * 420.0 * dt));
        spawnTimer -= dt;
        if (spawnTimer <= 0) {
            spawn();
            spawnTimer = Math.max(0.25, 0.9 - score * 0.02);
        }
        local basketTop = SCREEN_H - 40;
        for (local i = items.len() - 1; i >= 0; i--) {
            local it = items[i];
            it.y += it.speed * dt;
            it.spin += 180 * dt;
            if (it.y + 12 >= basketTop && it.y < basketTop + 10 && Math.abs(it.x - x) < 40) {
                items.remove(i);
                if (it.rock) {
                    PlayFx(sounds.hitFx);
                    loseLife();
                } else {
                    score++;
                    PlayFx(sounds.catchFx);
                }
            } else if (it.y > SCREEN_H) {
                items.remove(i);
                if (!it.rock) {
                    PlayFx(sounds.hitFx);
                    loseLife();
                }
            }
        }
    }

    function loseLife() {
        if (--lives > 0) return;
        over = true;
        overTime = GetTicks();
        record.games++;
        if (score > record.best) {
            record.best = score;
            newBest = true;
        }
        SaveHighScore(record);
    }

    // The autoplayer chases the lowest star and steers away from rocks over the basket.
    function autoMove() {
        local target = null;
        foreach (it in items)
            if (!it.rock && (target == null || it.y > target.y)) target = it;
        local goal = target != null ? target.x : SCREEN_W / 2.0;
        foreach (it in items)
            if (it.rock && it.y > SCREEN_H - 160 && Math.abs(it.x - goal) < 40)
                goal += it.x < goal ? 50 : -50;
        local d = goal - x;
        return Math.abs(d) < 4 ? 0.0 : (d > 0 ? 1.0 : -1.0);
    }

    function draw() {
        DrawImageQuad(sprites.sky, 0, 0, SCREEN_W, 0, SCREEN_W, SCREEN_H, 0, SCREEN_H);
        foreach (it in items) {
            local tex = it.rock ? sprites.rock : sprites.star;
            // Rotate the sprite's corners around its centre.
            local r = it.spin * Math.DEGTORAD;
            local c = Math.cos(r) * 12, s = Math.sin(r) * 12;
            local cx = it.x, cy = it.y;
            DrawImageQuad(tex, cx - c + s, cy - s - c, cx + c + s, cy + s - c, cx + c - s, cy + s + c,
                cx - c - s, cy - s + c);
        }
        DrawImage(sprites.basket, (x - 36).tointeger(), SCREEN_H - 40);
        DrawRect(0, SCREEN_H - 18, SCREEN_W, 18, CreateColor(20, 60, 20), CreateColor(20, 60, 20),
            CreateColor(5, 20, 5), CreateColor(5, 20, 5));
    }
}

// ---------------------------------------------------------------------------------------------

function ParseArgs(args) {
    local options = {};
    foreach (a in args) {
        local eq = a.find("=");
        if (eq == null) options[a] <- true;
        else options[a.slice(0, eq)] <- a.slice(eq + 1);
    }
    return options;
}

function main(...) {
    local options = ParseArgs(vargv);
    local autoplay = ("autoplay" in options) ? options.autoplay.tofloat() : -1.0;

    SetWindowMode(SCREEN_W, SCREEN_H, false);
    SetWindowTitle("Star Catcher - Tovrak demo");
    BuildSprites();
    BuildSounds();

    local game = Game(LoadHighScore());
    local keys = { left = false, right = false };
    local mouseX = null;
    local frames = 0;
    local fps = 0, fpsFrames = 0, fpsStart = GetTicks();
    local start = GetTicks();
    local last = start;
    local hasJoystick = GetNumJoysticks() > 0;
    if (hasJoystick) print("Joystick: " + GetJoystickName(0));
    print("Star Catcher started" + (autoplay >= 0 ? ", autoplay for " + autoplay + " s" : ""));

    local running = true;
    while (running) {
        UpdateSystem();
        local restart = false;
        local e;
        while ((e = GetWindowEvent()) != null) {
            switch (e.type) {
            case WE_WINDOW_CLOSE:
                running = false;
                break;
            case WE_KEY_PRESS:
            case WE_KEY_RELEASE:
                local down = e.type == WE_KEY_PRESS;
                if (e.key == KEY_LEFT || e.key == KEY_A) keys.left = down;
                else if (e.key == KEY_RIGHT || e.key == KEY_D) keys.right = down;
                else if (down && e.key == KEY_ESCAPE) running = false;
                else if (down && (e.key == KEY_SPACE || e.key == KEY_ENTER)) restart = true;
                if (keys.left || keys.right) mouseX = null;
                break;
            case WE_MOUSE_MOTION:
                mouseX = e.x;
                break;
            case WE_MOUSE_BUTTON_PRESS:
                if (e.button == MOUSE_BUTTON_LEFT) restart = true;
                break;
            }
        }

        local now = GetTicks();
        local dt = Math.min(0.05, (now - last) / 1000.0);
        last = now;

        local move = 0.0;
        if (keys.left) move -= 1.0;
        if (keys.right) move += 1.0;
        if (hasJoystick) {
            local axis = GetJoystickAxis(0, JOY_AXIS_X);
            if (Math.abs(axis) > 20) move = axis / 100.0;
            local hat = GetJoystickHat(0, 0);
            if (hat == JOY_HAT_LEFT || hat == JOY_HAT_LEFTUP || hat == JOY_HAT_LEFTDOWN) move = -1.0;
            if (hat == JOY_HAT_RIGHT || hat == JOY_HAT_RIGHTUP || hat == JOY_HAT_RIGHTDOWN) move = 1.0;
            if (GetNumJoystickButtons(0) > 0 && IsJoystickButtonDown(0, 0)) restart = true;
        }
        if (move == 0.0 && mouseX != null) {
            local d = mouseX - game.x;
            move = Math.abs(d) < 4 ? 0.0 : Math.max(-1.0, Math.min(1.0, d / 40.0));
        }
        if (autoplay >= 0) {
            move = game.autoMove();
            if (game.over && now - game.overTime > 1000) restart = true;
        }

        if (game.over && restart && now - game.overTime > 300) game = Game(game.record);
        game.update(dt, move);

        game.draw();
        DrawLabel("SCORE " + game.score, 10, 10, YELLOW);
        DrawLabel("BEST " + game.record.best, 10, 26, CreateColor(160, 220, 255));
        local livesText = "LIVES " + game.lives;
        DrawLabel(livesText, SCREEN_W - TextWidth(livesText) - 10, 10, CreateColor(255, 140, 140));
        local frameText = "FRAME " + frames + "  FPS " + fps;
        DrawLabel(frameText, SCREEN_W - TextWidth(frameText) - 10, 26, CreateColor(180, 180, 180));
        if (game.over) {
            DrawRect(120, 170, 400, 130, CreateColor(0, 0, 0, 170));
            DrawLabelCentered("GAME OVER", 185, RED, 4);
            DrawLabelCentered(game.newBest ? "NEW BEST: " + game.score + "!" : "SCORE: " + game.score,
                245, YELLOW, 2);
            DrawLabelCentered("SPACE, CLICK OR BUTTON 1 TO PLAY AGAIN", 280, WHITE);
        } else if (frames < 180 && autoplay < 0) {
            DrawLabelCentered("CATCH THE STARS, DODGE THE ROCKS", 200, WHITE, 2);
            DrawLabelCentered("ARROWS, A/D, MOUSE OR JOYSTICK", 230, CreateColor(200, 200, 200));
        }

        if (autoplay >= 0 && now - start >= autoplay * 1000) {
            try {
                CloneFrame().saveToFile(SCREENSHOT_FILE);
                print("Saved " + SCREENSHOT_FILE);
            } catch (e) {
                print("Could not save the screenshot: " + e);
            }
            running = false;
        }

        SwapWindowBuffers();
        frames++;
        fpsFrames++;
        if (now - fpsStart >= 1000) {
            fps = fpsFrames;
            fpsFrames = 0;
            fpsStart = now;
        }
        local spent = GetTicks() - now;
        if (spent < 16) Sleep(16 - spent);
    }

    if (!game.over && game.score > game.record.best) {
        game.record.best = game.score;
        SaveHighScore(game.record);
    }
    print("Star Catcher ended after " + frames + " frames, score " + game.score);
}
