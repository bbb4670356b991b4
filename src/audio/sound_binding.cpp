/*
 * Exposes the native sounds to Squirrel as two classes. Static functions open a file or stream and
 * wrap the result in a new instance; plain methods come from binding templates, and properties go
 * through _get and _set, which compare the member name in turn. Each handwritten function collects
 * its arguments in a ScriptCall, which remembers a failure, so several can be read in a row.
 * failed() has to be checked before the fetched object or values are used.
 */
#include "audio/sound_binding.h"

#include "audio/audio.h"
#include "core/stream.h"
#include "filesystem/file_arg.h"
#include "filesystem/file.h"
#include "filesystem/filesystem.h"
#include "script/binding.h"

#include <cstring>
#include <string_view>

namespace tovrak {

// Explicit specializations must be declared before anything instantiates the template for these
// types, so they stand ahead of the method tables.
template <> const ScriptClass &ScriptClassOf<ISound>() {
    return kSoundClass;
}
template <> const ScriptClass &ScriptClassOf<ISoundEffect>() {
    return kSoundEffectClass;
}

namespace {

bool Is(const char *index, const char *name) {
    return std::strcmp(index, name) == 0;
}

// Pushes a new object for the script; the creator's reference goes to the instance.
template <typename T> SQInteger ReturnNew(ScriptCall &call, const ScriptClass &cls, T *object) {
    return ReturnNewObject(call, cls, object, "Could not load sound");
}

// The value of a pan or pitch member; false (with the error raised) when it is not a number in
// the member's range.
bool RangedValue(ScriptCall &call, float low, float high, float &value) {
    const SQFloat v = call.real(2, "value");
    if (call.failed()) return false;
    // Written as a negated "inside" test so that NaN, for which both comparisons are false, is
    // refused as well. Both limits are themselves accepted.
    if (!(v >= low && v <= high)) {
        call.fail("Invalid argument 2 'value', expected a float from %g to %g", double(low),
                  double(high));
        return false;
    }
    value = static_cast<float>(v);
    return true;
}

// Serves setting the pan and pitch members; false when index is neither.
template <typename T> bool SetPanOrPitch(ScriptCall &call, T *object, const char *index) {
    // The result tells only whether the name was recognised. A pan outside its range still returns
    // true, with the error left in call and the object unchanged, so callers must look at
    // call.failed() afterwards.
    float value = 0.0f;
    if (Is(index, "pan")) {
        if (RangedValue(call, kMinPan, kMaxPan, value)) object->setPan(value);
        return true;
    }
    if (Is(index, "pitch")) {
        if (RangedValue(call, kMinPitch, kMaxPitch, value)) object->setPitch(value);
        return true;
    }
    return false;
}

// ---- Sound ----------------------------------------------------------------------------------

SQInteger SoundFromFile(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.atLeast(1);
    const std::string_view filename = FileNameArg(call, 1);
    const bool streaming = call.boolean(2, "streaming", false);
    // Checked before the file is opened, so a bad "streaming" argument leaves no file reference to
    // give back.
    if (call.failed()) return call.result();
    IStream *file = OpenFileFor(call, filename);
    if (!file) return call.result();
    ISound *sound = OpenSound(file, streaming);
    file->drop(); // a streamed sound keeps what it needs itself
    return ReturnNew(call, kSoundClass, sound);
}

SQInteger SoundFromStream(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.atLeast(1);
    IStream *stream = call.ref<IStream>(1, "stream", kStreamClass);
    const bool streaming = call.boolean(2, "streaming", false);
    if (call.failed()) return call.result();
    // Unlike SoundFromFile there is no drop() here: the stream comes from the script's argument
    // and this function holds no reference of its own to release.
    return ReturnNew(call, kSoundClass, OpenSound(stream, streaming));
}

// Squirrel calls _get with the name of a member it did not find on the instance. Argument 1 is
// that name; an unknown one ends in the missing-member error.
SQInteger SoundGet(HSQUIRRELVM v) {
    ScriptCall call(v);
    ISound *sound = call.self<ISound>(kSoundClass);
    call.arity(1);
    const char *index = call.string(1, "index");
    if (call.failed()) return call.result();
    if (Is(index, "length")) return ReturnInteger(v, sound->getLength());
    if (Is(index, "repeat")) return ReturnBool(v, sound->getRepeat());
    if (Is(index, "volume")) return ReturnInteger(v, sound->getVolume());
    if (Is(index, "position")) return ReturnInteger(v, sound->getPosition());
    if (Is(index, "pan")) return ReturnFloat(v, sound->getPan());
    if (Is(index, "pitch")) return ReturnFloat(v, sound->getPitch());
    return ThrowMissingMember(v);
}

SQInteger SoundSet(HSQUIRRELVM v) {
    ScriptCall call(v);
    ISound *sound = call.self<ISound>(kSoundClass);
    call.arity(2);
    const char *index = call.string(1, "index");
    if (call.failed()) return call.result();
    // The value is read only once the name is known, because its type depends on the member: a
    // boolean for repeat, a float for pan and pitch, an integer for volume and position. An
    // unknown name therefore reports a missing member, whatever the value was.
    if (Is(index, "repeat")) {
        const bool repeat = call.boolean(2, "value");
        if (call.failed()) return call.result();
        sound->setRepeat(repeat);
        return ReturnNothing();
    }
    // True covers both outcomes, a value that was set and one that was refused, so the error state
    // decides what goes back to the script.
    if (SetPanOrPitch(call, sound, index)) return call.failed() ? call.result() : ReturnNothing();
    const bool volume = Is(index, "volume");
    if (volume || Is(index, "position")) {
        const SQInteger value = call.integer(2, "value");
        if (call.failed()) return call.result();
        if (volume)
            sound->setVolume(static_cast<int>(value));
        else
            sound->setPosition(static_cast<int>(value));
        return ReturnNothing();
    }
    return ThrowMissingMember(v); // "length" is read-only
}

SQInteger SoundTypeOf(HSQUIRRELVM v) {
    ScriptCall call(v);
    // Called for its check alone: the object is not needed, but a wrong instance must raise an
    // error before the name is returned.
    call.self<ISound>(kSoundClass);
    if (call.failed()) return call.result();
    return ReturnString(v, "Sound");
}

// "length", "volume" and the other properties are absent here because SoundGet and SoundSet serve
// them. kEndOfFunctions closes the table and must stay last.
const ScriptFunction kSoundMethods[] = {
    {"play", Method<&ISound::play>},
    {"stop", Method<&ISound::stop>},
    {"reset", Method<&ISound::reset>},
    {"isPlaying", Getter<&ISound::isPlaying>},
    {"isSeekable", Getter<&ISound::isSeekable>},
    {"_get", SoundGet},
    {"_set", SoundSet},
    {"_typeof", SoundTypeOf},
    {"_tostring", InstanceText<ISound>},
    kEndOfFunctions,
};

// Called on the class and not on an instance, so these functions never ask for self().
const ScriptFunction kSoundStatics[] = {
    {"FromFile", SoundFromFile},
    {"FromStream", SoundFromStream},
    kEndOfFunctions,
};

// ---- SoundEffect ----------------------------------------------------------------------------

SQInteger EffectFromFile(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.atLeast(1);
    const std::string_view filename = FileNameArg(call, 1);
    if (call.failed()) return call.result();
    IStream *file = OpenFileFor(call, filename);
    if (!file) return call.result();
    ISoundEffect *effect = OpenSoundEffect(file);
    // Gives back the reference from OpenFileFor whether or not an effect was made, so it comes
    // before the result is handled.
    file->drop();
    return ReturnNew(call, kSoundEffectClass, effect);
}

SQInteger EffectFromStream(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.atLeast(1);
    IStream *stream = call.ref<IStream>(1, "stream", kStreamClass);
    if (call.failed()) return call.result();
    return ReturnNew(call, kSoundEffectClass, OpenSoundEffect(stream));
}

SQInteger EffectGet(HSQUIRRELVM v) {
    ScriptCall call(v);
    ISoundEffect *effect = call.self<ISoundEffect>(kSoundEffectClass);
    call.arity(1);
    const char *index = call.string(1, "index");
    if (call.failed()) return call.result();
    if (Is(index, "volume")) return ReturnInteger(v, effect->getVolume());
    if (Is(index, "pan")) return ReturnFloat(v, effect->getPan());
    if (Is(index, "pitch")) return ReturnFloat(v, effect->getPitch());
    return ThrowMissingMember(v);
}

SQInteger EffectSet(HSQUIRRELVM v) {
    ScriptCall call(v);
    ISoundEffect *effect = call.self<ISoundEffect>(kSoundEffectClass);
    call.arity(2);
    const char *index = call.string(1, "index");
    if (call.failed()) return call.result();
    if (SetPanOrPitch(call, effect, index)) return call.failed() ? call.result() : ReturnNothing();
    // The name is settled before the value is read, so setting an unknown member reports the
    // member and not the value's type.
    if (!Is(index, "volume")) return ThrowMissingMember(v);
    const SQInteger value = call.integer(2, "value");
    if (call.failed()) return call.result();
    effect->setVolume(static_cast<int>(value));
    return ReturnNothing();
}

SQInteger EffectTypeOf(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.self<ISoundEffect>(kSoundEffectClass);
    if (call.failed()) return call.result();
    return ReturnString(v, "SoundEffect");
}

const ScriptFunction kEffectMethods[] = {
    {"play", Method<&ISoundEffect::play>},
    {"stop", Method<&ISoundEffect::stop>},
    {"_get", EffectGet},
    {"_set", EffectSet},
    {"_typeof", EffectTypeOf},
    {"_tostring", InstanceText<ISoundEffect>},
    kEndOfFunctions,
};

const ScriptFunction kEffectStatics[] = {
    {"FromFile", EffectFromFile},
    {"FromStream", EffectFromStream},
    kEndOfFunctions,
};

} // namespace

// The && stops at the first failure: if Sound cannot be registered, SoundEffect is not tried and
// the result is false.
bool RegisterAudioClasses(HSQUIRRELVM v, Log &) {
    return RegisterScriptClass(v, kSoundClass, {kSoundMethods, kSoundStatics, nullptr}) &&
           RegisterScriptClass(v, kSoundEffectClass, {kEffectMethods, kEffectStatics, nullptr});
}

// These four use the same class descriptors as the registration above, so native code and scripts
// exchange the same kinds of instance.
bool PushSound(HSQUIRRELVM v, ISound *sound) {
    return PushRefObject(v, kSoundClass, sound);
}
bool PushSoundEffect(HSQUIRRELVM v, ISoundEffect *effect) {
    return PushRefObject(v, kSoundEffectClass, effect);
}
ISound *GetSound(HSQUIRRELVM v, SQInteger idx) {
    return GetRefObject<ISound>(v, idx, kSoundClass);
}
ISoundEffect *GetSoundEffect(HSQUIRRELVM v, SQInteger idx) {
    return GetRefObject<ISoundEffect>(v, idx, kSoundEffectClass);
}

} // namespace tovrak
