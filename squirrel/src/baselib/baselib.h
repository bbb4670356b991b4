// The base library (global functions) and the default delegates of the built-in types,
// written against the public embedding API only.
#ifndef SQ_BASELIB_H
#define SQ_BASELIB_H

#include "squirrel.h"

// Global functions of every VM's root table (print, array, type, ...).
extern const SQRegFunction sq_base_funcs[];
// Adds _version_, _versionnumber_, _intsize_, _floatsize_ and _charsize_ to the table on top
// of the stack.
void sq_base_register_values(HSQUIRRELVM v);

// Default delegates; each array ends with a {nullptr, nullptr, 0, nullptr} row.
extern const SQRegFunction sq_table_delegate[];
extern const SQRegFunction sq_array_delegate[];
extern const SQRegFunction sq_string_delegate[];
extern const SQRegFunction sq_number_delegate[];  // integer, float and bool
extern const SQRegFunction sq_closure_delegate[]; // script and native closures
extern const SQRegFunction sq_generator_delegate[];
extern const SQRegFunction sq_thread_delegate[];
extern const SQRegFunction sq_class_delegate[];
extern const SQRegFunction sq_instance_delegate[];
extern const SQRegFunction sq_weakref_delegate[];

#endif
