// The engine main: configuration, command line, log, start-up of the services, the game.
#pragma once

namespace tovrak {

// The exit status: 0 when main returned (or the game was closed), 1 when start-up failed or an
// error ended the game, 128 + the signal's number when a signal stopped it. The services that
// started are stopped at process exit, in reverse order.
int EngineMain(int argc, char **argv);

} // namespace tovrak
