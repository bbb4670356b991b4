// Knobs for hosts that run untrusted code for a bounded time and size (the fuzz harnesses).
#pragma once

#include "squirrel.h"

// Calls and backward jumps the VM may still make before raising "execution budget exhausted";
// a negative count means no limit (the default).
void sqi_setexecutionbudget(HSQUIRRELVM v, long long steps);
// The longest string concatenation may build (default and maximum 2^31 - 1 bytes).
void sqi_setmaxstringlength(HSQUIRRELVM v, SQInteger bytes);
