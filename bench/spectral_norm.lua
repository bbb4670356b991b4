-- Spectral norm: nested loops of mixed integer and float arithmetic over arrays.
local function A(i, j) local ij = i + j return 1.0 / (ij * (ij + 1) // 2 + i + 1) end
local function Av(x, y, n)
    for i = 0, n - 1 do
        local a = 0.0
        for j = 0, n - 1 do a = a + A(i, j) * x[j] end
        y[i] = a
    end
end
local function Atv(x, y, n)
    for i = 0, n - 1 do
        local a = 0.0
        for j = 0, n - 1 do a = a + A(j, i) * x[j] end
        y[i] = a
    end
end
local function AtAv(x, y, t, n) Av(x, t, n) Atv(t, y, n) end
local n = 700
local u, v, t = {}, {}, {}
for i = 0, n - 1 do u[i] = 1.0 v[i] = 0.0 t[i] = 0.0 end
for i = 1, 10 do AtAv(u, v, t, n) AtAv(v, u, t, n) end
local vBv, vv = 0.0, 0.0
for i = 0, n - 1 do vBv = vBv + u[i] * v[i] vv = vv + v[i] * v[i] end
local q = vBv / vv
local r = q
for i = 1, 30 do r = (r + q / r) / 2 end -- square root without a library
print("spectral " .. math.floor(r * 10000))
