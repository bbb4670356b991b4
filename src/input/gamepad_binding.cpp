/*
 * Offers gamepads to Squirrel scripts as global functions and integer constants. Each function
 * passes through Started, which starts the gamepad layer on first use with the mapping files it
 * finds and afterwards only checks a flag. Simple queries are built from shared templates that
 * receive Started as a parameter, while functions with checks of their own are written out.
 * Failures reach the script as errors through ScriptCall.
 */
#include "input/gamepad_binding.h"

#include "filesystem/filesystem.h"
#include "input/gamepad.h"
#include "input/gamepad_presses.h"
#include "input/query_binding.h"

#include <SDL_gamecontroller.h>

namespace tovrak {

namespace {

// Read in this order: the game's own mappings win over the shared folder's.
const char *const kMappingFiles[] = {"/common/gamecontrollerdb.txt", "/data/gamecontrollerdb.txt"};

// Every gamepad function starts the gamepad layer first: a game that calls none of them sees
// its joysticks and events exactly as without gamepads.
bool Started(ScriptCall &call) {
    if (AreGamepadsStarted()) return true;
    std::vector<GamepadMappingFile> files;
    for (const char *scriptPath : kMappingFiles) {
        std::string path;
        // A missing mapping file is skipped without an error, as both are optional. The push order
        // matters because later files win.
        if (IsScriptFile(scriptPath) && ResolveScriptPath(scriptPath, path))
            files.push_back({scriptPath, path});
    }
    if (StartGamepads(files)) return true;
    call.fail("Could not start gamepads");
    return false;
}

SQInteger NumGamepads(HSQUIRRELVM v) {
    ScriptCall call(v);
    // Started has already recorded the failure in call, so result() passes that error on to the
    // script.
    if (!Started(call)) return call.result();
    return ReturnInteger(v, GetGamepadCount());
}

SQInteger AddMapping(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.arity(1);
    SQInteger length = 0;
    const char *text = call.string(1, "mapping", &length);
    // Arguments are checked first, so a malformed call does not start the gamepad layer.
    if (call.failed() || !Started(call)) return call.result();
    const int taken = AddGamepadMappings({text, static_cast<size_t>(length)});
    // Lines before the refused one remain in effect even though the script gets an error.
    if (taken < 0) return call.fail("Invalid gamepad mapping");
    return ReturnInteger(v, taken);
}

bool IsStrength(SQInteger value) {
    return value >= 0 && value <= 100;
}

SQInteger Rumble(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.arity(4);
    const SQInteger joy = call.integer(1, "joy");
    const SQInteger low = call.integer(2, "low");
    const SQInteger high = call.integer(3, "high");
    const SQInteger duration = call.integer(4, "duration");
    if (call.failed()) return call.result();
    // Out-of-range strengths are an error for scripts, so the clamp in MotorLevel does not hide
    // them.
    if (!IsStrength(low) || !IsStrength(high)) return call.fail("Invalid strength");
    if (duration < 0) return call.fail("Invalid duration");
    if (!Started(call)) return call.result();
    return ReturnBool(v, RumbleGamepad(joy, low, high, duration));
}

} // namespace

const ScriptFunction kGamepadFunctions[] = {
    {"GetNumGamepads", NumGamepads},
    {"IsGamepad", JoystickQuery<IsGamepad, Started>},
    {"GetGamepadName", JoystickQuery<GetGamepadName, Started>},
    {"IsGamepadButtonDown", JoystickPartQuery<kButtonArgument, IsGamepadButtonDown, Started>},
    {"IsGamepadButtonPressed",
     JoystickPartQuery<kButtonArgument, WasGamepadButtonPressed, Started>},
    {"GetGamepadAxis", JoystickPartQuery<kAxisArgument, GetGamepadAxis, Started>},
    {"AddGamepadMapping", AddMapping},
    {"RumbleGamepad", Rumble},
    kEndOfFunctions,
};

// The row for A becomes IntConstant("GAMEPAD_BUTTON_A", SDL_CONTROLLER_BUTTON_A), and the trailing
// comma separates it from the next table entry.
#define TOVRAK_GAMEPAD_BUTTON_CONSTANT(name, sdl) IntConstant("GAMEPAD_BUTTON_" #name, sdl),
#define TOVRAK_GAMEPAD_AXIS_CONSTANT(name, sdl) IntConstant("GAMEPAD_AXIS_" #name, sdl),
const ScriptConstant kGamepadConstants[] = {
    TOVRAK_GAMEPAD_BUTTONS(TOVRAK_GAMEPAD_BUTTON_CONSTANT) // GAMEPAD_BUTTON_A, ...
    TOVRAK_GAMEPAD_AXES(TOVRAK_GAMEPAD_AXIS_CONSTANT)      // GAMEPAD_AXIS_LEFTX, ...
    kEndOfConstants,
};
#undef TOVRAK_GAMEPAD_AXIS_CONSTANT
#undef TOVRAK_GAMEPAD_BUTTON_CONSTANT

bool RegisterGamepadFunctions(HSQUIRRELVM v, Log &) {
    // Constants are registered only if all functions were; either failure gives false.
    return RegisterGlobalFunctions(v, kGamepadFunctions) &&
           RegisterGlobalConstants(v, kGamepadConstants);
}

} // namespace tovrak
