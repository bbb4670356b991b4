// Recursion that nests natively through other threads ends in a catchable error, like any
// runaway recursion, and the VM goes on working afterwards.
function f(n) { return newthread(f).call(n + 1); }
try { f(0); } catch (e) { print("thread call: " + e + "\n"); }

function w(n) { local t = newthread(function(n) { suspend(n); w(n + 1); }); t.call(n); t.wakeup(n); }
try { w(0); } catch (e) { print("wakeup: " + e + "\n"); }

function g(n) { yield resume g(n + 1); }
try { resume g(0); } catch (e) { print("generator: " + e + "\n"); }

// threads nested a little (each level is two native calls) are fine, and the depth is given back after the error
function nest(n) { return n == 0 ? "bottom" : newthread(nest).call(n - 1); }
print("nested 40: " + nest(40) + "\n");
try { f(0); } catch (e) { print("again: " + e + "\n"); }
print("nested 40 again: " + nest(40) + "\n");
