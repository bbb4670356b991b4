// N-body: float arithmetic on instance fields, the planets of the outer solar system.
class Body {
    x = 0.0; y = 0.0; z = 0.0; vx = 0.0; vy = 0.0; vz = 0.0; mass = 0.0;
    constructor(px, py, pz, qx, qy, qz, m) {
        local days = 365.24, solar = 4.0 * 3.141592653589793 * 3.141592653589793;
        x = px; y = py; z = pz; vx = qx * days; vy = qy * days; vz = qz * days; mass = m * solar;
    }
}
local bodies = [
    Body(0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0),
    Body(4.84143144246472090e+00, -1.16032004402742839e+00, -1.03622044471123109e-01,
         1.66007664274403694e-03, 7.69901118419740425e-03, -6.90460016972063023e-05, 9.54791938424326609e-04),
    Body(8.34336671824457987e+00, 4.12479856412430479e+00, -4.03523417114321381e-01,
         -2.76742510726862411e-03, 4.99852801234917238e-03, 2.30417297573763929e-05, 2.85885980666130812e-04),
    Body(1.28943695621391310e+01, -1.51111514016986312e+01, -2.23307578892655734e-01,
         2.96460137564761618e-03, 2.37847173959480950e-03, -2.96589568540237556e-05, 4.36624404335156298e-05),
    Body(1.53796971148509165e+01, -2.59193146099879641e+01, 1.79258772950371181e-01,
         2.68067772490389322e-03, 1.62824170038242295e-03, -9.51592254519715870e-05, 5.15138902046611451e-05)
];
// the standard library's sqrt; a script fallback where it is not registered
local sqrt = "sqrt" in getroottable() ? getroottable().sqrt : function(q) {
    local r = q > 1.0 ? q : 1.0;
    for (local i = 0; i < 30; i++) r = (r + q / r) / 2;
    return r;
};
function energy(bodies) {
    local e = 0.0, n = bodies.len();
    for (local i = 0; i < n; i++) {
        local b = bodies[i];
        e += 0.5 * b.mass * (b.vx * b.vx + b.vy * b.vy + b.vz * b.vz);
        for (local j = i + 1; j < n; j++) {
            local c = bodies[j];
            local dx = b.x - c.x, dy = b.y - c.y, dz = b.z - c.z;
            e -= b.mass * c.mass / sqrt(dx * dx + dy * dy + dz * dz);
        }
    }
    return e;
}
function advance(bodies, dt) {
    local n = bodies.len();
    for (local i = 0; i < n; i++) {
        local b = bodies[i];
        for (local j = i + 1; j < n; j++) {
            local c = bodies[j];
            local dx = b.x - c.x, dy = b.y - c.y, dz = b.z - c.z;
            local d2 = dx * dx + dy * dy + dz * dz;
            local mag = dt / (d2 * sqrt(d2));
            local bm = b.mass * mag, cm = c.mass * mag;
            b.vx -= dx * cm; b.vy -= dy * cm; b.vz -= dz * cm;
            c.vx += dx * bm; c.vy += dy * bm; c.vz += dz * bm;
        }
    }
    foreach (b in bodies) { b.x += dt * b.vx; b.y += dt * b.vy; b.z += dt * b.vz; }
}
local px = 0.0, py = 0.0, pz = 0.0;
foreach (b in bodies) { px += b.vx * b.mass; py += b.vy * b.mass; pz += b.vz * b.mass; }
local sun = bodies[0], solar = 4.0 * 3.141592653589793 * 3.141592653589793;
sun.vx = -px / solar; sun.vy = -py / solar; sun.vz = -pz / solar;
local before = energy(bodies);
for (local i = 0; i < 300000; i++) advance(bodies, 0.01);
print("nbody " + (before * 1000).tointeger() + " " + (energy(bodies) * 1000).tointeger() + "\n");
