// Nesting up to 10000 containers works both ways; one more fails cleanly either way, and so
// does input nested far deeper.
function repeat(text, count) {
    local result = "";
    while (count > 0) {
        if (count & 1) result += text;
        text += text;
        count = count >> 1;
    }
    return result;
}

function attempt(label, f) {
    try {
        print(label + " -> " + f());
    } catch (e) {
        print(label + " !! " + e);
    }
}

function nest(depth) {
    local root = [];
    local inner = root;
    for (local i = 1; i < depth; ++i) {
        local next = (i % 2) ? {} : [];
        if (typeof inner == "array") inner.push(next); else inner.k <- next;
        inner = next;
    }
    return root;
}

function depthOf(value) {
    local depth = 0;
    while (typeof value == "array" || typeof value == "table") {
        ++depth;
        value = typeof value == "array" ? (value.len() ? value[0] : null) : value.k;
    }
    return depth;
}

function main() {
    foreach (depth in [10000, 10001]) {
        local text = repeat("[", depth) + repeat("]", depth);
        attempt("parse arrays " + depth, function() { return depthOf(JSONParse(text)); });
        local objects = repeat("{\"k\":", depth) + "1" + repeat("}", depth);
        attempt("parse objects " + depth, function() { return depthOf(JSONParse(objects)); });
        local value = nest(depth);
        attempt("stringify " + depth, function() { return JSONStringify(value).len(); });
    }
    local text = JSONStringify(nest(10000));
    attempt("round trip 10000", function() { return JSONStringify(JSONParse(text)) == text; });
    local huge = repeat("[", 1000000);
    attempt("parse a million open arrays", function() { return JSONParse(huge); });
    attempt("parse a million closed arrays", function() {
        return JSONParse(huge + repeat("]", 1000000));
    });
    local objects = repeat("{\"a\":", 1000000);
    attempt("parse a million open objects", function() { return JSONParse(objects); });
    print("still running");
}
