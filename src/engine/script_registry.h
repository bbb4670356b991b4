// The registration routines of every subsystem, in the order the script VM installs them.
#pragma once

#include "script/vm.h"

#include <span>

namespace tovrak {

std::span<const ScriptRegistrar> GetScriptRegistrars();

} // namespace tovrak
