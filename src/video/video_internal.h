// Write access to the video state for the files of this subsystem only.
#pragma once

#include "video/video.h"

namespace tovrak::video {

VideoState &MutableVideoState();

// Changes with every context created; 0 while there is none. GL names belong to one generation.
unsigned CurrentContextGeneration();

// The statistics gathered since the last call become those of the last frame.
void EndFrameStats();
// Forgets queued primitives and statistics without drawing: the context is going away.
void DiscardFramePrimitives();

// Sets the swap interval of the current context from state.vsync; false without swap control.
bool ApplySwapInterval();
// Records a buffer swap for the frame time and rate.
void NoteFrameSwap();
void ResetFramePacing();

// Sets GL blending to the mode's row and records it, with no flush or check: the caller has.
void ApplyBlendMode(int mode);

} // namespace tovrak::video
