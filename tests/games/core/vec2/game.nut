// Each case prints its name, then the result's type and value or the error after the position.
function outcome(f) {
    try {
        local r = f();
        if (typeof r == "Vec2") return "Vec2 " + show(r);
        return typeof r + " " + r;
    } catch (e) {
        if (typeof e != "string") return "thrown " + e;
        local i = e.find("), in function ");
        return i == null ? "error " + e : "error " + e.slice(i + 15);
    }
}

function show(v) {
    return "(" + v.x + ", " + v.y + ")";
}

// The text form without its address.
function text(v) {
    local s = v.tostring();
    local at = s.find(" (");
    return s.slice(0, 17) + "@" + s.slice(at);
}

// Runs a method that changes the vector and gives the vector back.
function after(v, f) {
    f(v);
    return v;
}

function set(v, name, value) {
    v[name] = value;
    return v;
}

// Exact float bits show what single precision produced.
function bits(f) {
    local b = Blob();
    b.writeNumber('f', f);
    b.seek(0);
    local digits = "0123456789ABCDEF";
    local text = "";
    for (local i = 0; i < 4; i++) {
        local byte = b.readNumber('b');
        text = digits.slice(byte >> 4, (byte >> 4) + 1) + digits.slice(byte & 15, (byte & 15) + 1) + text;
    }
    return text;
}

local cases = [
    ["construct", @() Vec2(1.5, -2)],
    ["construct none", @() Vec2()],
    ["construct one", @() Vec2(1)],
    ["construct three ignores the third", @() Vec2(1, 2, "z")],
    ["construct string", @() Vec2("1")],
    ["construct y string", @() Vec2(1, "2")],
    ["construct rounds to float", @() bits(Vec2(0.1).x)],
    ["length", @() Vec2(3, 4).getLength()],
    ["length of zero", @() Vec2().getLength()],
    ["length ignores arguments", @() Vec2(3, 4).getLength(1)],
    ["dot", @() Vec2(1, 2).getDotProduct(Vec2(3, 4))],
    ["dot none", @() Vec2(1, 2).getDotProduct()],
    ["dot rect", @() Vec2(1, 2).getDotProduct(Rect(0, 0, 1, 1))],
    ["set null", @() after(Vec2(1, 2), @(v) v.setNull())],
    ["normalize", @() after(Vec2(3, 4), @(v) v.normalize())],
    ["normalize zero", @() after(Vec2(0, 0), @(v) v.normalize())],
    ["distance", @() Vec2(1, 1).getDistanceFrom(Vec2(4, 5))],
    ["distance none", @() Vec2(1, 1).getDistanceFrom()],
    ["rotate 90", @() after(Vec2(1, 0), @(v) v.rotateBy(90))],
    ["rotate 90 bits", function() { local v = Vec2(1, 0); v.rotateBy(90); return bits(v.x) + " " + bits(v.y); }],
    ["rotate about a centre", @() after(Vec2(2, 1), @(v) v.rotateBy(90, Vec2(1, 1)))],
    ["rotate 180", @() after(Vec2(2, 0), @(v) v.rotateBy(180))],
    ["rotate extra ignored", @() after(Vec2(1, 0), @(v) v.rotateBy(0, Vec2(), 5))],
    ["rotate none", @() Vec2(1, 0).rotateBy()],
    ["rotate string", @() Vec2(1, 0).rotateBy("90")],
    ["rotate centre not a Vec2", @() Vec2(1, 0).rotateBy(90, 5)],
    ["angle zero", @() Vec2(0, 0).getAngle()],
    ["angle +x", @() Vec2(3, 0).getAngle()],
    ["angle -x", @() Vec2(-1, 0).getAngle()],
    ["angle +y", @() Vec2(0, 2).getAngle()],
    ["angle -y", @() Vec2(0, -2).getAngle()],
    ["angle first quadrant", @() Vec2(1, 1).getAngle()],
    ["angle second quadrant", @() Vec2(-1, 1).getAngle()],
    ["angle third quadrant", @() Vec2(-1, -1).getAngle()],
    ["angle fourth quadrant", @() Vec2(1, -1).getAngle()],
    ["angle 30", @() Vec2(0.866025, 0.5).getAngle()],
    ["angle with opposite", @() Vec2(1, 0).getAngleWith(Vec2(-1, 0))],
    ["angle with perpendicular", @() Vec2(1, 0).getAngleWith(Vec2(0, 5))],
    ["angle with zero", @() Vec2(1, 0).getAngleWith(Vec2(0, 0))],
    ["angle with 45", @() Vec2(1, 0).getAngleWith(Vec2(1, 1))],
    ["angle with 135 as a line", @() Vec2(1, 0).getAngleWith(Vec2(-1, 1))],
    ["angle with none", @() Vec2(1, 0).getAngleWith()],
    ["between on x only", @() Vec2(5, 100).isBetween(Vec2(0, 0), Vec2(10, 0))],
    ["between reversed ends", @() Vec2(5, 0).isBetween(Vec2(10, 0), Vec2(0, 0))],
    ["between outside", @() Vec2(11, 0).isBetween(Vec2(0, 0), Vec2(10, 0))],
    ["between vertical", @() Vec2(3, 5).isBetween(Vec2(0, 0), Vec2(0, 10))],
    ["between vertical outside", @() Vec2(0, 11).isBetween(Vec2(0, 0), Vec2(0, 10))],
    ["between one argument", @() Vec2(0, 0).isBetween(Vec2(0, 0))],
    ["between b not a Vec2", @() Vec2(0, 0).isBetween(Vec2(0, 0), 1)],
    ["interpolated", @() Vec2(10, 20).getInterpolated(Vec2(0, 0), 0.25)],
    ["interpolated ends", @() Vec2(10, 20).getInterpolated(Vec2(2, 4), 0)],
    ["interpolated d string", @() Vec2(10, 20).getInterpolated(Vec2(2, 4), "d")],
    ["interpolate", @() after(Vec2(), @(v) v.interpolate(Vec2(10, 20), Vec2(0, 0), 0.25))],
    ["interpolate two", @() Vec2().interpolate(Vec2(), Vec2())],
    ["add", @() after(Vec2(1, 2), @(v) v.add(Vec2(10, 20)))],
    ["subtract", @() after(Vec2(1, 2), @(v) v.subtract(Vec2(10, 20)))],
    ["multiply", @() after(Vec2(1, 2), @(v) v.multiply(-3))],
    ["add number", @() Vec2(1, 2).add(5)],
    ["multiply vector", @() Vec2(1, 2).multiply(Vec2())],
    ["operator +", @() Vec2(1, 2) + Vec2(0.5, 0.25)],
    ["operator -", @() Vec2(1, 2) - Vec2(0.5, 0.25)],
    ["operator * number", @() Vec2(1, 2) * 2],
    ["operator * keeps the operand", function() { local v = Vec2(1, 2); local w = v * 2; return show(v) + " " + show(w); }],
    ["operator * vector", @() Vec2(1, 2) * Vec2(1, 2)],
    ["operator + number", @() Vec2(1, 2) + 1],
    ["get x", @() Vec2(7, 8).x],
    ["get z", @() Vec2(7, 8).z],
    ["get integer index", @() Vec2(7, 8)[0]],
    ["set y", @() set(Vec2(7, 8), "y", 1)],
    ["set x string", @() set(Vec2(7, 8), "x", "1")],
    ["set z", @() set(Vec2(7, 8), "z", 1)],
    ["set z string", @() set(Vec2(7, 8), "z", "1")],
    ["typeof", @() typeof Vec2()],
    ["text", @() text(Vec2(1.5, -2))],
    ["text six digits", @() text(Vec2(3.14159265, 1234567))],
    ["text small", @() text(Vec2(0.0001, 1e-5))],
    ["clone", function() { local v = Vec2(1, 2); local c = clone v; c.x = 9; return show(v) + " " + show(c); }],
    ["method on a Rect", @() Vec2.getLength.call(Rect(0, 0, 1, 1))],
    ["dump direct", function() { local b = Blob(); Vec2._dump(Vec2(1, 2), b); return b.getSize(); }],
    ["dump not a vector", @() Vec2._dump(Rect(0, 0, 1, 1), Blob())],
    ["dump one", @() Vec2._dump(Vec2())],
    ["dump read-only file", @() Vec2._dump(Vec2(), File.Open("/data/in.bin"))],
    ["load short", @() Vec2._load(Blob.FromString("\x00\x00\x80\x3F"))],
    ["load direct", @() Vec2._load(Blob.FromString("\x00\x00\x80\x3F\x00\x00\x00\xC0"))],
    ["load not a stream", @() Vec2._load(1)],
    ["load written file", @() Vec2._load(File.Open("/data/out.bin", File.OUT))],
    ["round trip", function() { local b = Blob(); DumpObject(b, Vec2(0.1, -3e10)); b.seek(0); local v = LoadObject(b); return bits(v.x) + " " + v.y; }],
];

function main() {
    local f = File.Open("/data/in.bin", File.OUT);
    f.writeString("x");
    f.close();
    foreach (c in cases) print(c[0] + ": " + outcome(c[1]));
}
