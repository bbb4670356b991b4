// Write access to the video state for the files of this subsystem only.
#pragma once

#include "video/video.h"

namespace tovrak::video {

VideoState &MutableVideoState();

// Changes with every context created; 0 while there is none. GL names belong to one generation.
unsigned CurrentContextGeneration();

} // namespace tovrak::video
