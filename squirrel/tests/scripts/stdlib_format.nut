// format: every conversion with flags, width and precision, 32-bit integers and floats, and
// each error. A row is the format string and its arguments.
local rows = [
    ["%d|%i|%5d|%-5d|%05d|%+d|% d", 42, -42, 42, 42, -42, 42, 42],
    ["%d %d %d", 2147483647, -2147483647 - 1, 0],
    ["%x %X %o %u", 255, 255, 8, -1],
    ["%x %o %u", -2147483648, -1, -2],
    ["%#x %#X %#o %#o %#x", 255, 255, 8, 0, 0],
    ["%.3d|%8.3d|%-8.3x|%.0d|", 5, -5, 255, 0],
    ["%c%c%c|%5c|%-5c|", 72, 105, 256 + 33, 65, 65],
    ["%s|%10s|%-10s|%.2s|%5.1s|%05s|", "abc", "abc", "abc", "abc", "abc", "a"],
    ["%f %e %E %g %G", 1.5, 1.5, 1.5, 1.5, 1.5],
    ["%.0f %.f %.1f %5.1f| %-8.2f| %+.2f %08.3f", 2.5, 3.5, 0.05, -0.05, 3.14159, 2.0, -1.5],
    ["%.10f %.20g", 0.1, 0.1],
    ["%f", 3.0e38],
    ["%e %g %g", 1e38, 1e38, -1e-38],
    ["%g %g %g %g %g", 100000.0, 1000000.0, 0.0001, 0.00001, 123456789.0],
    ["%.3g %#g %#.0f %#e %+.0e", 0.0001234, 1.0, 1.0, 1.0, 0.0],
    ["%g is 16777216", 16777217.0],
    ["%f %e %f %f", -0.0, -0.0, 1.0 / 0, -1.0 / 0],
    ["%d %x %c", 2.9, -2.9, 66.7],
    ["%d %d", true, false],
    ["%f %e", 3, -7],
    ["%d", 1e20],
    ["%99d|", 7],
    ["%.99f|", 1.0],
    ["%0099d|", 1],
    ["%-99.98s|", "x"],
    ["%+-0 #5d|", 1],
    ["%------------------5d|", 1],
    ["100%% sure, %%d stays"],
    ["%%"],
    ["no conversions"],
    ["%s and %s", "one", "two", "ignored"],
    ["%d", 1, 2, 3],
    ["%.5s|%.0s|", "ab", "ab"],
    // errors
    ["%d"],
    ["abc %"],
    ["%"],
    ["%d %d", 1],
    ["abc %", 1],
    ["%-", 1],
    ["%5%", 1],
    ["%5%"],
    ["%123d", 1],
    ["%100d", 1],
    ["%.100f", 1.0],
    ["%--------------------d|", 1],
    ["%---------------------d", 1],
    ["%123d"],
    ["%.123f", 1.0],
    ["%-----------------------5d", 1],
    ["%--------------------q", 1],
    ["%---------------------s", "x"],
    ["%a", 1.5],
    ["%p", 1],
    ["%ld", 1],
    ["%F", 1.0],
    ["%*d", 1, 2],
    ["%1$d", 1],
    ["%d", "x"],
    ["%d", null],
    ["%c", "a"],
    ["%f", "1.5"],
    ["%f", true],
    ["%s", 3],
    ["%s", 3.5],
    ["%s", null],
    ["%s", [1]],
];

foreach (row in rows) {
    local shown = "format(\"" + row[0] + "\"";
    for (local i = 1; i < row.len(); ++i)
        shown += ", " + (typeof row[i] == "string" ? "\"" + row[i] + "\""
                         : typeof row[i] == "array" ? "[...]" : row[i]);
    try {
        local result = format.acall([this].extend(row));
        print(shown + ") = [" + result + "] " + result.len() + "\n");
    } catch (e) {
        print(shown + ") error: " + e + "\n");
    }
}

// the argument checks of the function itself
foreach (call in [@() format(), @() format(5)]) {
    try {
        call();
    } catch (e) {
        print("format: " + e + "\n");
    }
}

// printf prints the formatted text and returns null
local r = printf("%s %d 0x%02X\n", "printf:", 123, 10);
print(typeof r + "\n");
try {
    printf("%d\n");
} catch (e) {
    print("printf: " + e + "\n");
}
