// The Vec2 script class: a single-precision vector held by value inside the instance.
#include "core/core_binding.h"
#include "core/vec2.h"
#include "script/binding.h"
#include "script/record_adapters.h"

#include <cstdio>
#include <string>

namespace tovrak {

// Lets templates that are given only Vec2, such as CopyOnClone, find the script class.
template <> const ScriptClass &ScriptClassOf<Vec2>() {
    return kVec2Class;
}

namespace {

SQInteger ReturnVec2(ScriptCall &call, const Vec2 &value) {
    return ReturnNewValue(call, kVec2Class, &value);
}

// Writes x before y, the order ReadVec2 relies on, and skips y when x could not be written.
bool WriteVec2(IStream *stream, const Vec2 &value) {
    return WriteFloat32(stream, value.x) && WriteFloat32(stream, value.y);
}

// When reading y fails, x has already been replaced, so value must not be used after a false
// result.
bool ReadVec2(IStream *stream, Vec2 &value) {
    return ReadFloat32(stream, value.x) && ReadFloat32(stream, value.y);
}

// The default text form of a float on an output stream: six significant digits, shortest form.
std::string FloatText(float value) {
    char text[32];
    // Six digits make the text lossy: 1234567 becomes 1.23457e+06. Even with sign and exponent the
    // result is far shorter than the 32 bytes of the buffer.
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

SQInteger Constructor(HSQUIRRELVM v) {
    ScriptCall call(v);
    Vec2 *self = call.self<Vec2>(kVec2Class);
    // Both coordinates have a default, so a call without arguments builds the zero vector and a
    // single argument leaves y at 0.
    const SQFloat x = call.real(1, "x", 0.0f);
    const SQFloat y = call.real(2, "y", 0.0f);
    if (call.failed()) return call.result();
    *self = Vec2{x, y};
    return ReturnNothing();
}

// Sets both coordinates to 0 through the member initializers of Vec2; the instance itself stays a
// usable vector.
SQInteger SetNull(HSQUIRRELVM v) {
    ScriptCall call(v);
    Vec2 *self = call.self<Vec2>(kVec2Class);
    if (call.failed()) return call.result();
    *self = Vec2{};
    return ReturnNothing();
}

SQInteger RotateBy(HSQUIRRELVM v) {
    ScriptCall call(v);
    Vec2 *self = call.self<Vec2>(kVec2Class);
    // A minimum instead of an exact count, because the center may be left out.
    call.atLeast(1);
    const SQFloat degrees = call.real(1, "degrees");
    // Starts as the origin, which is the pivot when no center is given: (1, 0) turned by 90
    // degrees then ends at about (0, 1).
    Vec2 center;
    if (call.has(2)) {
        // The pointer is tested before it is read, since the check for a failed call comes only
        // afterwards.
        if (Vec2 *given = call.value<Vec2>(2, "center", kVec2Class)) center = *given;
    }
    if (call.failed()) return call.result();
    rotateBy(*self, degrees, center);
    return ReturnNothing();
}

// add, subtract and the operators share their argument reading.
template <bool kInPlace, int kSign> SQInteger Combine(HSQUIRRELVM v) {
    // One body serves four table entries: kInPlace chooses between changing self and returning a
    // new vector, and kSign 1 adds while -1 subtracts.
    ScriptCall call(v);
    Vec2 *self = call.self<Vec2>(kVec2Class);
    call.arity(1);
    Vec2 *rhs = call.value<Vec2>(1, "rhs", kVec2Class);
    // Must come before rhs is dereferenced: a bad argument gives no vector to read.
    if (call.failed()) return call.result();
    // Computed in full before self is written, so a vector can be added to itself: (2, 3) becomes
    // (4, 6).
    const Vec2 result = kSign > 0 ? Vec2{self->x + rhs->x, self->y + rhs->y}
                                  : Vec2{self->x - rhs->x, self->y - rhs->y};
    if (!kInPlace) return ReturnVec2(call, result);
    *self = result;
    return ReturnNothing();
}

// The in-place form is the script's multiply, the other one is the _mul operator; (2, 3) scaled by
// 2 gives (4, 6) in both.
template <bool kInPlace> SQInteger Scale(HSQUIRRELVM v) {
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

// Unlike the corners of Rect, the coordinates are independent: setting one leaves the other alone,
// and values are stored without a range check.
constexpr ScriptProperty<Vec2, float> kVec2Properties[] = {
    {"x", [](const Vec2 &p) { return p.x; }, [](Vec2 &p, float x) { p.x = x; }},
    {"y", [](const Vec2 &p) { return p.y; }, [](Vec2 &p, float y) { p.y = y; }},
};

SQInteger ToString(HSQUIRRELVM v) {
    ScriptCall call(v);
    Vec2 *self = call.self<Vec2>(kVec2Class);
    if (call.failed()) return call.result();
    const std::string rest = " (x = " + FloatText(self->x) + ", y = " + FloatText(self->y) + ")>";
    return ReturnInstanceText(v, kVec2Class, self, rest.c_str());
}

// Script and native names differ for getDistanceFrom, which calls getDistance. normalize and
// interpolate overwrite the vector they are called on, while getInterpolated returns a new one.
const ScriptFunction kVec2Methods[] = {
    {"constructor", Constructor},
    {"getLength", Getter<getLength>},
    {"getDotProduct", Native<getDotProduct, "other">},
    {"setNull", SetNull},
    {"normalize", Method<normalize>},
    {"getDistanceFrom", Native<getDistance, "other">},
    {"rotateBy", RotateBy},
    {"getAngle", Getter<getAngle>},
    {"getAngleWith", Native<getAngleWith, "other">},
    {"isBetween", Native<isBetween, "a", "b">},
    {"getInterpolated", Native<getInterpolated, "other", "d">},
    {"interpolate", Native<interpolate, "a", "b", "d">},
    {"add", Combine<true, 1>},
    {"subtract", Combine<true, -1>},
    {"multiply", Scale<true>},
    {"_add", Combine<false, 1>},
    {"_sub", Combine<false, -1>},
    {"_mul", Scale<false>},
    {"_get", PropertyGet<kVec2Properties>},
    {"_set", PropertySet<kVec2Properties>},
    {"_typeof", TypeName<kVec2Class>},
    {"_cloned", CopyOnClone<Vec2>},
    {"_tostring", ToString},
    kEndOfFunctions,
};

// WriteVec2 and ReadVec2 must change together, or dumped vectors no longer load.
const ScriptFunction kVec2Statics[] = {
    {"_dump", DumpRecord<WriteVec2>},
    {"_load", LoadValueRecord<ReadVec2>},
    kEndOfFunctions,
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
