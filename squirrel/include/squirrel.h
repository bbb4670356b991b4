/* The embedding interface of our Squirrel 3 implementation.
   Integers are signed 32-bit and floats 32-bit, as in the 32-bit build games were made for. */
#ifndef SQUIRREL_H
#define SQUIRREL_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Declares the C interface through which a host runs scripts: scalar types, type tags, the tagged
   value, callbacks and the calls themselves. A host opens a VM with sq_open, compiles or loads a
   closure onto the VM's stack, pushes arguments, calls it, reads results by index and ends with
   sq_close. Positive indices count from 1 at the bottom of the current call's part of the stack,
   negative ones from -1 at its top. Calls that return SQRESULT answer failure with a negative
   value, and sq_getlasterror then pushes the reason where one was set. */
typedef int32_t SQInteger;
typedef uint32_t SQUnsignedInteger;
typedef uint32_t SQHash;
typedef int32_t SQInt32;
typedef uint32_t SQUnsignedInteger32;
typedef float SQFloat;
typedef SQUnsignedInteger SQBool;
typedef SQInteger SQRESULT;
typedef char SQChar;
typedef void *SQUserPointer;
typedef size_t SQSizeT;

#define SQTrue 1
#define SQFalse 0
#define SQ_OK 0
#define SQ_ERROR (-1)
#define SQ_FAILED(res) ((res) < 0)
/* Positive results count as success too: sq_tailcall, for one, returns 1 when it succeeds. */
#define SQ_SUCCEEDED(res) ((res) >= 0)
#define _SC(a) a
#define SQUIRREL_VERSION "Squirrel 3.2 stable"
#define SQUIRREL_VERSION_NUMBER 320

#define SQ_VMSTATE_IDLE 0
#define SQ_VMSTATE_RUNNING 1
#define SQ_VMSTATE_SUSPENDED 2

/* As nparamscheck it makes sq_setparamscheck use the number of entries in the type mask: ".s|n"
   has two entries, so the count becomes 2. */
#define SQ_MATCHTYPEMASKSTRING (-99999)

/* type bits, as scripts see them in getinfos().typecheck */
#define _RT_NULL 0x00000001
/* Each type owns one bit, so a mask can accept several at once: integer or float is 2 | 4 = 6. */
#define _RT_INTEGER 0x00000002
#define _RT_FLOAT 0x00000004
#define _RT_BOOL 0x00000008
#define _RT_STRING 0x00000010
#define _RT_TABLE 0x00000020
#define _RT_ARRAY 0x00000040
#define _RT_USERDATA 0x00000080
#define _RT_CLOSURE 0x00000100
#define _RT_NATIVECLOSURE 0x00000200
#define _RT_GENERATOR 0x00000400
#define _RT_USERPOINTER 0x00000800
#define _RT_THREAD 0x00001000
#define _RT_FUNCPROTO 0x00002000
#define _RT_CLASS 0x00004000
#define _RT_INSTANCE 0x00008000
#define _RT_WEAKREF 0x00010000
#define _RT_OUTER 0x00020000

/* The flags lie above the highest type bit, 0x00020000, so joining them to a type never disturbs
   its own bit. */
#define SQOBJECT_REF_COUNTED 0x08000000
#define SQOBJECT_NUMERIC 0x04000000
#define SQOBJECT_DELEGABLE 0x02000000
#define SQOBJECT_CANBEFALSE 0x01000000

/* One type bit joined with its flags, so that a single test answers for a group of types.
   OT_INTEGER is 0x00000002 | 0x04000000 | 0x01000000 = 0x05000002. */
typedef enum tagSQObjectType {
    OT_NULL = (_RT_NULL | SQOBJECT_CANBEFALSE),
    OT_INTEGER = (_RT_INTEGER | SQOBJECT_NUMERIC | SQOBJECT_CANBEFALSE),
    OT_FLOAT = (_RT_FLOAT | SQOBJECT_NUMERIC | SQOBJECT_CANBEFALSE),
    OT_BOOL = (_RT_BOOL | SQOBJECT_CANBEFALSE),
    OT_STRING = (_RT_STRING | SQOBJECT_REF_COUNTED),
    OT_TABLE = (_RT_TABLE | SQOBJECT_REF_COUNTED | SQOBJECT_DELEGABLE),
    OT_ARRAY = (_RT_ARRAY | SQOBJECT_REF_COUNTED),
    OT_USERDATA = (_RT_USERDATA | SQOBJECT_REF_COUNTED | SQOBJECT_DELEGABLE),
    OT_CLOSURE = (_RT_CLOSURE | SQOBJECT_REF_COUNTED),
    OT_NATIVECLOSURE = (_RT_NATIVECLOSURE | SQOBJECT_REF_COUNTED),
    OT_GENERATOR = (_RT_GENERATOR | SQOBJECT_REF_COUNTED),
    /* No flags: the address sits in the value itself and is not counted, so the host must keep
       what it points to alive. */
    OT_USERPOINTER = _RT_USERPOINTER,
    OT_THREAD = (_RT_THREAD | SQOBJECT_REF_COUNTED),
    OT_FUNCPROTO = (_RT_FUNCPROTO | SQOBJECT_REF_COUNTED),
    OT_CLASS = (_RT_CLASS | SQOBJECT_REF_COUNTED),
    OT_INSTANCE = (_RT_INSTANCE | SQOBJECT_REF_COUNTED | SQOBJECT_DELEGABLE),
    OT_WEAKREF = (_RT_WEAKREF | SQOBJECT_REF_COUNTED),
    OT_OUTER = (_RT_OUTER | SQOBJECT_REF_COUNTED)
} SQObjectType;

/* Gives the flag bit itself, 0x08000000, and not 1, so use it as a condition and do not compare it
   with SQTrue. */
#define ISREFCOUNTED(t) ((t)&SQOBJECT_REF_COUNTED)

/* The VM's internal object; embedders only hold, pass and release it. */
struct SQGCObject;

/* A value in one 64-bit word: a type tag in the top 16 bits, the payload (a 32-bit number or
   a 48-bit address) below. Embedders read it through sq_type and the sq_obj* accessors. */
typedef struct tagSQObject {
    /* A word of zero is null, since tag 0 is the first entry in sq_type_of_; this is what
       sq_resetobject stores. */
    unsigned long long _bits;
} SQObject;

/* The order of the table must match the tag numbers in the top 16 bits, 0 to 17. The tag is used
   as an index directly, so the object must come from the VM or have been reset; an uninitialized
   one must not be passed. */
static inline SQObjectType sq_type_of_(SQObject o) {
    static const SQObjectType types[18] = {
        OT_NULL,   OT_INTEGER,   OT_FLOAT,    OT_BOOL,     OT_USERPOINTER,   OT_STRING,
        OT_TABLE,  OT_ARRAY,     OT_USERDATA, OT_CLOSURE,  OT_NATIVECLOSURE, OT_GENERATOR,
        OT_THREAD, OT_FUNCPROTO, OT_CLASS,    OT_INSTANCE, OT_WEAKREF,       OT_OUTER};
    return types[o._bits >> 48];
}

typedef SQObject HSQOBJECT;

typedef struct SQVM *HSQUIRRELVM;

/* Filled by sq_stackinfos, which leaves it untouched when it finds no frame at the level. */
typedef struct tagSQStackInfos {
    const SQChar *funcname;
    const SQChar *source;
    SQInteger line;
} SQStackInfos;

/* funcid is the address of the running closure, so frames that run the same closure share it. It
   identifies the closure but holds no reference to it. */
typedef struct tagSQFunctionInfo {
    SQUserPointer funcid;
    const SQChar *name;
    const SQChar *source;
    SQInteger line;
} SQFunctionInfo;

/* A native returns 1 when its result is on top of the stack, 0 when it has none, and SQ_ERROR once
   the last error is set. The results of sq_throwerror, sq_suspendvm and sq_tailcall are meant to
   be returned as they are. */
typedef SQInteger (*SQFUNCTION)(HSQUIRRELVM);
typedef SQInteger (*SQRELEASEHOOK)(SQUserPointer, SQInteger size);
typedef void (*SQCOMPILERERROR)(HSQUIRRELVM, const SQChar * /*desc*/, const SQChar * /*source*/,
                                SQInteger /*line*/, SQInteger /*column*/);
typedef void (*SQPRINTFUNCTION)(HSQUIRRELVM, const SQChar *, ...);
typedef void (*SQDEBUGHOOK)(HSQUIRRELVM, SQInteger /*type*/, const SQChar * /*sourcename*/,
                            SQInteger /*line*/, const SQChar * /*funcname*/);
/* returns the next byte of source, or 0 at the end */
typedef SQInteger (*SQLEXREADFUNC)(SQUserPointer);
/* both return the number of bytes moved; fewer than asked is a failure */
typedef SQInteger (*SQWRITEFUNC)(SQUserPointer, SQUserPointer, SQInteger);
typedef SQInteger (*SQREADFUNC)(SQUserPointer, SQUserPointer, SQInteger);

/* A list of these ends with an entry whose name is null; the loop that registers them has no other
   end. */
typedef struct tagSQRegFunction {
    const SQChar *name;
    SQFUNCTION f;
    /* Handed with typemask to sq_setparamscheck, so SQ_MATCHTYPEMASKSTRING works here too, and a
       null typemask leaves the argument types unchecked. */
    SQInteger nparamscheck;
    const SQChar *typemask;
} SQRegFunction;

/* vm */
HSQUIRRELVM sq_open(SQInteger initialstacksize);
/* The thread is pushed on friendvm's stack, and that slot is its only reference at first: take
   another before popping it if the thread must live on. */
HSQUIRRELVM sq_newthread(HSQUIRRELVM friendvm, SQInteger initialstacksize);
void sq_seterrorhandler(HSQUIRRELVM v);
/* Closes the whole state, main thread included, whichever of its threads is passed. No thread or
   object of that state may be used afterwards. */
void sq_close(HSQUIRRELVM v);
void sq_setforeignptr(HSQUIRRELVM v, SQUserPointer p);
SQUserPointer sq_getforeignptr(HSQUIRRELVM v);
/* One pointer for the whole state, while sq_setforeignptr keeps one for each thread. */
void sq_setsharedforeignptr(HSQUIRRELVM v, SQUserPointer p);
SQUserPointer sq_getsharedforeignptr(HSQUIRRELVM v);
/* Both functions belong to the shared state, so setting them through one thread changes the output
   of all its threads. */
void sq_setprintfunc(HSQUIRRELVM v, SQPRINTFUNCTION printfunc, SQPRINTFUNCTION errfunc);
SQPRINTFUNCTION sq_getprintfunc(HSQUIRRELVM v);
SQPRINTFUNCTION sq_geterrorfunc(HSQUIRRELVM v);
SQRESULT sq_suspendvm(HSQUIRRELVM v);
/* With resumedret the value on top is popped and becomes what the suspended call returns to the
   script. With throwerror the last error is used in its place. */
SQRESULT sq_wakeupvm(HSQUIRRELVM v, SQBool resumedret, SQBool retval, SQBool raiseerror,
                     SQBool throwerror);
SQInteger sq_getvmstate(HSQUIRRELVM v);
SQInteger sq_getversion(void);
/* Asks the running script to stop: at its next call or backward jump the VM raises an error
   that no try/catch takes. Safe from a signal handler and from any thread; stays set. */
void sq_interrupt(HSQUIRRELVM v);
SQBool sq_isinterrupted(HSQUIRRELVM v);
/* Called whenever the error handler would be called (also with none set), before it, with
   the error as the last error and the stack where it was raised. It must not run scripts. */
typedef void (*SQERRORHOOK)(HSQUIRRELVM v);
void sq_seterrorhook(HSQUIRRELVM v, SQERRORHOOK hook);

/* compiler */
SQRESULT sq_compile(HSQUIRRELVM v, SQLEXREADFUNC read, SQUserPointer p, const SQChar *sourcename,
                    SQBool raiseerror);
/* size is in bytes, and the text needs no terminating zero. */
SQRESULT sq_compilebuffer(HSQUIRRELVM v, const SQChar *s, SQInteger size, const SQChar *sourcename,
                          SQBool raiseerror);
/* Applies to what is compiled from now on, by any thread of the state; existing closures keep what
   they have. */
void sq_enabledebuginfo(HSQUIRRELVM v, SQBool enable);
void sq_notifyallexceptions(HSQUIRRELVM v, SQBool enable);
void sq_setcompilererrorhandler(HSQUIRRELVM v, SQCOMPILERERROR f);

/* stack operations */
void sq_push(HSQUIRRELVM v, SQInteger idx);
void sq_pop(HSQUIRRELVM v, SQInteger nelemstopop);
void sq_poptop(HSQUIRRELVM v);
void sq_remove(HSQUIRRELVM v, SQInteger idx);
SQInteger sq_gettop(HSQUIRRELVM v);
void sq_settop(HSQUIRRELVM v, SQInteger newtop);
SQRESULT sq_reservestack(HSQUIRRELVM v, SQInteger nsize);
SQInteger sq_cmp(HSQUIRRELVM v);
void sq_move(HSQUIRRELVM dest, HSQUIRRELVM src, SQInteger idx);

/* object creation */
SQUserPointer sq_newuserdata(HSQUIRRELVM v, SQUnsignedInteger size);
void sq_newtable(HSQUIRRELVM v);
void sq_newtableex(HSQUIRRELVM v, SQInteger initialcapacity);
void sq_newarray(HSQUIRRELVM v, SQInteger size);
void sq_newclosure(HSQUIRRELVM v, SQFUNCTION func, SQUnsignedInteger nfreevars);
/* Works on the native closure on top of the stack and leaves it there. */
SQRESULT sq_setparamscheck(HSQUIRRELVM v, SQInteger nparamscheck, const SQChar *typemask);
/* Pops the environment from the top and pushes a bound copy of the closure at idx; the original
   closure stays as it was. */
SQRESULT sq_bindenv(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_setclosureroot(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_getclosureroot(HSQUIRRELVM v, SQInteger idx);
/* A negative len means that s ends with a zero byte and is measured. A null s pushes null. */
void sq_pushstring(HSQUIRRELVM v, const SQChar *s, SQInteger len);
void sq_pushfloat(HSQUIRRELVM v, SQFloat f);
void sq_pushinteger(HSQUIRRELVM v, SQInteger n);
void sq_pushbool(HSQUIRRELVM v, SQBool b);
void sq_pushuserpointer(HSQUIRRELVM v, SQUserPointer p);
void sq_pushnull(HSQUIRRELVM v);
void sq_pushthread(HSQUIRRELVM v, HSQUIRRELVM thread);
/* An index outside the current part of the stack reads as OT_NULL, not as an error. */
SQObjectType sq_gettype(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_typeof(HSQUIRRELVM v, SQInteger idx);
SQInteger sq_getsize(HSQUIRRELVM v, SQInteger idx);
SQHash sq_gethash(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_getbase(HSQUIRRELVM v, SQInteger idx);
SQBool sq_instanceof(HSQUIRRELVM v);
SQRESULT sq_tostring(HSQUIRRELVM v, SQInteger idx);
void sq_tobool(HSQUIRRELVM v, SQInteger idx, SQBool *b);
/* size may be null. The pointer leads to the string object's own bytes, so it lasts only while
   that string is referenced. */
SQRESULT sq_getstringandsize(HSQUIRRELVM v, SQInteger idx, const SQChar **c, SQInteger *size);
SQRESULT sq_getstring(HSQUIRRELVM v, SQInteger idx, const SQChar **c);
SQRESULT sq_getinteger(HSQUIRRELVM v, SQInteger idx, SQInteger *i);
SQRESULT sq_getfloat(HSQUIRRELVM v, SQInteger idx, SQFloat *f);
SQRESULT sq_getbool(HSQUIRRELVM v, SQInteger idx, SQBool *b);
SQRESULT sq_getthread(HSQUIRRELVM v, SQInteger idx, HSQUIRRELVM *thread);
SQRESULT sq_getuserpointer(HSQUIRRELVM v, SQInteger idx, SQUserPointer *p);
SQRESULT sq_getuserdata(HSQUIRRELVM v, SQInteger idx, SQUserPointer *p, SQUserPointer *typetag);
SQRESULT sq_settypetag(HSQUIRRELVM v, SQInteger idx, SQUserPointer typetag);
SQRESULT sq_gettypetag(HSQUIRRELVM v, SQInteger idx, SQUserPointer *typetag);
void sq_setreleasehook(HSQUIRRELVM v, SQInteger idx, SQRELEASEHOOK hook);
SQRELEASEHOOK sq_getreleasehook(HSQUIRRELVM v, SQInteger idx);
SQChar *sq_getscratchpad(HSQUIRRELVM v, SQInteger minsize);
SQRESULT sq_getfunctioninfo(HSQUIRRELVM v, SQInteger level, SQFunctionInfo *fi);
SQRESULT sq_getclosureinfo(HSQUIRRELVM v, SQInteger idx, SQInteger *nparams, SQInteger *nfreevars);
SQRESULT sq_getclosurename(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_setnativeclosurename(HSQUIRRELVM v, SQInteger idx, const SQChar *name);
SQRESULT sq_setinstanceup(HSQUIRRELVM v, SQInteger idx, SQUserPointer p);
/* A null typetag skips the check. Otherwise the instance's class or one of its bases must carry
   the tag. */
SQRESULT sq_getinstanceup(HSQUIRRELVM v, SQInteger idx, SQUserPointer *p, SQUserPointer typetag);
SQRESULT sq_setclassudsize(HSQUIRRELVM v, SQInteger idx, SQInteger udsize);
/* With hasbase the base class is popped from the top and the new class takes its place; otherwise
   the class is pushed on what is there. */
SQRESULT sq_newclass(HSQUIRRELVM v, SQBool hasbase);
SQRESULT sq_createinstance(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_setattributes(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_getattributes(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_getclass(HSQUIRRELVM v, SQInteger idx);
void sq_weakref(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_getdefaultdelegate(HSQUIRRELVM v, SQObjectType t);

/* object manipulation */
void sq_pushroottable(HSQUIRRELVM v);
void sq_pushregistrytable(HSQUIRRELVM v);
void sq_pushconsttable(HSQUIRRELVM v);
SQRESULT sq_setroottable(HSQUIRRELVM v);
SQRESULT sq_setconsttable(HSQUIRRELVM v);
SQRESULT sq_newslot(HSQUIRRELVM v, SQInteger idx, SQBool bstatic);
SQRESULT sq_deleteslot(HSQUIRRELVM v, SQInteger idx, SQBool pushval);
SQRESULT sq_set(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_get(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_rawget(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_rawset(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_rawdeleteslot(HSQUIRRELVM v, SQInteger idx, SQBool pushval);
/* Expects the key, the value and the attributes on top, in this order, and pops all three once the
   target has proved to be a class. */
SQRESULT sq_newmember(HSQUIRRELVM v, SQInteger idx, SQBool bstatic);
SQRESULT sq_rawnewmember(HSQUIRRELVM v, SQInteger idx, SQBool bstatic);
SQRESULT sq_arrayappend(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_arraypop(HSQUIRRELVM v, SQInteger idx, SQBool pushval);
SQRESULT sq_arrayresize(HSQUIRRELVM v, SQInteger idx, SQInteger newsize);
SQRESULT sq_arrayreverse(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_arrayremove(HSQUIRRELVM v, SQInteger idx, SQInteger itemidx);
SQRESULT sq_arrayinsert(HSQUIRRELVM v, SQInteger idx, SQInteger destpos);
SQRESULT sq_setdelegate(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_getdelegate(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_clone(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_setfreevariable(HSQUIRRELVM v, SQInteger idx, SQUnsignedInteger nval);
SQRESULT sq_getfreevariable(HSQUIRRELVM v, SQInteger idx, SQUnsignedInteger nval);
/* The iterator must be on top and starts as null. On success the key and value lie above it, so
   pop two values before the next call; at the end nothing is pushed. */
SQRESULT sq_next(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_getweakrefval(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_clear(HSQUIRRELVM v, SQInteger idx);

/* calls */
SQRESULT sq_call(HSQUIRRELVM v, SQInteger params, SQBool retval, SQBool raiseerror);
SQRESULT sq_resume(HSQUIRRELVM v, SQBool retval, SQBool raiseerror);
/* Returns the name and pushes the value. A null name means that nothing was pushed. */
const SQChar *sq_getlocal(HSQUIRRELVM v, SQUnsignedInteger level, SQUnsignedInteger idx);
SQRESULT sq_getcallee(HSQUIRRELVM v);
const SQChar *sq_getfreevariablename(HSQUIRRELVM v, SQInteger idx, SQUnsignedInteger nval);
/* Only records the error: the script sees it when the native returns the value this gives. */
SQRESULT sq_throwerror(HSQUIRRELVM v, const SQChar *err);
SQRESULT sq_throwobject(HSQUIRRELVM v);
void sq_reseterror(HSQUIRRELVM v);
void sq_getlasterror(HSQUIRRELVM v);
SQRESULT sq_tailcall(HSQUIRRELVM v, SQInteger nparams);

/* raw object handling */
SQRESULT sq_getstackobj(HSQUIRRELVM v, SQInteger idx, HSQOBJECT *po);
void sq_pushobject(HSQUIRRELVM v, HSQOBJECT obj);
/* Needed for an object kept after its stack slot is gone; pair each call with one sq_release. */
void sq_addref(HSQUIRRELVM v, HSQOBJECT *po);
SQBool sq_release(HSQUIRRELVM v, HSQOBJECT *po);
SQUnsignedInteger sq_getrefcount(HSQUIRRELVM v, HSQOBJECT *po);
/* Sets the handle to null without releasing what it held, so release first if it was counted. */
void sq_resetobject(HSQOBJECT *po);
const SQChar *sq_objtostring(const HSQOBJECT *o);
SQBool sq_objtobool(const HSQOBJECT *o);
SQInteger sq_objtointeger(const HSQOBJECT *o);
SQFloat sq_objtofloat(const HSQOBJECT *o);
SQUserPointer sq_objtouserpointer(const HSQOBJECT *o);
SQRESULT sq_getobjtypetag(const HSQOBJECT *o, SQUserPointer *typetag);

/* garbage collection */
SQInteger sq_collectgarbage(HSQUIRRELVM v);
SQRESULT sq_resurrectunreachable(HSQUIRRELVM v);

/* serialization */
SQRESULT sq_writeclosure(HSQUIRRELVM vm, SQWRITEFUNC writef, SQUserPointer up);
/* On success the closure is pushed; on failure the stack keeps its height. */
SQRESULT sq_readclosure(HSQUIRRELVM vm, SQREADFUNC readf, SQUserPointer up);

/* debug */
SQRESULT sq_stackinfos(HSQUIRRELVM v, SQInteger level, SQStackInfos *si);
void sq_setdebughook(HSQUIRRELVM v);
void sq_setnativedebughook(HSQUIRRELVM v, SQDEBUGHOOK hook);

/* the base library (print, array, type, ...) is registered by sq_open itself */

#define sq_isnumeric(o) (sq_type(o) & SQOBJECT_NUMERIC)
#define sq_istable(o) (sq_type(o) == OT_TABLE)
#define sq_isarray(o) (sq_type(o) == OT_ARRAY)
#define sq_isfunction(o) (sq_type(o) == OT_FUNCPROTO)
#define sq_isclosure(o) (sq_type(o) == OT_CLOSURE)
#define sq_isgenerator(o) (sq_type(o) == OT_GENERATOR)
#define sq_isnativeclosure(o) (sq_type(o) == OT_NATIVECLOSURE)
#define sq_isstring(o) (sq_type(o) == OT_STRING)
#define sq_isinteger(o) (sq_type(o) == OT_INTEGER)
#define sq_isfloat(o) (sq_type(o) == OT_FLOAT)
#define sq_isuserpointer(o) (sq_type(o) == OT_USERPOINTER)
#define sq_isuserdata(o) (sq_type(o) == OT_USERDATA)
#define sq_isthread(o) (sq_type(o) == OT_THREAD)
#define sq_isnull(o) (sq_type(o) == OT_NULL)
#define sq_isclass(o) (sq_type(o) == OT_CLASS)
#define sq_isinstance(o) (sq_type(o) == OT_INSTANCE)
#define sq_isbool(o) (sq_type(o) == OT_BOOL)
#define sq_isweakref(o) (sq_type(o) == OT_WEAKREF)
/* The macros above may name this one before it is defined, since they expand only where they are
   used. */
#define sq_type(o) sq_type_of_(o)

#ifdef __cplusplus
}
#endif

#endif
