function main(...) {
    // Buffers.
    local source = Canvas(2, 2, RED);
    source.setPixel(1, 1, 0x11223344);
    local bytes = source.getPixels();
    check("getPixels size", bytes.getSize(), 16);
    check("getPixels position", bytes.tell(), 0);
    local copy = Canvas.FromBuffer(2, 2, bytes);
    check("FromBuffer", hex(pixels(copy)), hex(pixels(source)));
    fails("buffer size", @() Canvas.FromBuffer(2, 2, Blob(15)), "Canvas.FromBuffer(): Invalid buffer size: 15, expected: 16");
    fails("buffer width", @() Canvas.FromBuffer(0, 2, Blob(15)), "Canvas.FromBuffer(): Invalid width: 0");
    fails("buffer count", @() Canvas.FromBuffer(2, 2), "Canvas.FromBuffer(): Invalid number of arguments (2), expected 3");
    fails("buffer blob", @() Canvas.FromBuffer(2, 2, "x"), "Canvas.FromBuffer(): Invalid argument 3 'pixels', expected a Blob instance");

    // PNG through a blob.
    local blob = Blob();
    source.saveToStream(blob);
    check("png bytes written", blob.getSize() > 8, true);
    blob.seek(0, 0);
    check("FromStream", hex(pixels(Canvas.FromStream(blob))), hex(pixels(source)));
    fails("stream type", @() Canvas.FromStream(5), "Canvas.FromStream(): Invalid argument 1 'stream', expected a Stream instance");
    fails("not an image", @() Canvas.FromStream(Blob(10, 0)), "Canvas.FromStream(): Could not load image");

    // PNG through files.
    local image = Canvas(3, 2, BLUE);
    image.setPixel(0, 0, YELLOW);
    image.setPixel(1, 0, YELLOW);
    image.setPixel(2, 1, 0x80808080);
    image.saveToFile("/data/out.png");
    check("FromFile", hex(pixels(Canvas.FromFile("/data/out.png"))), hex(pixels(image)));
    fails("missing file", @() Canvas.FromFile("/data/missing.png"), "Canvas.FromFile(): Could not open file");
    fails("outside the sandbox", @() Canvas.FromFile("/nowhere/x.png"), "Canvas.FromFile(): Could not open file");
    fails("filename type", @() Canvas.FromFile(1), "Canvas.FromFile(): Invalid argument 1 'filename', expected a string");
    local text = File.Open("/data/text.txt", 1);
    text.writeString("no image here");
    text.close();
    fails("text file", @() Canvas.FromFile("/data/text.txt"), "Canvas.FromFile(): Could not load image");
    local readOnly = File.Open("/data/text.txt", 0);
    fails("read-only stream", @() image.saveToStream(readOnly), "Canvas.saveToStream(): Invalid stream");
    readOnly.close();
    fails("save path", @() image.saveToFile("/nowhere/x.png"), "Canvas.saveToFile(): Could not open file");

    // A saved canvas record whose sizes multiply past 64 bits is refused, not computed.
    local record = Blob();
    foreach (n in [0xD89BF8B4, 400, 6]) record.writeNumber('i', n);
    record.writeString("Canvas");
    record.writeNumber('i', 0x7FFFFFFF);
    record.writeNumber('i', 0x7FFFFFFF);
    record.seek(0);
    local loaded = "loaded";
    try { LoadObject(record); } catch (e) loaded = "refused";
    check("huge canvas record", loaded, "refused");
    // One of 16384 x 16384 pixels over four bytes is refused too (before making the canvas).
    record = Blob();
    foreach (n in [0xD89BF8B4, 400, 6]) record.writeNumber('i', n);
    record.writeString("Canvas");
    foreach (n in [16384, 16384, 0]) record.writeNumber('i', n);
    record.seek(0);
    loaded = "loaded";
    try { LoadObject(record); } catch (e) loaded = "refused";
    check("canvas record longer than its data", loaded, "refused");
    finish();
}
