// The cycle collector and the object clearing it shares with closing a VM.
#pragma once

#include "state.h"

namespace sq {

void ClearObject(SharedState *ss, GCObject *o);

// Calls `f` on each object `o` holds a counted reference to, as the collector sees them.
void ForEachChild(GCObject *o, void (*f)(GCObject *child, void *ctx), void *ctx);

} // namespace sq
