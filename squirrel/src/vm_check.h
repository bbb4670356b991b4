// The interpreter's invariants, asserted by the checking test build (SQ_CHECKED) after every
// instruction and at the end of the collector's marking. The checks compile in every build, so
// that a change to what they read shows at once, but only the checking build calls them.
#pragma once

#include <vector>

#include "vm.h"

namespace sq {

// The instruction that ran last in a dispatch loop, so that the next step can check what it wrote.
struct StepCheck {
    const Instr *ins = nullptr;
    size_t depth = 0;
    uint32_t base = 0;
    const Closure *closure = nullptr;
};

// Before `next` runs in the top frame: the frame, its links, the stack and the value the last
// instruction wrote. `R` and `K` are the loop's cached registers and constants.
void CheckStep(SQVM *v, StepCheck &last, const Instr *next, const Value *R, const Value *K);

// A value's tag and payload agree, and a counted value points at a live object of its type.
void CheckValue(const Value &x);

// After marking, over every tracked object: counts explain the references between tracked
// objects, and nothing marked reaches anything unmarked.
void CheckColours(const std::vector<Collectable *> &all);

} // namespace sq

#ifdef SQ_CHECKED
#define SQ_CHECK_STATE(name) ::sq::StepCheck name
#define SQ_CHECK_STEP(name, v, next, R, K) ::sq::CheckStep(v, name, next, R, K)
#define SQ_CHECK_COLOURS(all) ::sq::CheckColours(all)
#else
#define SQ_CHECK_STATE(name) static_assert(true)
#define SQ_CHECK_STEP(name, v, next, R, K) ((void)0)
#define SQ_CHECK_COLOURS(all) ((void)0)
#endif
