// Every byte through the string functions.
for (local c = 0; c < 256; ++c) {
    local s = "a" + c.tochar() + "B";
    local line = c + ":";
    line += " esc=" + escape(s).len() + "/" + escape(s).slice(1, escape(s).len() - 1);
    line += " lo=" + s.tolower()[1] + " up=" + s.toupper()[1];
    line += " strip=" + strip(c.tochar()).len() + lstrip(c.tochar() + "x").len() + rstrip("x" + c.tochar()).len();
    line += " split=" + split("x" + c.tochar() + "y", c.tochar()).len();
    line += " fmt=" + format("%c", c).len() + format("%s", s).len() + format("%5s", c.tochar()).len();
    line += " int=" + s[1] + " find=" + s.find(c.tochar());
    try { line += " ti=" + ("1" + c.tochar() + "2").tointeger(); } catch (e) { line += " ti!" + e; }
    try { line += " tf=" + ("1" + c.tochar() + "5").tofloat(); } catch (e) { line += " tf!" + e; }
    print(line + "\n");
}
foreach (args in [["a,b;c", ",;"], ["a,,b", ","], [",a,", ","], ["", ","], ["abc", ""], ["a b  c", " "], ["aXbXc", "X"], ["no", "xyz"]])
    try { print(args[0] + " | " + args[1] + " -> " + split(args[0], args[1]).len() + "\n"); } catch (e) { print(e + "\n"); }
foreach (s in [" \t\n\r\v\fx \t\n\r\v\f", "x", "", "   ", "\x01x\x01", "\xa0x\xa0"])
    print("[" + strip(s) + "][" + lstrip(s) + "][" + rstrip(s) + "]\n");
print(startswith("abc", "") + " " + endswith("abc", "") + " " + startswith("", "a") + " " + endswith("abc", "abcd") + " " + startswith("abc", "abc") + "\n");
print("Hello".tolower(1) + " " + "Hello".toupper(1, 3) + " " + "Hello".toupper(-2) + "\n");
try { print("Hello".toupper(3, 1) + "\n"); } catch (e) { print(e + "\n"); }
try { print("Hello".toupper(1, 10) + "\n"); } catch (e) { print(e + "\n"); }
try { print("Hello".toupper(-10) + "\n"); } catch (e) { print(e + "\n"); }
print("abcabc".find("c", 3) + " " + "abcabc".find("c", 6) + " " + "abcabc".find("bc", -1) + " " + "abcabc".find("", 6) + "\n");
