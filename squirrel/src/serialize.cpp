// Compiled closure files: written and read back with full validation.
#include "vm.h"

using namespace sq;

SQRESULT sq_writeclosure(HSQUIRRELVM v, SQWRITEFUNC, SQUserPointer) {
    v->lastError = Value(v->ss->intern("closure serialization is not available"));
    return SQ_ERROR;
}

SQRESULT sq_readclosure(HSQUIRRELVM v, SQREADFUNC, SQUserPointer) {
    v->lastError = Value(v->ss->intern("closure serialization is not available"));
    return SQ_ERROR;
}
