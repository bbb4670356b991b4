// The engine main: configuration, command line, log, start-up of the services, the game.
#pragma once

namespace tovrak {

// Always returns 0; the services that started are stopped at process exit, in reverse order.
int EngineMain(int argc, char **argv);

} // namespace tovrak
