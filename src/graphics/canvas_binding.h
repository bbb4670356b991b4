// The script class Canvas over the software canvas.
#pragma once

#include <squirrel.h>

namespace tovrak {

class Canvas;
class IStream;

// Installs Canvas (tag 400) in the registry and root tables; the stack is left balanced.
bool RegisterCanvasClass(HSQUIRRELVM v);

// A new Canvas instance on the stack holding one more reference to canvas.
bool PushCanvas(HSQUIRRELVM v, Canvas *canvas);
// Pushes a canvas made for the script and drops the creating reference.
bool PushNewCanvas(HSQUIRRELVM v, Canvas *canvas);
// The canvas of the Canvas instance at idx, or null.
Canvas *GetCanvas(HSQUIRRELVM v, SQInteger idx);

// A Canvas or Texture record: the class name header, then width, height and the pixels. False,
// with nothing written, for a canvas too large for one transfer, and after a short write.
bool WriteCanvasRecord(IStream *stream, const char *className, const Canvas &canvas);

// The pixel part of a Canvas or Texture record (width, height, the pixels): a new canvas (count
// 1), or null with the script message in error. Sizes are checked before anything is made, so
// a damaged record never allocates more than the stream can hold.
Canvas *ReadCanvasRecord(IStream *stream, const char *&error);

// The native Canvas._load: the record after the class name, as a new Canvas instance.
SQInteger LoadCanvasRecord(HSQUIRRELVM v);

} // namespace tovrak
