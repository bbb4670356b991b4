// What the base library needs from the VM beyond the public embedding API.
#ifndef SQ_BASELIB_VM_SERVICES_H
#define SQ_BASELIB_VM_SERVICES_H

#include "squirrel.h"

// Orders the values at idx1 and idx2 exactly like the script operator `a <=> b` with a at
// idx1 (numbers mixed exactly, strings bytewise, null lowest, bools by value, `_cmp`
// metamethods called). On success stores <0, 0 or >0 in *res and returns SQ_OK; when the
// values cannot be ordered (or `_cmp` fails) sets the VM error exactly as the operator does
// ("comparison between 'a' and '2'", "_cmp must return an integer", ...) and returns SQ_ERROR.
// Leaves the stack as it was.
SQRESULT sqi_cmp(HSQUIRRELVM v, SQInteger idx1, SQInteger idx2, SQInteger *res);

// Calls the function at fnidx with the root table as `this` and a, b as its arguments, like
// sq_call with raiseerror set, without moving the values through the API stack (the sort's
// comparator path). On success stores the result's type in *type and, when it is a number or a
// bool, the value in *scalar (null otherwise). Leaves the stack as it was.
SQRESULT sqi_call2(HSQUIRRELVM v, SQInteger fnidx, const HSQOBJECT *a, const HSQOBJECT *b,
                   HSQOBJECT *scalar, SQObjectType *type);

// The elements of the array at idx, in place, and their count; nullptr for other types. Valid
// until script code runs or the array changes size.
HSQOBJECT *sqi_arraydata(HSQUIRRELVM v, SQInteger idx, SQInteger *size);

// Pushes the getinfos() table of the closure at idx (script or native) and returns SQ_OK;
// SQ_ERROR (with an error set) for any other type. Slots, created in this order:
//  script closure: native = false, name (string, or null when anonymous; "main" for a
//    compiled chunk), src (source name), parameters (array of names starting with "this";
//    a varargs function's list ends with "vargv" then "..."), varargs (integer 0/1),
//    defparams (array of the default values, in parameter order);
//  native closure: native = true, name, paramscheck (integer as registered, counting
//    `this`: positive exact, negative minimum, 0 unchecked), typecheck (array with one
//    integer per typemask entry, each an OR of the public _RT_* bits, -1 for '.'; null when
//    the function has no typemask).
// Create the table with room for 4 entries (sq_newtableex(v, 4)): its iteration order shows.
SQRESULT sqi_getinfos(HSQUIRRELVM v, SQInteger idx);

// Status of the generator at idx: "suspended" (also before its first resume), "running"
// (while it executes) or "dead"; nullptr if the value is not a generator.
const SQChar *sqi_generatorstatus(HSQUIRRELVM v, SQInteger idx);

// As sq_getlocal, numbered as the reference's stack information lists them: the frame's
// captured variables first (in their closure's order), then its locals from the most
// recently declared one down to `this`.
const SQChar *sqi_stacklocal(HSQUIRRELVM v, SQUnsignedInteger level, SQUnsignedInteger idx);

#endif
