// The script classes of the core objects: Rect and Vec2 held by value, Blob by reference.
#pragma once

#include "script/binding.h"

namespace tovrak {

struct Log;
class Blob;
struct Rect;
struct Vec2;

// The adapters of script/binding.h take these classes from any binding.
template <> const ScriptClass &ScriptClassOf<Rect>();
template <> const ScriptClass &ScriptClassOf<Vec2>();
template <> const ScriptClass &ScriptClassOf<Blob>();

// Rect, Vec2, then Blob, which derives from Stream and so needs the stream classes first.
bool RegisterCoreClasses(HSQUIRRELVM v, Log &log);
bool RegisterRectClass(HSQUIRRELVM v);
bool RegisterVec2Class(HSQUIRRELVM v);
bool RegisterBlobClass(HSQUIRRELVM v);

// Value classes: the instance holds a copy; the getters point into the instance.
bool PushRect(HSQUIRRELVM v, const Rect &rect);
bool PushVec2(HSQUIRRELVM v, const Vec2 &value);
Rect *GetRect(HSQUIRRELVM v, SQInteger idx);
Vec2 *GetVec2(HSQUIRRELVM v, SQInteger idx);

// The instance takes a reference of its own; null from an instance of another class.
bool PushBlob(HSQUIRRELVM v, Blob *blob);
Blob *GetBlob(HSQUIRRELVM v, SQInteger idx);

} // namespace tovrak
