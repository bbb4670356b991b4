// The Stream script class over any engine byte stream, and File deriving from it.
#pragma once

#include "script/binding.h"

namespace tovrak {

struct Log;
class IStream;
class IFile;

// The adapters of script/binding.h take these classes from any binding.
template <> const ScriptClass &ScriptClassOf<IStream>();
template <> const ScriptClass &ScriptClassOf<IFile>();

// Stream, then File deriving from it (failures are logged).
bool RegisterStreamClasses(HSQUIRRELVM v, Log &log);

// The instance takes a reference of its own; null from an instance of another class.
bool PushStream(HSQUIRRELVM v, IStream *stream);
bool PushFile(HSQUIRRELVM v, IFile *file);
IStream *GetStream(HSQUIRRELVM v, SQInteger idx);
IFile *GetFile(HSQUIRRELVM v, SQInteger idx);

} // namespace tovrak
