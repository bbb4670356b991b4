#include "engine/script_registry.h"

#include "audio/sound_binding.h"
#include "core/zstream_binding.h"
#include "filesystem/fs_binding.h"
#include "filesystem/text_file_binding.h"
#include "input/gamepad_binding.h"
#include "input/joystick_binding.h"
#include "script/json.h"
#include "core/core_binding.h"
#include "filesystem/stream_binding.h"
#include "script/script_classes.h"
#include "util/math_binding.h"
#include "util/math_helpers_binding.h"
#include "util/system_binding.h"
#include "video/frame_limit_binding.h"
#include "video/graphics_binding.h"
#include "video/input_binding.h"
#include "video/input_presses_binding.h"
#include "video/text_binding.h"

namespace tovrak {

namespace {

// The order matters: Blob derives from Stream, so the stream classes come first.
const ScriptRegistrar kRegistrars[] = {
    RegisterScriptLoadingFunctions, // Assert, ..., GetLoadedScripts, DumpObject, LoadObject
    RegisterJsonFunctions,          // JSONStringify, JSONParse
    RegisterSystemFunctions,
    RegisterStreamClasses, // Stream, File
    RegisterFileSystemFunctions,
    RegisterCoreClasses,      // Rect, Vec2, Blob
    RegisterGraphicsApi,      // Canvas, Texture, graphics functions and constants
    RegisterTextApi,          // Font, DrawText
    RegisterAudioClasses,     // Sound, SoundEffect
    RegisterKeyboardMouseApi, // IsKeyDown, ..., KEY_ and MOUSE_BUTTON_ constants
    RegisterJoystickFunctions,
    RegisterGamepadFunctions,
    RegisterZStreamClass,
    RegisterMathTable,
    RegisterMathHelpers,         // Math.clamp, Math.lerp, Math.randRange: after the Math table
    RegisterInputPressFunctions, // IsKeyPressed, IsMouseButtonPressed
    RegisterTextFileFunctions,   // ReadTextFile, WriteTextFile
    RegisterFrameLimitFunctions, // SetFrameRateLimit, GetFrameRateLimit
};

} // namespace

std::span<const ScriptRegistrar> GetScriptRegistrars() {
    return kRegistrars;
}

} // namespace tovrak
