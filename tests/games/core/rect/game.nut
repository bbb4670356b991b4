// Each case prints its name, then the result's type and value or the error after the position.
function outcome(f) {
    try {
        local r = f();
        if (typeof r == "Rect") return "Rect " + show(r);
        return typeof r + " " + r;
    } catch (e) {
        if (typeof e != "string") return "thrown " + e;
        local i = e.find("), in function ");
        return i == null ? "error " + e : "error " + e.slice(i + 15);
    }
}

function show(r) {
    return r.x + "," + r.y + " " + r.width + "x" + r.height;
}

// The text form without its address.
function text(r) {
    local s = r.tostring();
    local at = s.find(" (");
    return s.slice(0, 17) + "@" + s.slice(at);
}

function set(r, name, value) {
    r[name] = value;
    return r;
}

local a = Rect(0, 0, 10, 10);
local cases = [
    ["construct", @() Rect(1, 2, 3, 4)],
    ["construct floats truncate", @() Rect(1.9, 2.5, 3.2, 4.7)],
    ["construct three", @() Rect(1, 2, 3)],
    ["construct five", @() Rect(1, 2, 3, 4, 5)],
    ["construct string", @() Rect(1, "2", 3, 4)],
    ["construct null height", @() Rect(1, 2, 3, null)],
    ["width 0 invalid", @() Rect(10, 20, 0, 5).isValid()],
    ["width 0 reads 0", @() Rect(10, 20, 0, 5).width],
    ["negative width", @() Rect(10, 20, -3, 5)],
    ["valid 1x1", @() Rect(5, 5, 1, 1).isValid()],
    ["valid ignores arguments", @() Rect(5, 5, 1, 1).isValid(1, 2)],
    ["get x", @() a.x],
    ["get y", @() Rect(3, 7, 1, 1).y],
    ["get height", @() Rect(3, 7, 1, 9).height],
    ["get left", @() a.left],
    ["get depth", @() a.depth],
    ["get integer index", @() a[0]],
    ["set x keeps width", @() set(Rect(0, 0, 10, 10), "x", 5)],
    ["set y keeps height", @() set(Rect(0, 0, 10, 10), "y", -5)],
    ["set width", @() set(Rect(2, 2, 10, 10), "width", 3)],
    ["set height", @() set(Rect(2, 2, 10, 10), "height", 0)],
    ["set x float", @() set(Rect(0, 0, 10, 10), "x", 2.75)],
    ["set x string", @() set(Rect(0, 0, 10, 10), "x", "5")],
    ["set left", @() set(Rect(0, 0, 10, 10), "left", 5)],
    ["set left string", @() set(Rect(0, 0, 10, 10), "left", "5")],
    ["set integer index", @() set(Rect(0, 0, 10, 10), 0, 5)],
    ["intersects shared column", @() a.intersects(Rect(9, 0, 10, 10))],
    ["intersects overlap", @() a.intersects(Rect(8, 8, 10, 10))],
    ["intersects itself", @() a.intersects(a)],
    ["intersects none", @() a.intersects()],
    ["intersects vec", @() a.intersects(Vec2(1, 1))],
    ["intersection shared column", @() a.getIntersection(Rect(9, 0, 10, 10))],
    ["intersection overlap", @() a.getIntersection(Rect(5, -5, 10, 10))],
    ["intersection inside", @() a.getIntersection(Rect(2, 3, 4, 5))],
    ["intersection disjoint", @() a.getIntersection(Rect(20, 20, 5, 5))],
    ["intersection disjoint valid", @() a.getIntersection(Rect(20, 20, 5, 5)).isValid()],
    ["intersection invalid", @() a.getIntersection(Rect(2, 2, 0, 5))],
    ["intersection string", @() a.getIntersection("r")],
    ["contains point corner", @() a.containsPoint(9, 9)],
    ["contains point outside", @() a.containsPoint(10, 9)],
    ["contains point origin", @() a.containsPoint(0, 0)],
    ["contains point negative", @() a.containsPoint(-1, 0)],
    ["contains point one", @() a.containsPoint(1)],
    ["contains point string", @() a.containsPoint(1, "y")],
    ["contains itself", @() a.containsRect(a)],
    ["contains inverted inside", @() a.containsRect(Rect(8, 8, -5, -5))],
    ["contains overlapping", @() a.containsRect(Rect(5, 5, 10, 10))],
    ["contains inner", @() a.containsRect(Rect(1, 1, 2, 2))],
    ["contains null", @() a.containsRect(null)],
    ["typeof", @() typeof a],
    ["text", @() text(Rect(1, -2, 3, 4))],
    ["text invalid", @() text(Rect(1, 2, 0, -1))],
    ["clone", @() clone Rect(4, 5, 6, 7)],
    ["clone is a copy", function() { local c = clone a; c.x = 3; return a.x + " " + c.x; }],
    ["method on a table", @() Rect.isValid.call({})],
    ["method on a Vec2", @() Rect.containsPoint.call(Vec2(), 1, 2)],
    ["methods read the class of this", @() Rect.getIntersection.call(a, 5)],
    ["dump none", @() Rect._dump()],
    ["dump not a rect", @() Rect._dump(Vec2(), Blob())],
    ["dump not a stream", @() Rect._dump(a, "s")],
    ["dump read-only file", @() Rect._dump(a, File.Open("/data/in.bin"))],
    ["load none", @() Rect._load()],
    ["load not a stream", @() Rect._load(a)],
    ["load written file", @() Rect._load(File.Open("/data/out.bin", File.OUT))],
    ["load short", @() Rect._load(Blob.FromString("\x01\x00\x00\x00"))],
    ["load direct", @() Rect._load(Blob.FromString("\x01\x00\x00\x00\x02\x00\x00\x00\x03\x00\x00\x00\x05\x00\x00\x00"))],
    ["dump direct", function() { local b = Blob(); Rect._dump(Rect(1, 2, 3, 4), b); return b.getSize(); }],
    ["round trip", function() { local b = Blob(); DumpObject(b, Rect(-7, 8, 100, 1)); b.seek(0); return LoadObject(b); }],
    ["round trip invalid", function() { local b = Blob(); DumpObject(b, Rect(1, 1, 0, 0)); b.seek(0); return LoadObject(b); }],
];

function main() {
    local f = File.Open("/data/in.bin", File.OUT);
    f.writeString("x");
    f.close();
    foreach (c in cases) print(c[0] + ": " + outcome(c[1]));
}
