// A window larger than the window system or the GL driver can make is refused with the usual
// error (the X server would otherwise end the process), and the window keeps working.
function outcome(f) {
    try {
        f();
        return "ok " + GetWindowWidth() + " x " + GetWindowHeight();
    } catch (e) {
        local i = e.find("), in function ");
        return i == null ? "error " + e : "error " + e.slice(i + 15);
    }
}

function main() {
    foreach (size in [[640, 480], [40000, 40000], [32768, 100], [100, 2147483647], [800, 600]])
        print(size[0] + " x " + size[1] + ": " + outcome(@() SetWindowMode(size[0], size[1], false)));
}
