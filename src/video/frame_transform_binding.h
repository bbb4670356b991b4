// The frame transform script functions: translate, scale, turn, the stack, and the mapping of
// points between window pixels and drawing coordinates.
#pragma once

#include "script/binding.h"

namespace tovrak::video {

// Rows in installation order, ended by a row whose name is null.
extern const ScriptFunction kFrameTransformFunctions[];

} // namespace tovrak::video
