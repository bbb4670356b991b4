// Objects used after what they depend on has gone, and objects changed while in use: each
// call either works or raises its usual error.
function attempt(label, f) {
    try {
        print(label + ": " + f());
    } catch (e) {
        print(label + ": " + e);
    }
}

class BareCanvas extends Canvas { constructor() {} }
class BareBlob extends Blob { constructor() {} }
class BareSound extends Sound { constructor() {} }

function main() {
    SetWindowMode(32, 24, false);
    local texture = Texture.FromCanvas(Canvas(4, 4, 0xff0000ff));
    SetWindowMode(48, 32, false);
    DrawImage(texture, 0, 0);
    SwapWindowBuffers();
    attempt("texture after mode change", @() texture.createCanvas().getPixel(1, 1));

    local canvas = Canvas(8, 8, 0x00ff00ff);
    canvas.drawImage(canvas, 2, 2);
    canvas.drawSubImage(canvas, 0, 0, 8, 8, -3, -3);
    attempt("canvas drawn into itself", @() canvas.getPixel(7, 7));

    local file = File.Open("/data/written.txt", File.OUT);
    file.writeString("abc");
    file.close();
    attempt("closed file read", @() file.read(1));
    attempt("closed file write", @() file.writeString("x"));
    attempt("closed file tell", @() file.tell());
    attempt("closed file close", @() file.close());
    attempt("closed file compile", @() CompileStream(file));
    attempt("closed file image", @() Canvas.FromStream(file));

    local z = ZStream();
    z.compress(Blob.FromString("aaaa"));
    z.finish();
    attempt("finished zstream finish", @() z.finish());
    attempt("finished zstream compress", @() z.compress(Blob(4, 65)).size);

    local data = File.Open("/data/tone.wav").read(GetFileSize("/data/tone.wav"));
    local music = Sound.FromStream(data, true);
    music.play();
    data.resize(0);
    for (local i = 0; i < 5; ++i) {
        UpdateSystem();
        Sleep(5);
    }
    music.reset();
    attempt("stream of an emptied blob", @() music.isSeekable());

    local blob = Blob(10, 1);
    local steps = 0;
    foreach (i, x in blob) {
        blob.resize(i);
        steps++;
    }
    attempt("blob resized while iterated", @() steps);

    attempt("bare canvas", @() BareCanvas().fill(0));
    attempt("bare blob", @() Blob(2).concat(BareBlob()));
    attempt("bare sound", @() BareSound().play());
}
