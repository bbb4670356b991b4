// The Vec2 script class: a single-precision vector held by value inside the instance.
#include "core/core_binding.h"
#include "core/vec2.h"
#include "script/binding.h"
#include "script/payload.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace tovrak {

namespace {

SQInteger ReturnVec2(ScriptCall &call, const Vec2 &value) {
    if (!PushVec2(call.vm(), value)) return call.fail("Could not create Vec2");
    return 1;
}

// The default text form of a float on an output stream: six significant digits, shortest form.
std::string FloatText(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

SQInteger Vec2_constructor(HSQUIRRELVM v) {
    ScriptCall call(v);
    Vec2 *self = call.self<Vec2>(kVec2Class);
    const SQFloat x = call.real(1, "x", 0.0f);
    const SQFloat y = call.real(2, "y", 0.0f);
    if (call.failed()) return call.result();
    *self = Vec2{x, y};
    return ReturnNothing();
}

SQInteger Vec2_getLength(HSQUIRRELVM v) {
    ScriptCall call(v);
    Vec2 *self = call.self<Vec2>(kVec2Class);
    if (call.failed()) return call.result();
    return ReturnFloat(v, getLength(*self));
}

SQInteger Vec2_getDotProduct(HSQUIRRELVM v) {
    ScriptCall call(v);
    Vec2 *self = call.self<Vec2>(kVec2Class);
    call.arity(1);
    Vec2 *other = call.value<Vec2>(1, "other", kVec2Class);
    if (call.failed()) return call.result();
    return ReturnFloat(v, getDotProduct(*self, *other));
}

SQInteger Vec2_setNull(HSQUIRRELVM v) {
    ScriptCall call(v);
    Vec2 *self = call.self<Vec2>(kVec2Class);
    if (call.failed()) return call.result();
    *self = Vec2{};
    return ReturnNothing();
}

SQInteger Vec2_normalize(HSQUIRRELVM v) {
    ScriptCall call(v);
    Vec2 *self = call.self<Vec2>(kVec2Class);
    if (call.failed()) return call.result();
    normalize(*self);
    return ReturnNothing();
}

SQInteger Vec2_getDistanceFrom(HSQUIRRELVM v) {
    ScriptCall call(v);
    Vec2 *self = call.self<Vec2>(kVec2Class);
    call.arity(1);
    Vec2 *other = call.value<Vec2>(1, "other", kVec2Class);
    if (call.failed()) return call.result();
    return ReturnFloat(v, getDistance(*self, *other));
}

SQInteger Vec2_rotateBy(HSQUIRRELVM v) {
    ScriptCall call(v);
    Vec2 *self = call.self<Vec2>(kVec2Class);
    call.atLeast(1);
    const SQFloat degrees = call.real(1, "degrees");
    Vec2 center;
    if (call.has(2)) {
        if (Vec2 *given = call.value<Vec2>(2, "center", kVec2Class)) center = *given;
    }
    if (call.failed()) return call.result();
    rotateBy(*self, degrees, center);
    return ReturnNothing();
}

SQInteger Vec2_getAngle(HSQUIRRELVM v) {
    ScriptCall call(v);
    Vec2 *self = call.self<Vec2>(kVec2Class);
    if (call.failed()) return call.result();
    return ReturnFloat(v, getAngle(*self));
}

SQInteger Vec2_getAngleWith(HSQUIRRELVM v) {
    ScriptCall call(v);
    Vec2 *self = call.self<Vec2>(kVec2Class);
    call.arity(1);
    Vec2 *other = call.value<Vec2>(1, "other", kVec2Class);
    if (call.failed()) return call.result();
    return ReturnFloat(v, getAngleWith(*self, *other));
}

SQInteger Vec2_isBetween(HSQUIRRELVM v) {
    ScriptCall call(v);
    Vec2 *self = call.self<Vec2>(kVec2Class);
    call.arity(2);
    Vec2 *a = call.value<Vec2>(1, "a", kVec2Class);
    Vec2 *b = call.value<Vec2>(2, "b", kVec2Class);
    if (call.failed()) return call.result();
    return ReturnBool(v, isBetween(*self, *a, *b));
}

SQInteger Vec2_getInterpolated(HSQUIRRELVM v) {
    ScriptCall call(v);
    Vec2 *self = call.self<Vec2>(kVec2Class);
    call.arity(2);
    Vec2 *other = call.value<Vec2>(1, "other", kVec2Class);
    const SQFloat d = call.real(2, "d");
    if (call.failed()) return call.result();
    const float inverse = 1.0f - d;
    const float x1 = self->x * d, x2 = other->x * inverse;
    const float y1 = self->y * d, y2 = other->y * inverse;
    return ReturnVec2(call, Vec2{x1 + x2, y1 + y2});
}

SQInteger Vec2_interpolate(HSQUIRRELVM v) {
    ScriptCall call(v);
    Vec2 *self = call.self<Vec2>(kVec2Class);
    call.arity(3);
    Vec2 *a = call.value<Vec2>(1, "a", kVec2Class);
    Vec2 *b = call.value<Vec2>(2, "b", kVec2Class);
    const SQFloat d = call.real(3, "d");
    if (call.failed()) return call.result();
    const float dx = (a->x - b->x) * d;
    const float dy = (a->y - b->y) * d;
    *self = Vec2{b->x + dx, b->y + dy};
    return ReturnNothing();
}

// add, subtract and the operators share their argument reading.
template <bool kInPlace, int kSign> SQInteger Vec2_combine(HSQUIRRELVM v) {
    ScriptCall call(v);
    Vec2 *self = call.self<Vec2>(kVec2Class);
    call.arity(1);
    Vec2 *rhs = call.value<Vec2>(1, "rhs", kVec2Class);
    if (call.failed()) return call.result();
    const Vec2 result = kSign > 0 ? Vec2{self->x + rhs->x, self->y + rhs->y}
                                  : Vec2{self->x - rhs->x, self->y - rhs->y};
    if (!kInPlace) return ReturnVec2(call, result);
    *self = result;
    return ReturnNothing();
}

template <bool kInPlace> SQInteger Vec2_scale(HSQUIRRELVM v) {
    ScriptCall call(v);
    Vec2 *self = call.self<Vec2>(kVec2Class);
    call.arity(1);
    const SQFloat scalar = call.real(1, "scalar");
    if (call.failed()) return call.result();
    const Vec2 result{self->x * scalar, self->y * scalar};
    if (!kInPlace) return ReturnVec2(call, result);
    *self = result;
    return ReturnNothing();
}

SQInteger Vec2_get(HSQUIRRELVM v) {
    ScriptCall call(v);
    Vec2 *self = call.self<Vec2>(kVec2Class);
    call.arity(1);
    const char *index = call.string(1, "index");
    if (call.failed()) return call.result();
    if (!std::strcmp(index, "x")) return ReturnFloat(v, self->x);
    if (!std::strcmp(index, "y")) return ReturnFloat(v, self->y);
    return ThrowMissingMember(v);
}

SQInteger Vec2_set(HSQUIRRELVM v) {
    ScriptCall call(v);
    Vec2 *self = call.self<Vec2>(kVec2Class);
    call.arity(2);
    const char *index = call.string(1, "index");
    if (call.failed()) return call.result();
    float *member = nullptr;
    if (!std::strcmp(index, "x"))
        member = &self->x;
    else if (!std::strcmp(index, "y"))
        member = &self->y;
    else
        return ThrowMissingMember(v); // the value is not looked at
    const SQFloat value = call.real(2, "value");
    if (call.failed()) return call.result();
    *member = value;
    return ReturnNothing();
}

SQInteger Vec2_typeof(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.self<Vec2>(kVec2Class);
    if (call.failed()) return call.result();
    return ReturnString(v, "Vec2");
}

SQInteger Vec2_cloned(HSQUIRRELVM v) {
    ScriptCall call(v);
    Vec2 *self = call.self<Vec2>(kVec2Class);
    call.arity(1);
    Vec2 *original = call.value<Vec2>(1, "original", kVec2Class);
    if (call.failed()) return call.result();
    *self = *original;
    return ReturnNothing();
}

SQInteger Vec2_tostring(HSQUIRRELVM v) {
    ScriptCall call(v);
    Vec2 *self = call.self<Vec2>(kVec2Class);
    if (call.failed()) return call.result();
    const std::string rest = " (x = " + FloatText(self->x) + ", y = " + FloatText(self->y) + ")>";
    return ReturnInstanceText(v, kVec2Class, self, rest.c_str());
}

SQInteger Vec2_dump(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.arity(2);
    Vec2 *vec = call.value<Vec2>(1, "instance", kVec2Class);
    IStream *stream = call.outputStream(2);
    if (call.failed()) return call.result();
    if (!WriteClassName(stream, kVec2Class.name) || !WriteFloat32(stream, vec->x) ||
        !WriteFloat32(stream, vec->y))
        return call.fail("Write error");
    return ReturnNothing();
}

SQInteger Vec2_load(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.arity(1);
    IStream *stream = call.inputStream(1);
    if (call.failed()) return call.result();
    Vec2 value;
    if (!ReadFloat32(stream, value.x) || !ReadFloat32(stream, value.y))
        return call.fail("Read error");
    return ReturnVec2(call, value);
}

const ScriptFunction kVec2Methods[] = {
    {"constructor", "Vec2.constructor", Vec2_constructor},
    {"getLength", "Vec2.getLength", Vec2_getLength},
    {"getDotProduct", "Vec2.getDotProduct", Vec2_getDotProduct},
    {"setNull", "Vec2.setNull", Vec2_setNull},
    {"normalize", "Vec2.normalize", Vec2_normalize},
    {"getDistanceFrom", "Vec2.getDistanceFrom", Vec2_getDistanceFrom},
    {"rotateBy", "Vec2.rotateBy", Vec2_rotateBy},
    {"getAngle", "Vec2.getAngle", Vec2_getAngle},
    {"getAngleWith", "Vec2.getAngleWith", Vec2_getAngleWith},
    {"isBetween", "Vec2.isBetween", Vec2_isBetween},
    {"getInterpolated", "Vec2.getInterpolated", Vec2_getInterpolated},
    {"interpolate", "Vec2.interpolate", Vec2_interpolate},
    {"add", "Vec2.add", Vec2_combine<true, 1>},
    {"subtract", "Vec2.subtract", Vec2_combine<true, -1>},
    {"multiply", "Vec2.multiply", Vec2_scale<true>},
    {"_add", "Vec2._add", Vec2_combine<false, 1>},
    {"_sub", "Vec2._sub", Vec2_combine<false, -1>},
    {"_mul", "Vec2._mul", Vec2_scale<false>},
    {"_get", "Vec2._get", Vec2_get},
    {"_set", "Vec2._set", Vec2_set},
    {"_typeof", "Vec2._typeof", Vec2_typeof},
    {"_cloned", "Vec2._cloned", Vec2_cloned},
    {"_tostring", "Vec2._tostring", Vec2_tostring},
    {nullptr, nullptr, nullptr},
};

const ScriptFunction kVec2Statics[] = {
    {"_dump", "Vec2._dump", Vec2_dump},
    {"_load", "Vec2._load", Vec2_load},
    {nullptr, nullptr, nullptr},
};

} // namespace

bool RegisterVec2Class(HSQUIRRELVM v) {
    static_assert(sizeof(Vec2) == 8, "the class stores two 32-bit floats");
    return RegisterScriptClass(v, kVec2Class, {kVec2Methods, kVec2Statics, nullptr});
}

bool PushVec2(HSQUIRRELVM v, const Vec2 &value) {
    return PushValueObject(v, kVec2Class, &value);
}

Vec2 *GetVec2(HSQUIRRELVM v, SQInteger idx) {
    return GetValueObject<Vec2>(v, idx, kVec2Class);
}

} // namespace tovrak
