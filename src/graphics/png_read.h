// PNG files decoded straight into a canvas's pixels: no intermediate image, the same RGBA the
// image library's surface gives after conversion.
#pragma once

namespace tovrak {

class Canvas;
class IStream;

namespace png {

// Reads the PNG at the stream's position. Null when the data is damaged or cut short, and
// when the library cannot be had. The caller checks the signature and the declared size.
Canvas *Read(IStream *stream);

} // namespace png
} // namespace tovrak
