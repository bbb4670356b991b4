// Each case prints its name, then the result's type and value or the error after the position.
function outcome(f) {
    try {
        local r = f();
        return typeof r + " " + r;
    } catch (e) {
        if (typeof e != "string") return "thrown " + typeof e;
        local i = e.find("), in function ");
        return i == null ? "missing member" : "error " + e.slice(i + 15);
    }
}

function prefix(text, start) {
    return text.slice(0, start.len()) == start && text.slice(-1) == ">";
}

local music = null, effect = null, streamed = null, fromFile = null;

local cases = [
    ["load", function() { music = Sound.FromFile("/data/tone.wav"); return typeof music; }],
    ["load streamed", function() { streamed = Sound.FromFile("/data/tone.wav", true); return streamed.length; }],
    ["load extra", @() typeof Sound.FromFile("/data/tone.wav", false, 7)],
    ["load int streaming", @() Sound.FromFile("/data/tone.wav", 1)],
    ["load missing", @() Sound.FromFile("/data/missing.wav")],
    ["load refused", @() Sound.FromFile("/elsewhere/tone.wav")],
    ["load text", @() Sound.FromFile("/data/text.txt")],
    ["load none", @() Sound.FromFile()],
    ["load int name", @() Sound.FromFile(3)],
    ["stream", function() {
        local file = File.Open("/data/tone.wav", 0);
        fromFile = Sound.FromStream(file);
        file = null;
        return fromFile.length;
    }],
    ["stream not stream", @() Sound.FromStream("/data/tone.wav")],
    ["stream text", @() Sound.FromStream(File.Open("/data/text.txt", 0))],
    ["stream none", @() Sound.FromStream()],
    ["stream bool", @() Sound.FromStream(File.Open("/data/tone.wav", 0), "yes")],
    ["length", @() music.length],
    ["typeof", @() typeof music],
    ["tostring", @() prefix(music.tostring(), "<Sound instance at ")],
    ["seekable", @() music.isSeekable()],
    ["not playing", @() music.isPlaying()],
    ["play", function() { music.play(); return music.isPlaying(); }],
    ["stop", function() { music.stop(); return music.isPlaying(); }],
    ["repeat", @() music.repeat],
    ["set repeat", function() { music.repeat = true; return music.repeat; }],
    ["set repeat int", function() { music.repeat = 1; }],
    ["volume", @() music.volume],
    ["set volume 57", function() { music.volume = 57; return music.volume; }],
    ["set volume float", function() { music.volume = 30.9; return music.volume; }],
    ["set volume string", function() { music.volume = "loud"; }],
    ["pan", @() music.pan],
    ["pitch", @() music.pitch],
    ["set pan", function() { music.pan = -0.5; return music.pan; }],
    ["set pan int", function() { music.pan = 1; return music.pan; }],
    ["set pan left", function() { music.pan = -1; return music.pan; }],
    ["set pan beyond", function() { music.pan = 1.5; }],
    ["set pan below", function() { music.pan = -1.01; }],
    ["set pan string", function() { music.pan = "left"; }],
    ["pan kept", @() music.pan],
    ["set pitch", function() { music.pitch = 2.0; return music.pitch; }],
    ["set pitch int", function() { music.pitch = 4; return music.pitch; }],
    ["set pitch lowest", function() { music.pitch = 0.25; return music.pitch; }],
    ["set pitch zero", function() { music.pitch = 0; }],
    ["set pitch high", function() { music.pitch = 4.5; }],
    ["set pitch null", function() { music.pitch = null; }],
    ["pitch kept", @() music.pitch],
    ["streamed pitch", function() { streamed.pitch = 0.5; streamed.pan = 0.25; return streamed.pitch + streamed.pan; }],
    ["set position", function() { music.position = 1000; return music.position; }],
    ["reset", function() { music.reset(); return music.position; }],
    ["set position null", function() { music.position = null; }],
    ["set length", function() { music.length = 5; }],
    ["length kept", @() music.length],
    ["get unknown", @() music.depth],
    ["set unknown", function() { music.depth = "anything"; }],
    ["get int index", @() music[0]],
    ["play extra", @() music.play(1, 2)],
    ["method on class", @() Sound.play()],
    ["effect", function() { effect = SoundEffect.FromFile("/data/tone.wav"); return typeof effect; }],
    ["effect missing", @() SoundEffect.FromFile("/data/missing.wav")],
    ["effect text", @() SoundEffect.FromFile("/data/text.txt")],
    ["effect int", @() SoundEffect.FromFile(1)],
    ["effect none", @() SoundEffect.FromFile()],
    ["effect stream", @() typeof SoundEffect.FromStream(File.Open("/data/tone.wav", 0))],
    ["effect stream text", @() SoundEffect.FromStream(File.Open("/data/text.txt", 0))],
    ["effect stream string", @() SoundEffect.FromStream("x")],
    ["effect tostring", @() prefix(effect.tostring(), "<SoundEffect instance at ")],
    ["effect plays", function() { effect.play(); effect.play(); effect.stop(); }],
    ["effect volume", @() effect.volume],
    ["effect set volume", function() { effect.volume = 57; return effect.volume; }],
    ["effect set volume string", function() { effect.volume = "x"; }],
    ["effect set unknown", function() { effect.depth = false; }],
    ["effect pan", @() effect.pan],
    ["effect pitch", @() effect.pitch],
    ["effect set pan", function() { effect.pan = 0.75; return effect.pan; }],
    ["effect set pan beyond", function() { effect.pan = -2; }],
    ["effect set pitch", function() { effect.pitch = 0.5; effect.play(); return effect.pitch; }],
    ["effect set pitch bool", function() { effect.pitch = false; }],
    ["effect set pitch low", function() { effect.pitch = 0.2; }],
    ["effect position", @() effect.position],
    ["effect no reset", @() effect.reset()],
    ["effect method on sound", @() SoundEffect.play.call(music)],
    ["sound method on effect", @() Sound.isPlaying.call(effect)],
];

function main() {
    foreach (c in cases)
        print(c[0] + ": " + outcome(c[1]));
}
