// Checks a function prototype tree before any of it can run: every operand, index and jump
// must stay inside what the prototype owns, because the interpreter does not check them.
#pragma once

#include <string>

#include "objects.h"

namespace sq {

constexpr uint32_t kMaxProtoDepth = 200;      // nested functions
constexpr uint32_t kMaxCodeSize = 1u << 22;   // instructions per function
constexpr uint32_t kMaxTableSize = 1u << 20;  // constants, locals, lines, children, ...
constexpr uint32_t kMaxStringSize = 1u << 24; // bytes per string
constexpr uint32_t kMaxProtoStack = 0xFFFF;   // registers are 16 bits and 0xFFFF means none

// Validates one prototype whose children have already been validated. `isRoot` demands no outers
// (a top-level closure has nothing to capture them from). On failure `err` says why.
bool ValidateProto(const FuncProto *p, bool isRoot, std::string &err);

} // namespace sq
