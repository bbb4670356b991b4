/* The part of the Squirrel standard library this VM offers: string formatting and helpers,
   the regexp class and the math functions. No io, system or blob library. */
#ifndef SQSTDLIB_H
#define SQSTDLIB_H

#include "squirrel.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Each adds its functions to the table on top of the stack and leaves the stack as it was. */
SQRESULT sqstd_register_stringlib(HSQUIRRELVM v);
SQRESULT sqstd_register_mathlib(HSQUIRRELVM v);

/* Both libraries, into the root table. Names already present are replaced. */
SQRESULT sqstd_register_lib(HSQUIRRELVM v);

#ifdef __cplusplus
}
#endif

#endif
