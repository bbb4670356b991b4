// The cycle collector and the object clearing it shares with closing a VM.
#pragma once

#include "state.h"

namespace sq {

void ClearObject(SharedState *ss, GCObject *o);

} // namespace sq
