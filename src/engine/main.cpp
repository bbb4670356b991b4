/*
 * Hands the program's arguments to the engine and returns its exit status.
 */
#include "engine/engine.h"

int main(int argc, char **argv) {
    return tovrak::EngineMain(argc, argv);
}
