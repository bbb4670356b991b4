// The language's standard library in the engine, and Math.srand replaying the generator.
function outcome(f) {
    try {
        local r = f();
        return typeof r + " " + r;
    } catch (e) {
        local i = e.find("), in function ");
        return i == null ? "error " + e : "error " + e.slice(i + 15);
    }
}

function main() {
    local names = ["format", "printf", "split", "strip", "lstrip", "rstrip", "escape",
                   "startswith", "endswith", "regexp", "abs", "fabs", "sqrt", "sin", "cos",
                   "tan", "asin", "acos", "atan", "atan2", "pow", "exp", "log", "log10",
                   "floor", "ceil", "srand", "rand", "PI", "RAND_MAX"];
    local root = getroottable();
    foreach (name in names)
        print(name + ": " + (name in root ? typeof root[name] : "missing"));

    print(format("%05.1f|%-4s|%x", 3.14159, "ab", 255));
    printf("%d apples", 3);
    local found = regexp("(\\w+)=(\\d+)").capture("size=42");
    print(found.len() + " " + found[1].begin + "-" + found[1].end + " " + found[2].begin);
    print(split("a,b,,c", ",").len() + " " + strip("  x  ") + "|");

    // The C standard's example generator: seed 1 starts 16838, 5758, 10113.
    Math.srand(1);
    local first = [Math.rand(), Math.rand(), Math.rand(), Math.randf()];
    print(first[0] + " " + first[1] + " " + first[2]);
    Math.srand(1);
    local again = [Math.rand(), Math.rand(), Math.rand(), Math.randf()];
    print("replays " + (first[0] == again[0] && first[1] == again[1] &&
                        first[2] == again[2] && first[3] == again[3]));
    Math.srand(-1);
    local a = Math.rand();
    Math.srand(-1);
    print("negative seed replays " + (a == Math.rand()));
    print("srand: " + outcome(@() Math.srand(7)));
    print("srand float: " + outcome(@() Math.srand(7.9)));
    print("srand none: " + outcome(@() Math.srand()));
    print("srand string: " + outcome(@() Math.srand("x")));
    print("srand two: " + outcome(@() Math.srand(1, 2)));
}
