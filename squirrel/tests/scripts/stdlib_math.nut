// The math functions of the root table: a row is the name, the call, and its result or error.
local rows = [
    ["sqrt", @() sqrt(2)], ["sqrt int", @() sqrt(16)], ["sqrt string", @() sqrt("x")],
    ["sqrt none", @() sqrt()], ["sqrt two", @() sqrt(1, 2)], ["fabs", @() fabs(-2)],
    ["abs float", @() abs(1.5)], ["abs min", @() abs(-2147483648)], ["abs", @() abs(-3)],
    ["abs string", @() abs("x")], ["abs bool", @() abs(true)], ["sin", @() sin(0)],
    ["cos", @() cos(0)], ["tan", @() tan(1)], ["asin", @() asin(1)], ["acos", @() acos(0.5)],
    ["atan", @() atan(1)], ["atan2", @() atan2(1, 2)], ["atan2 one", @() atan2(1)],
    ["pow", @() pow(2, 3)], ["pow float", @() pow(2, 0.5)], ["exp", @() exp(1)],
    ["log", @() log(0)], ["log e", @() log(2.718281828)], ["log10", @() log10(1000)],
    ["floor", @() floor(2.5)], ["ceil", @() ceil(-2.5)], ["floor big", @() floor(1e10)],
    ["sin null", @() sin(null)], ["srand float", @() srand(1.5)], ["srand string", @() srand("x")],
    ["srand none", @() srand()], ["rand arg", @() rand(1)], ["PI", @() PI],
    ["PI digits", @() format("%.10f", PI)], ["RAND_MAX", @() RAND_MAX],
];
foreach (row in rows) {
    try {
        local r = row[1]();
        print(row[0] + ": " + typeof r + " " + r + "\n");
    } catch (e) {
        print(row[0] + ": error " + e + "\n");
    }
}

// srand fixes the sequence rand gives: the C library's generator for the seed
srand(42);
local first = [rand(), rand(), rand()];
srand(42);
print(first[0] + " " + first[1] + " " + first[2] + " replays " +
      (first[0] == rand() && first[1] == rand() && first[2] == rand()) + "\n");
srand(-1);
print(rand() + "\n");
local inRange = true;
for (local i = 0; i < 1000; ++i) {
    local n = rand();
    if (n < 0 || n > RAND_MAX) inRange = false;
}
print("in range " + inRange + "\n");
