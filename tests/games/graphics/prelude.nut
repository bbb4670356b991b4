// Shared by every game: checks print only failures, so expected.txt stays short.
failures <- 0;

function check(name, got, want) {
    if (got != want) {
        print("FAIL " + name + ": got " + got + ", want " + want);
        ::failures++;
    }
}

// The error text from the function name on: "Canvas.getPixel(): Invalid x".
function fails(name, f, want) {
    try {
        f();
    } catch (e) {
        local text = "" + e;
        local at = text.find("in function ");
        check(name, at == null ? text : text.slice(at + 12), want);
        return;
    }
    print("FAIL " + name + ": no error, want " + want);
    ::failures++;
}

function pixels(canvas) {
    local out = [];
    foreach (i, p in canvas) out.append(p);
    return out;
}

function hex(values) {
    local digits = "0123456789ABCDEF";
    local out = "";
    foreach (v in values) {
        for (local shift = 28; shift >= 0; shift -= 4) out += digits.slice((v >>> shift) & 15, ((v >>> shift) & 15) + 1);
        out += " ";
    }
    return out;
}

function finish() {
    print(::failures == 0 ? "all passed" : "failures: " + ::failures);
}
