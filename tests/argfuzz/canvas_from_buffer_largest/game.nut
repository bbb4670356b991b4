// The expected buffer size of the largest canvases needs all 64 bits.
function main() {
    foreach (size in [[2147483647, 2147483647], [2147483647, 2147483646], [65536, 65536]]) {
        try {
            Canvas.FromBuffer(size[0], size[1], Blob(4));
        } catch (e) {
            print(e);
        }
    }
}
