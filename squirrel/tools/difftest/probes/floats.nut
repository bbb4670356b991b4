// Float printing and conversion over a sweep of magnitudes and digits.
local seed = 12345;
function next() { seed = (seed * 1103515245 + 12345) & 0x7fffffff; return seed; }
for (local i = 0; i < 600; ++i) {
    local mant = next() % 2000000 - 1000000;
    local exp = next() % 80 - 40;
    local x = mant * pow(10, exp) / 1000.0;
    local line = x + " " + (x / 3) + " " + (x * 7.0) + " " + x.tointeger() + " " + (-x);
    line += " " + format("%g %.3f %e %.10g %5.1f", x, x, x, x, x);
    try { line += " " + x.tostring().tofloat(); } catch (e) { line += " !" + e; }
    print(line + "\n");
}
foreach (s in ["1e39", "-1e39", "1e-46", "3.4028235e38", "1.17549435e-38", "0.1", "0.30000000000000004", "123456789012", "1.0000001", "16777216.5", "2.5e-45", "7e-46"]) {
    local f = s.tofloat();
    print(s + " -> " + f + " " + format("%.9g", f) + " " + f.tointeger() + "\n");
}
