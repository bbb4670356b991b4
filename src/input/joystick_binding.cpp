/*
 * Offers the joystick and force-feedback natives to Squirrel scripts as a table of functions and a
 * table of constants. Plain queries go through the shared templates, while the force functions
 * unpack their own arguments. Those read all arguments through a ScriptCall first, return its
 * result if one was bad, and only then touch the device, turning a native's failure into a script
 * error where there is one to report.
 */
#include "input/joystick_binding.h"

#include "input/input.h"
#include "input/query_binding.h"
#include "script/binding.h"

namespace tovrak {

namespace {

// SQInteger can be wider than int, depending on how Squirrel is built; larger values are narrowed
// here.
int Int(SQInteger value) {
    return static_cast<int>(value);
}

// Scripts give strength before duration, the native takes them the other way round: a script's (0,
// 50, 1000) becomes CreateJoystickForce(0, 1000, 50).
SQInteger CreateForce(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.arity(3);
    const SQInteger joy = call.integer(1, "joy");
    const SQInteger strength = call.integer(2, "strength");
    const SQInteger duration = call.integer(3, "duration");
    if (call.failed()) return call.result();
    // Refused before the device is asked, so it reads the same with or without force feedback.
    if (strength > 100) return call.fail("Invalid strength");
    const int force = CreateJoystickForce(Int(joy), Int(duration), Int(strength));
    // Zero is a valid force number, so only a negative answer counts as failure.
    if (force < 0) return call.fail("Could not create joystick force");
    return ReturnInteger(v, force);
}

SQInteger ApplyForce(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.atLeast(2);
    const SQInteger joy = call.integer(1, "joy");
    const SQInteger force = call.integer(2, "force");
    // The repeat count may be left out and is then 1, which is why the arity check above asks for
    // two arguments at least.
    const SQInteger times = call.integer(3, "times", 1);
    if (call.failed()) return call.result();
    if (!RunJoystickForce(Int(joy), Int(force), Int(times)))
        return call.fail("Could not apply joystick force");
    return ReturnNothing();
}

SQInteger StopForce(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.arity(2);
    const SQInteger joy = call.integer(1, "joy");
    const SQInteger force = call.integer(2, "force");
    if (call.failed()) return call.result();
    if (!StopJoystickForce(Int(joy), Int(force))) return call.fail("Could not stop joystick force");
    return ReturnNothing();
}

SQInteger StopAllForces(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.arity(1);
    const SQInteger joy = call.integer(1, "joy");
    if (call.failed()) return call.result();
    StopAllJoystickForces(Int(joy)); // nothing to report for a missing or plain joystick
    return ReturnNothing();
}

SQInteger DestroyForce(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.arity(2);
    const SQInteger joy = call.integer(1, "joy");
    const SQInteger force = call.integer(2, "force");
    if (call.failed()) return call.result();
    // The native returns nothing, so a script gets no error from here for an unknown force.
    DestroyJoystickForce(Int(joy), Int(force));
    return ReturnNothing();
}

} // namespace

// The table carries no length of its own, so kEndOfFunctions has to stay the last entry.
const ScriptFunction kJoystickFunctions[] = {
    {"GetNumJoysticks", Getter<GetJoystickCount>},
    {"GetJoystickName", JoystickQuery<GetJoystickName>},
    {"GetNumJoystickButtons", JoystickQuery<GetJoystickButtonCount>},
    {"GetNumJoystickAxes", JoystickQuery<GetJoystickAxisCount>},
    {"GetNumJoystickHats", JoystickQuery<GetJoystickHatCount>},
    {"IsJoystickButtonDown", JoystickPartQuery<kButtonArgument, IsJoystickButtonDown>},
    {"GetJoystickAxis", JoystickPartQuery<kAxisArgument, GetJoystickAxis>},
    {"GetJoystickHat", JoystickPartQuery<kHatArgument, GetJoystickHat>},
    {"IsJoystickHaptic", JoystickQuery<IsJoystickHaptic>},
    {"CreateJoystickForce", CreateForce},
    {"ApplyJoystickForce", ApplyForce},
    {"StopJoystickForce", StopForce},
    {"StopAllJoystickForces", StopAllForces},
    {"DestroyJoystickForce", DestroyForce},
    kEndOfFunctions,
};

// Expands the lists in input.h, so a value added there reaches scripts without a change here.
// JOY_HAT_UP, for one, becomes IntConstant("JOY_HAT_UP", JOY_HAT_UP) with the value 5.
const ScriptConstant kJoystickConstants[] = {
#define TOVRAK_JOYSTICK_CONSTANT(name, value) IntConstant(#name, name),
    TOVRAK_JOYSTICK_AXES(TOVRAK_JOYSTICK_CONSTANT) TOVRAK_JOYSTICK_HATS(TOVRAK_JOYSTICK_CONSTANT)
#undef TOVRAK_JOYSTICK_CONSTANT
        kEndOfConstants,
};

// The constants are installed only if the functions were; false can therefore leave the functions
// in place without them.
bool RegisterJoystickFunctions(HSQUIRRELVM v, Log &) {
    return RegisterGlobalFunctions(v, kJoystickFunctions) &&
           RegisterGlobalConstants(v, kJoystickConstants);
}

} // namespace tovrak
