-- N-body: float arithmetic on object fields, the planets of the outer solar system.
local sqrt = math.sqrt
local PI = 3.141592653589793
local SOLAR = 4.0 * PI * PI
local DAYS = 365.24
local function body(px, py, pz, qx, qy, qz, m)
    return {x = px, y = py, z = pz, vx = qx * DAYS, vy = qy * DAYS, vz = qz * DAYS, mass = m * SOLAR}
end
local bodies = {
    body(0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0),
    body(4.84143144246472090e+00, -1.16032004402742839e+00, -1.03622044471123109e-01,
         1.66007664274403694e-03, 7.69901118419740425e-03, -6.90460016972063023e-05, 9.54791938424326609e-04),
    body(8.34336671824457987e+00, 4.12479856412430479e+00, -4.03523417114321381e-01,
         -2.76742510726862411e-03, 4.99852801234917238e-03, 2.30417297573763929e-05, 2.85885980666130812e-04),
    body(1.28943695621391310e+01, -1.51111514016986312e+01, -2.23307578892655734e-01,
         2.96460137564761618e-03, 2.37847173959480950e-03, -2.96589568540237556e-05, 4.36624404335156298e-05),
    body(1.53796971148509165e+01, -2.59193146099879641e+01, 1.79258772950371181e-01,
         2.68067772490389322e-03, 1.62824170038242295e-03, -9.51592254519715870e-05, 5.15138902046611451e-05),
}
local function energy(bodies)
    local e, n = 0.0, #bodies
    for i = 1, n do
        local b = bodies[i]
        e = e + 0.5 * b.mass * (b.vx * b.vx + b.vy * b.vy + b.vz * b.vz)
        for j = i + 1, n do
            local c = bodies[j]
            local dx, dy, dz = b.x - c.x, b.y - c.y, b.z - c.z
            e = e - b.mass * c.mass / sqrt(dx * dx + dy * dy + dz * dz)
        end
    end
    return e
end
local function advance(bodies, dt)
    local n = #bodies
    for i = 1, n do
        local b = bodies[i]
        for j = i + 1, n do
            local c = bodies[j]
            local dx, dy, dz = b.x - c.x, b.y - c.y, b.z - c.z
            local d2 = dx * dx + dy * dy + dz * dz
            local mag = dt / (d2 * sqrt(d2))
            local bm, cm = b.mass * mag, c.mass * mag
            b.vx = b.vx - dx * cm; b.vy = b.vy - dy * cm; b.vz = b.vz - dz * cm
            c.vx = c.vx + dx * bm; c.vy = c.vy + dy * bm; c.vz = c.vz + dz * bm
        end
    end
    for _, b in ipairs(bodies) do b.x = b.x + dt * b.vx; b.y = b.y + dt * b.vy; b.z = b.z + dt * b.vz end
end
local px, py, pz = 0.0, 0.0, 0.0
for _, b in ipairs(bodies) do px = px + b.vx * b.mass; py = py + b.vy * b.mass; pz = pz + b.vz * b.mass end
local sun = bodies[1]
sun.vx = -px / SOLAR; sun.vy = -py / SOLAR; sun.vz = -pz / SOLAR
local function trunc(x) if x < 0 then return math.ceil(x) else return math.floor(x) end end
local before = energy(bodies)
for i = 1, 300000 do advance(bodies, 0.01) end
print("nbody " .. trunc(before * 1000) .. " " .. trunc(energy(bodies) * 1000))
