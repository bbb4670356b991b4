// Script classes Sound and SoundEffect over the audio natives.
#pragma once

#include <squirrel.h>

namespace tovrak {

struct Log;
class ISound;
class ISoundEffect;

// Registers Sound (tag 500) and SoundEffect (tag 501); the stack is left balanced.
bool RegisterAudioClasses(HSQUIRRELVM v, Log &log);

// Wrap a sound for the script (the instance takes its own reference) or unwrap one.
bool PushSound(HSQUIRRELVM v, ISound *sound);
bool PushSoundEffect(HSQUIRRELVM v, ISoundEffect *effect);
ISound *GetSound(HSQUIRRELVM v, SQInteger idx);
ISoundEffect *GetSoundEffect(HSQUIRRELVM v, SQInteger idx);

} // namespace tovrak
