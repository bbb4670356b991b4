// Compiles source text into a function prototype (the main chunk).
#pragma once

#include "state.h"

namespace sq {

struct CompileResult {
    FuncProto *proto = nullptr; // counted reference on success
    std::string error;
    int line = 0, column = 0;
};

CompileResult Compile(SQVM *v, SQLEXREADFUNC read, SQUserPointer up, const char *sourceName,
                      bool debugInfo);

} // namespace sq
