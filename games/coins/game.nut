// Coins: walk the maze with the arrow keys (or a gamepad's d-pad) and pick up every coin.
// Shows a tile map drawn from one sprite sheet, images and sounds loaded from files, a text
// HUD, and the best time kept in a JSON file. -arg autoplay walks a few steps by itself,
// saves screenshot.png and quits.

const TILE = 16;
const HUD = 24;
const SAVE = "/data/best.json";

local MAP = [
    "########################################",
    "#......o.........#...........o.........#",
    "#.####.....####..#..######.......###...#",
    "#.#..o.....#..#.....#....#...o...#.....#",
    "#.#........#..####..#.o..#.......#.o...#",
    "#......o............................####",
    "#####.########..o..#######..######.....#",
    "#...........#......#.....#..#......o...#",
    "#..o........#..##..#..o..#..#..####....#",
    "#...........#......#.....#.....#.......#",
    "#.....o........o...........o.......o...#",
    "########################################",
];

function LoadBest() {
    if (!FileExists(SAVE)) return null;
    try {
        return JSONParse(ReadTextFile(SAVE)).seconds;
    } catch (e) {
        print("ignoring a damaged " + SAVE + ": " + e);
        return null;
    }
}

// WriteTextFile replaces the file in one step: a crash never leaves half a save.
function SaveBest(seconds) {
    WriteTextFile(SAVE, JSONStringify({ seconds = seconds }));
}

// The direction the player asks for in this frame, as [dx, dy], or null.
function WantedStep(pad) {
    local e;
    local step = null;
    while ((e = GetWindowEvent()) != null) {
        if (e.type == WE_WINDOW_CLOSE) return "quit";
        if (e.type != WE_KEY_PRESS) continue;                       // repeats move on
        if (e.key == KEY_ESCAPE) return "quit";
        if (e.key == KEY_LEFT) step = [-1, 0];
        if (e.key == KEY_RIGHT) step = [1, 0];
        if (e.key == KEY_UP) step = [0, -1];
        if (e.key == KEY_DOWN) step = [0, 1];
    }
    if (pad >= 0) {
        if (IsGamepadButtonDown(pad, GAMEPAD_BUTTON_DPAD_LEFT)) step = [-1, 0];
        if (IsGamepadButtonDown(pad, GAMEPAD_BUTTON_DPAD_RIGHT)) step = [1, 0];
        if (IsGamepadButtonDown(pad, GAMEPAD_BUTTON_DPAD_UP)) step = [0, -1];
        if (IsGamepadButtonDown(pad, GAMEPAD_BUTTON_DPAD_DOWN)) step = [0, 1];
    }
    return step;
}

function main(...) {
    local autoplay = vargv.len() > 0 && vargv[0] == "autoplay";
    if (!FileExists("/data/tiles.png")) {
        EvaluateScript("/data/assets.nut");
        MakeAssets();
    }
    local width = MAP[0].len() * TILE, height = MAP.len() * TILE;
    SetWindowMode(width, height + HUD, false);
    SetWindowTitle("Coins");
    local tiles = Texture.FromFile("/data/tiles.png");
    local coinSound = SoundEffect.FromFile("/data/coin.wav");
    local bumpSound = SoundEffect.FromFile("/data/bump.wav");
    local font = Font.Default(2);

    // The map as rows of one-character strings, so that picked coins can be cleared.
    local map = [], coins = 0;
    foreach (row in MAP) {
        assert(row.len() == MAP[0].len(), "every row of the map has the same length");
        local cells = [];
        foreach (ch in row) cells.push(ch.tochar());
        coins += cells.filter(@(i, c) c == "o").len();
        map.push(cells);
    }

    local pad = -1;
    for (local j = 0; j < GetNumJoysticks(); j++) if (pad < 0 && IsGamepad(j)) pad = j;
    local best = LoadBest();
    local x = 1, y = 1, score = 0, start = GetTicks(), finished = null, frame = 0;
    while (true) {
        UpdateSystem();
        local step = WantedStep(pad);
        if (step == "quit") break;
        if (autoplay) step = frame < 8 ? [1, 0] : null;              // walks to the first coin
        if (step && finished == null) {
            local nx = x + step[0], ny = y + step[1];
            if (map[ny][nx] == "#") bumpSound.play();
            else {
                x = nx; y = ny;
                if (map[y][x] == "o") {
                    map[y][x] = ".";
                    score++;
                    coinSound.play();
                }
            }
        }
        local seconds = (finished != null ? finished : GetTicks() - start) / 1000;
        if (score == coins && finished == null) {
            finished = GetTicks() - start;
            if (best == null || seconds < best) SaveBest(best = seconds);
        }

        // Drawn from one texture in a row, so the whole map goes out in a batch or two.
        for (local row = 0; row < map.len(); row++)
            for (local col = 0; col < map[row].len(); col++) {
                local cell = map[row][col];
                DrawSubImage(tiles, cell == "#" ? TILE : 0, 0, TILE, TILE, col * TILE, row * TILE);
                if (cell == "o") DrawSubImage(tiles, 2 * TILE, 0, TILE, TILE, col * TILE, row * TILE);
            }
        DrawSubImage(tiles, 3 * TILE, 0, TILE, TILE, x * TILE, y * TILE);
        local hud = format("COINS %d/%d  TIME %d:%02d", score, coins, seconds / 60, seconds % 60);
        if (best != null) hud += format("  BEST %d:%02d", best / 60, best % 60);
        DrawText(font, 4, height + 4, hud, WHITE);
        if (finished != null) {
            local text = "ALL COINS!", size = font.measure(text);
            DrawText(font, (width - size.width) / 2, (height - size.height) / 2, text, YELLOW);
        }
        if (autoplay && ++frame == 10) {
            CloneFrame().saveToFile("/data/screenshot.png");           // before the swap clears it
            print(hud);
            break;
        }
        SwapWindowBuffers();
    }
}
