#include "opcodes.h"

namespace sq {

const char *const kOpNames[OP_COUNT] = {
#define SQ_OP_NAME(name) #name,
    SQ_OPCODES(SQ_OP_NAME)
#undef SQ_OP_NAME
};

} // namespace sq
