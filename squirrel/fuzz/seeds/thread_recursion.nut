// Recursion through threads, generators and wakeups: each level nests natively.
function f(n) { return newthread(f).call(n + 1); }
try { f(0); } catch (e) { print(e); }
function g(n) { yield resume g(n + 1); }
try { resume g(0); } catch (e) { print(e); }
function h(n) { local t = newthread(function(n) { suspend(n); h(n + 1); }); t.call(n); t.wakeup(n); }
try { h(0); } catch (e) { print(e); }
