// The script functions JSONStringify and JSONParse.
#include "script/binding.h"
#include "script/json.h"

namespace tovrak {

namespace {

SQInteger JSONStringify(HSQUIRRELVM v) {
    ScriptCall call(v);
    if (!call.has(1)) return ReturnString(v, "null");
    // Script arguments start at stack index 2, since Squirrel keeps `this` at 1. Success leaves
    // the text on top, which returning 1 hands to the script.
    if (!StringifyValue(v, 2)) return call.fail("Could not stringify object");
    return 1;
}

SQInteger JSONParse(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.arity(1);
    SQInteger length = 0;
    const char *text = call.string(1, "jsonstr", &length);
    if (call.failed()) return call.result();
    // ParseJSON refuses zero length too; testing it first gives empty input its own message.
    if (length == 0) return call.fail("Empty JSON string");
    if (!ParseJSON(v, text, length)) return call.fail("Could not parse JSON string");
    return 1;
}

// The all-null row ends the list, so new functions go above it.
const ScriptFunction kJsonFunctions[] = {
    {"JSONStringify", "JSONStringify", JSONStringify},
    {"JSONParse", "JSONParse", JSONParse},
    {nullptr, nullptr, nullptr},
};

} // namespace

bool RegisterJsonFunctions(HSQUIRRELVM v, Log &) {
    return RegisterGlobalFunctions(v, kJsonFunctions);
}

} // namespace tovrak
