foreach (x in [1.0, 0.1, 1e10, 1e-5, 123456.0, 1234567.0, -0.0, 3.14159265, 1.0 / 3, 100000.0, 0.0001, 16777217.0, 1e38, 1e-38, 2.5e-40, 0.5, 2.0 / 3])
    print(x + " " + x.tostring() + " " + x.tointeger() + " " + [x].len() + "\n");
foreach (x in [0, -1, 2147483647, -2147483648, 0x7fffffff, 'a', 65])
    print(x + " " + x.tofloat() + " " + x.tochar() + "|" + x.tostring() + "\n");
class A { function _tostring() { return "A!"; } }
class B { function _tostring() { return 5; } }
local tab = { function _tostring() { return "T"; } };
print(A() + " " + typeof B().tostring() + " " + tab + "\n");
local d = {}; d.setdelegate({ function _tostring() { return "delegated"; } });
print(d.tostring() + " " + d + "\n");
print(true + " " + false + " " + null + "\n");
print(true.tostring() + (1.5).tostring() + "\n");
print(true.tointeger() + " " + false.tofloat() + " " + true.tochar() + "|\n");
print((1.9).tointeger() + " " + (-1.9).tointeger() + " " + (65.9).tochar() + "\n");
print("".len() + " " + "abc".tostring() + "\n");
foreach (s in ["12", "-12", "+5", " 7", "0x1F", "1e3", "1.5", "-0.5", "abc", "", "12abc", "9999999999", "-9999999999", "1e", "e5", ".5", "5.", "0x", "inf", "nan", "1,5", "0b101", "1_000", "\t3"]) {
    local line = "'" + s + "'";
    foreach (f in [@() s.tointeger(), @() s.tofloat(), @() s.tointeger(16), @() s.tointeger(8), @() s.tointeger(2), @() s.tointeger(36)])
        try { line += " " + f(); } catch (e) { line += " !" + e; }
    print(line + "\n");
}
print(format("%d|%s|%f|%c", 1, "x", 2.5, 65) + "\n");
print(format("%5.2f|%-8s|%08d|%x|%X|%o|%e|%g", 3.14159, "ab", -42, 255, 255, 8, 12345.678, 0.0001) + "\n");
print(format("%s %s %s", 1, 1.5, true) + "\n");
printf("%d-%s\n", 5, "five");
print(compilestring("return 1 + 2")() + "\n");
print(compilestring("return vargv.len()")(1, 2, 3) + "\n");
try { compilestring("return +", "named"); } catch (e) { print("compile error: " + e + "\n"); }
try { compilestring("x x", "named"); } catch (e) { print("compile error: " + e + "\n"); }
print(compilestring("return this")() == getroottable());
print("\n" + typeof compilestring("1").getinfos().src + " " + compilestring("1", "nm").getinfos().src + " " + compilestring("1").getinfos().name + "\n");
print(type(1) + type(1.0) + type("") + type(null) + type([]) + type({}) + type(print) + type(A) + type(A()) + type(A().weakref()) + "\n");
print(typeof regexp("a") + " " + type(regexp("a")) + "\n");
print(_version_ + " " + _versionnumber_ + " " + _intsize_ + " " + _floatsize_ + " " + _charsize_ + "\n");
print(RAND_MAX + " " + PI + "\n");
srand(1); print(rand() + " " + rand() + " " + rand() + "\n");
srand(42); print(rand() + " " + rand() + "\n");
srand(0); print(rand() + "\n");
srand(-1); print(rand() + "\n");
srand(1.5); print(rand() + "\n");
try { srand("x"); } catch (e) { print(e + "\n"); }
print(abs(-5) + " " + abs(5.7) + " " + abs(-5.7) + " " + abs(-2147483648) + " " + fabs(-2) + " " + fabs(-2.5) + "\n");
print(typeof abs(1.5) + typeof fabs(1) + typeof sqrt(4) + typeof floor(1.5) + typeof pow(2, 2) + "\n");
print(pow(2, 10) + " " + pow(2, 31) + " " + pow(2, 0.5) + " " + pow(-8, 1.0 / 3) + " " + pow(0, 0) + " " + pow(10, -2) + "\n");
print(floor(-1.5) + " " + ceil(-1.5) + " " + floor(2147483647) + " " + ceil(1e10) + " " + exp(1) + " " + log(0) + " " + sqrt(-1) + "\n");
print(sin(PI) + " " + cos(PI) + " " + tan(PI / 4) + " " + atan(1) + " " + atan2(1, 1) + " " + log10(1000) + "\n");
