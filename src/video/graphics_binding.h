// The graphics script interface: the Canvas and Texture classes, the colour, display, window,
// event and frame functions, and the graphics constants.
#pragma once

#include <squirrel.h>

namespace tovrak {

struct Log;

// The registration routine the script VM runs while it is created; always true.
bool RegisterGraphicsApi(HSQUIRRELVM v, Log &log);

} // namespace tovrak
