// The script class Canvas over the software canvas.
#pragma once

#include <squirrel.h>

namespace tovrak {

class Canvas;

// Installs Canvas (tag 400) in the registry and root tables; the stack is left balanced.
bool RegisterCanvasClass(HSQUIRRELVM v);

// A new Canvas instance on the stack holding one more reference to canvas.
bool PushCanvas(HSQUIRRELVM v, Canvas *canvas);
// Pushes a canvas made for the script and drops the creating reference.
bool PushNewCanvas(HSQUIRRELVM v, Canvas *canvas);
// The canvas of the Canvas instance at idx, or null.
Canvas *GetCanvas(HSQUIRRELVM v, SQInteger idx);

} // namespace tovrak
