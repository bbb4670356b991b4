// Image files: canvases read from any image format the image library recognises and
// written as PNG, through any engine stream.
#pragma once

namespace tovrak {

class Canvas;
class IStream;

// A new canvas (count 1) from the image at the stream's current position, or null when the
// data is not a readable image. The stream's reference count is unchanged afterwards.
Canvas *LoadCanvas(IStream *stream);

// Writes the canvas as PNG at the stream's current position; false when the image could not
// be made or written completely (bytes already written stay).
bool SaveCanvas(IStream *stream, const Canvas *canvas);

} // namespace tovrak
