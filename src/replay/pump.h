// UpdateSystem's pump under the tape: window messages, then the joystick poll, recorded as the
// SDL events the window procedure reads (so key and mouse state follow) and the events the poll
// queued; a replay feeds those back and reads no real input.
#pragma once

namespace tovrak::replay {

void PumpFrame();

} // namespace tovrak::replay
