#include "script/object_reader.h"

namespace tovrak {

bool ReadObject(HSQUIRRELVM, IStream *) {
    return false;
}

} // namespace tovrak
