#include "engine/script_registry.h"

#include "script/script_classes.h"

namespace tovrak {

namespace {

// The order matters: Blob derives from Stream, so the stream classes come first.
const ScriptRegistrar kRegistrars[] = {
    // script loading functions (Assert, CompileString, ..., DumpObject, LoadObject)
    // system functions
    RegisterStreamClasses, // Stream, File; then the file system functions
    RegisterCoreClasses,   // Rect, Vec2, Blob
    // Canvas, Texture, graphics functions and constants
    // Sound, SoundEffect
    // joystick functions, input constants
    // ZStream
    // Math
};

} // namespace

std::span<const ScriptRegistrar> GetScriptRegistrars() {
    return kRegistrars;
}

} // namespace tovrak
