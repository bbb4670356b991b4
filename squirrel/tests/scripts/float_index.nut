// Floats outside the integer range index like x86's truncation: as INT_MIN, out of range
local a = [10, 20, 30];
foreach (k in [1.9, -0.5, 1e10, -1e10, 3e9]) {
    try { print(a[k] + "\n"); } catch (e) print(e + "\n");
}
local nan = 0.0 / 0.0;
try { print(a[nan] + "\n"); } catch (e) print(e + "\n");
try { a[1e10] = 1; } catch (e) print(e + "\n");
print("abc"[1.5] + "\n");
try { print("abc"[1e10] + "\n"); } catch (e) print(e + "\n");
