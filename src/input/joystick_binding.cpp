#include "input/joystick_binding.h"

#include "video/events.h"
#include "video/keymap.h"

#include "input/input.h"
#include "script/binding.h"

namespace tovrak {

namespace {

int Int(SQInteger value) {
    return static_cast<int>(value);
}

SQInteger NumJoysticks(HSQUIRRELVM v) {
    return ReturnInteger(v, GetJoystickCount());
}

SQInteger JoystickName(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.arity(1);
    const SQInteger joy = call.integer(1, "joy");
    if (call.failed()) return call.result();
    const char *name = GetJoystickName(Int(joy));
    return name ? ReturnString(v, name) : ReturnNull(v);
}

// The queries of one joystick number answer an integer count.
template <int (*Count)(int)> SQInteger JoystickCount(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.arity(1);
    const SQInteger joy = call.integer(1, "joy");
    if (call.failed()) return call.result();
    return ReturnInteger(v, Count(Int(joy)));
}

SQInteger ButtonDown(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.arity(2);
    const SQInteger joy = call.integer(1, "joy");
    const SQInteger button = call.integer(2, "button");
    if (call.failed()) return call.result();
    return ReturnBool(v, IsJoystickButtonDown(Int(joy), Int(button)));
}

SQInteger Axis(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.arity(2);
    const SQInteger joy = call.integer(1, "joy");
    const SQInteger axis = call.integer(2, "axis");
    if (call.failed()) return call.result();
    return ReturnInteger(v, GetJoystickAxis(Int(joy), Int(axis)));
}

SQInteger Hat(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.arity(2);
    const SQInteger joy = call.integer(1, "joy");
    const SQInteger hat = call.integer(2, "hat");
    if (call.failed()) return call.result();
    return ReturnInteger(v, GetJoystickHat(Int(joy), Int(hat)));
}

SQInteger Haptic(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.arity(1);
    const SQInteger joy = call.integer(1, "joy");
    if (call.failed()) return call.result();
    return ReturnBool(v, IsJoystickHaptic(Int(joy)));
}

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
    if (force < 0) return call.fail("Could not create joystick force");
    return ReturnInteger(v, force);
}

SQInteger ApplyForce(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.atLeast(2);
    const SQInteger joy = call.integer(1, "joy");
    const SQInteger force = call.integer(2, "force");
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
    DestroyJoystickForce(Int(joy), Int(force));
    return ReturnNothing();
}

} // namespace

const ScriptFunction kJoystickFunctions[] = {
    {"GetNumJoysticks", "GetNumJoysticks", NumJoysticks},
    {"GetJoystickName", "GetJoystickName", JoystickName},
    {"GetNumJoystickButtons", "GetNumJoystickButtons", JoystickCount<GetJoystickButtonCount>},
    {"GetNumJoystickAxes", "GetNumJoystickAxes", JoystickCount<GetJoystickAxisCount>},
    {"GetNumJoystickHats", "GetNumJoystickHats", JoystickCount<GetJoystickHatCount>},
    {"IsJoystickButtonDown", "IsJoystickButtonDown", ButtonDown},
    {"GetJoystickAxis", "GetJoystickAxis", Axis},
    {"GetJoystickHat", "GetJoystickHat", Hat},
    {"IsJoystickHaptic", "IsJoystickHaptic", Haptic},
    {"CreateJoystickForce", "CreateJoystickForce", CreateForce},
    {"ApplyJoystickForce", "ApplyJoystickForce", ApplyForce},
    {"StopJoystickForce", "StopJoystickForce", StopForce},
    {"StopAllJoystickForces", "StopAllJoystickForces", StopAllForces},
    {"DestroyJoystickForce", "DestroyJoystickForce", DestroyForce},
    {nullptr, nullptr, nullptr},
};

// The input constant table: key and mouse-button codes of the window events, then the
// joystick constants.
const ScriptConstant kJoystickConstants[] = {
    IntConstant("KEY_A", video::KEY_A),
    IntConstant("KEY_B", video::KEY_B),
    IntConstant("KEY_C", video::KEY_C),
    IntConstant("KEY_D", video::KEY_D),
    IntConstant("KEY_E", video::KEY_E),
    IntConstant("KEY_F", video::KEY_F),
    IntConstant("KEY_G", video::KEY_G),
    IntConstant("KEY_H", video::KEY_H),
    IntConstant("KEY_I", video::KEY_I),
    IntConstant("KEY_J", video::KEY_J),
    IntConstant("KEY_K", video::KEY_K),
    IntConstant("KEY_L", video::KEY_L),
    IntConstant("KEY_M", video::KEY_M),
    IntConstant("KEY_N", video::KEY_N),
    IntConstant("KEY_O", video::KEY_O),
    IntConstant("KEY_P", video::KEY_P),
    IntConstant("KEY_Q", video::KEY_Q),
    IntConstant("KEY_R", video::KEY_R),
    IntConstant("KEY_S", video::KEY_S),
    IntConstant("KEY_T", video::KEY_T),
    IntConstant("KEY_U", video::KEY_U),
    IntConstant("KEY_V", video::KEY_V),
    IntConstant("KEY_W", video::KEY_W),
    IntConstant("KEY_X", video::KEY_X),
    IntConstant("KEY_Y", video::KEY_Y),
    IntConstant("KEY_Z", video::KEY_Z),
    IntConstant("KEY_0", video::KEY_0),
    IntConstant("KEY_1", video::KEY_1),
    IntConstant("KEY_2", video::KEY_2),
    IntConstant("KEY_3", video::KEY_3),
    IntConstant("KEY_4", video::KEY_4),
    IntConstant("KEY_5", video::KEY_5),
    IntConstant("KEY_6", video::KEY_6),
    IntConstant("KEY_7", video::KEY_7),
    IntConstant("KEY_8", video::KEY_8),
    IntConstant("KEY_9", video::KEY_9),
    IntConstant("KEY_F1", video::KEY_F1),
    IntConstant("KEY_F2", video::KEY_F2),
    IntConstant("KEY_F3", video::KEY_F3),
    IntConstant("KEY_F4", video::KEY_F4),
    IntConstant("KEY_F5", video::KEY_F5),
    IntConstant("KEY_F6", video::KEY_F6),
    IntConstant("KEY_F7", video::KEY_F7),
    IntConstant("KEY_F8", video::KEY_F8),
    IntConstant("KEY_F9", video::KEY_F9),
    IntConstant("KEY_F10", video::KEY_F10),
    IntConstant("KEY_F11", video::KEY_F11),
    IntConstant("KEY_F12", video::KEY_F12),
    IntConstant("KEY_TAB", video::KEY_TAB),
    IntConstant("KEY_BACKSPACE", video::KEY_BACKSPACE),
    IntConstant("KEY_ENTER", video::KEY_ENTER),
    IntConstant("KEY_ESCAPE", video::KEY_ESCAPE),
    IntConstant("KEY_SPACE", video::KEY_SPACE),
    IntConstant("KEY_PAGEUP", video::KEY_PAGEUP),
    IntConstant("KEY_PAGEDOWN", video::KEY_PAGEDOWN),
    IntConstant("KEY_HOME", video::KEY_HOME),
    IntConstant("KEY_END", video::KEY_END),
    IntConstant("KEY_LEFT", video::KEY_LEFT),
    IntConstant("KEY_UP", video::KEY_UP),
    IntConstant("KEY_RIGHT", video::KEY_RIGHT),
    IntConstant("KEY_DOWN", video::KEY_DOWN),
    IntConstant("KEY_INSERT", video::KEY_INSERT),
    IntConstant("KEY_DELETE", video::KEY_DELETE),
    IntConstant("KEY_PLUS", video::KEY_PLUS),
    IntConstant("KEY_COMMA", video::KEY_COMMA),
    IntConstant("KEY_MINUS", video::KEY_MINUS),
    IntConstant("KEY_PERIOD", video::KEY_PERIOD),
    IntConstant("KEY_CAPSLOCK", video::KEY_CAPSLOCK),
    IntConstant("KEY_SHIFT", video::KEY_SHIFT),
    IntConstant("KEY_CTRL", video::KEY_CTRL),
    IntConstant("KEY_ALT", video::KEY_ALT),
    IntConstant("KEY_OEM1", video::KEY_OEM1),
    IntConstant("KEY_OEM2", video::KEY_OEM2),
    IntConstant("KEY_OEM3", video::KEY_OEM3),
    IntConstant("KEY_OEM4", video::KEY_OEM4),
    IntConstant("KEY_OEM5", video::KEY_OEM5),
    IntConstant("KEY_OEM6", video::KEY_OEM6),
    IntConstant("KEY_OEM7", video::KEY_OEM7),
    IntConstant("KEY_OEM8", video::KEY_OEM8),
    IntConstant("MOUSE_BUTTON_LEFT", video::MOUSE_BUTTON_LEFT),
    IntConstant("MOUSE_BUTTON_MIDDLE", video::MOUSE_BUTTON_MIDDLE),
    IntConstant("MOUSE_BUTTON_RIGHT", video::MOUSE_BUTTON_RIGHT),
    IntConstant("MOUSE_BUTTON_X1", video::MOUSE_BUTTON_X1),
    IntConstant("MOUSE_BUTTON_X2", video::MOUSE_BUTTON_X2),
    IntConstant("JOY_AXIS_X", JOY_AXIS_X),
    IntConstant("JOY_AXIS_Y", JOY_AXIS_Y),
    IntConstant("JOY_AXIS_Z", JOY_AXIS_Z),
    IntConstant("JOY_AXIS_R", JOY_AXIS_R),
    IntConstant("JOY_HAT_CENTERED", JOY_HAT_CENTERED),
    IntConstant("JOY_HAT_UP", JOY_HAT_UP),
    IntConstant("JOY_HAT_RIGHT", JOY_HAT_RIGHT),
    IntConstant("JOY_HAT_DOWN", JOY_HAT_DOWN),
    IntConstant("JOY_HAT_LEFT", JOY_HAT_LEFT),
    IntConstant("JOY_HAT_RIGHTUP", JOY_HAT_RIGHTUP),
    IntConstant("JOY_HAT_RIGHTDOWN", JOY_HAT_RIGHTDOWN),
    IntConstant("JOY_HAT_LEFTUP", JOY_HAT_LEFTUP),
    IntConstant("JOY_HAT_LEFTDOWN", JOY_HAT_LEFTDOWN),
    kEndOfConstants,
};

bool RegisterJoystickFunctions(HSQUIRRELVM v, Log &) {
    return RegisterGlobalFunctions(v, kJoystickFunctions) &&
           RegisterGlobalConstants(v, kJoystickConstants);
}

} // namespace tovrak
