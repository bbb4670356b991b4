// Recursion through threads ends in a catchable error in the engine as in the language.
function f(n) { return newthread(f).call(n + 1); }
function g(n) { yield resume g(n + 1); }

function main() {
    try {
        f(0);
    } catch (e) {
        print("thread call: " + e);
    }
    try {
        resume g(0);
    } catch (e) {
        print("generator: " + e);
    }
    print("still running");
}
