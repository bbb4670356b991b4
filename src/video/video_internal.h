// Write access to the video state for the files of this subsystem only.
#pragma once

#include "video/video.h"

namespace tovrak::video {

VideoState &MutableVideoState();

} // namespace tovrak::video
