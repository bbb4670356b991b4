// Each case prints its name, then the result's type and value or the error after the position.
function outcome(f) {
    try {
        local r = f();
        return typeof r + " " + r;
    } catch (e) {
        local i = e.find("), in function ");
        return i == null ? "error " + e : "error " + e.slice(i + 15);
    }
}

function hundredths(x) {
    return (x * 100 + 0.5).tointeger();
}

local cases = [
    ["abs int", @() Math.abs(-5)],
    ["abs float", @() Math.abs(-5.5)],
    ["abs string", @() Math.abs("5")],
    ["abs none", @() Math.abs()],
    ["min ints", @() Math.min(3, 2)],
    ["min mixed", @() Math.min(3, 2.5)],
    ["max equal", @() Math.max(1, 1.0)],
    ["max ints", @() Math.max(-4, 7)],
    ["min first on equal", @() Math.min(2.0, 2)],
    ["min string b", @() Math.min(1, "b")],
    ["max string a", @() Math.max(null, 1)],
    ["round half", @() Math.round(2.5)],
    ["round minus half", @() Math.round(-2.5)],
    ["round zero", @() 1.0 / Math.round(0)],
    ["round 0.49", @() Math.round(0.49)],
    ["ceil", @() Math.ceil(1.2)],
    ["floor", @() Math.floor(-1.2)],
    ["sqrt", @() Math.sqrt(16)],
    ["cos", @() Math.cos(0)],
    ["sin", @() Math.sin(0)],
    ["tan", @() Math.tan(0)],
    ["acos", @() Math.acos(1)],
    ["asin", @() Math.asin(0)],
    ["atan", @() Math.atan(0)],
    ["atan2", @() Math.atan2(1, 0)],
    ["cosh", @() Math.cosh(0)],
    ["sinh", @() Math.sinh(0)],
    ["tanh", @() Math.tanh(0)],
    ["exp", @() Math.exp(0)],
    ["log", @() Math.log(1)],
    ["log2", @() Math.log2(8)],
    ["log10", @() Math.log10(1000)],
    ["pow", @() Math.pow(2, 10)],
    // the float nearest to the exact value, printed and compared to the last bit
    ["cos 0.5", @() Math.cos(0.5) + " " + (Math.cos(0.5) == 0.87758255)],
    ["sin 0.5", @() Math.sin(0.5) + " " + (Math.sin(0.5) == 0.47942555)],
    ["tan 0.5", @() Math.tan(0.5) + " " + (Math.tan(0.5) == 0.546302497)],
    ["acos 0.5", @() Math.acos(0.5) + " " + (Math.acos(0.5) == 1.04719758)],
    ["asin 0.5", @() Math.asin(0.5) + " " + (Math.asin(0.5) == 0.52359879)],
    ["atan 0.5", @() Math.atan(0.5) + " " + (Math.atan(0.5) == 0.463647604)],
    ["atan2 1 -1", @() Math.atan2(1, -1) + " " + (Math.atan2(1, -1) == 2.3561945)],
    ["cosh 0.5", @() Math.cosh(0.5) + " " + (Math.cosh(0.5) == 1.12762594)],
    ["sinh 0.5", @() Math.sinh(0.5) + " " + (Math.sinh(0.5) == 0.521095276)],
    ["tanh 0.5", @() Math.tanh(0.5) + " " + (Math.tanh(0.5) == 0.462117165)],
    ["exp 0.5", @() Math.exp(0.5) + " " + (Math.exp(0.5) == 1.64872122)],
    ["log 0.5", @() Math.log(0.5) + " " + (Math.log(0.5) == -0.693147182)],
    ["log2 10", @() Math.log2(10) + " " + (Math.log2(10) == 3.32192802)],
    ["log10 2", @() Math.log10(2) + " " + (Math.log10(2) == 0.30103001)],
    ["pow 2 0.5", @() Math.pow(2, 0.5) + " " + (Math.pow(2, 0.5) == 1.41421354)],
    ["sqrt 2", @() Math.sqrt(2) + " " + (Math.sqrt(2) == 1.41421354)],
    ["pow one", @() Math.pow(2)],
    ["pow string", @() Math.pow(2, "x")],
    ["atan2 string", @() Math.atan2("y", 1)],
    ["sqrt string", @() Math.sqrt("x")],
    ["cos two", @() Math.cos(1, 2)],
    ["easeIn", @() hundredths(Math.easeIn(0, 100, 50))],
    ["easeOut", @() hundredths(Math.easeOut(0, 100, 50))],
    ["easeInOut", @() hundredths(Math.easeInOut(0, 100, 50))],
    ["easeIn ends", @() hundredths(Math.easeIn(0, 100, 0)) + " " + hundredths(Math.easeIn(0, 100, 100))],
    ["easeIn nan", @() Math.easeIn(10, 10, 5) != Math.easeIn(10, 10, 5)],
    ["easeOut string", @() Math.easeOut(0, 1, "c")],
    ["easeInOut two", @() Math.easeInOut(0, 1)],
    ["rand range", @() Math.rand() >= 0 && Math.rand() <= Math.RAND_MAX],
    ["rand extra", @() typeof Math.rand(1, 2, 3)],
    ["randf range", @() Math.randf() >= 0.0 && Math.randf() <= 1.0],
    ["PI", @() Math.PI == 3.14159],
    ["PI_2", @() Math.PI_2 == 1.570795],
    ["PI_4", @() Math.PI_4 == 0.7853975],
    ["M_1_PI", @() Math.M_1_PI == 0.31831014],
    ["M_2_PI", @() Math.M_2_PI == 0.6366203],
    ["E", @() Math.E == 2.71828],
    ["DEGTORAD", @() Math.DEGTORAD == 0.01745328],
    ["RADTODEG", @() Math.RADTODEG == 57.295826],
    ["SQRT1_2", @() Math.SQRT1_2 == 0.70711],
    ["SQRT_2", @() Math.SQRT_2 == 1.41421],
    ["LN2", @() Math.LN2 == 0.69315],
    ["PI is not nearest pi", @() Math.PI != 3.1415927],
    ["RAD is not 180/pi", @() Math.RADTODEG != 57.29578],
    ["RAND_MAX", @() Math.RAND_MAX],
];

function main() {
    foreach (c in cases)
        print(c[0] + ": " + outcome(c[1]));
}
