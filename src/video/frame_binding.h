// The frame script functions: scissor, blend mode, capture, clone and the drawing functions.
#pragma once

#include "script/binding.h"

namespace tovrak::video {

// Rows in installation order, ended by a row whose name is null.
extern const ScriptFunction kFrameFunctions[];

} // namespace tovrak::video
