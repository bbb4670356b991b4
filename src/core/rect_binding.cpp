// The Rect script class: an integer rectangle held by value inside the instance.
#include "core/core_binding.h"
#include "core/rect.h"
#include "script/binding.h"
#include "script/record_adapters.h"

#include <cstdint>
#include <string>

namespace tovrak {

// Maps the C++ type to its script class, so a template that knows only Rect can reach kRectClass.
template <> const ScriptClass &ScriptClassOf<Rect>() {
    return kRectClass;
}

namespace {

// Corner arithmetic wraps like the 32-bit integers scripts see instead of overflowing.
int Wrap(int64_t value) {
    // The unsigned steps keep the low 32 bits: 2147483648, one past the largest int, comes out as
    // -2147483648.
    return static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}
int Width(const Rect &r) {
    // Both corners belong to the rectangle, hence the + 1: x1 = 10 and x2 = 19 give 10. Widening
    // first keeps the subtraction from overflowing when the corners lie far apart.
    return Wrap(int64_t(r.x2) - r.x1 + 1);
}
int Height(const Rect &r) {
    return Wrap(int64_t(r.y2) - r.y1 + 1);
}

// Stores corners, not position and size, in the order ReadRect expects. The first failed write
// stops the chain.
bool WriteRect(IStream *stream, const Rect &r) {
    return WriteInt32(stream, r.x1) && WriteInt32(stream, r.y1) && WriteInt32(stream, r.x2) &&
           WriteInt32(stream, r.y2);
}

// A failure part way leaves the corners read so far already replaced in r.
bool ReadRect(IStream *stream, Rect &r) {
    return ReadInt32(stream, r.x1) && ReadInt32(stream, r.y1) && ReadInt32(stream, r.x2) &&
           ReadInt32(stream, r.y2);
}

SQInteger Constructor(HSQUIRRELVM v) {
    ScriptCall call(v);
    Rect *self = call.self<Rect>(kRectClass);
    call.arity(4);
    const SQInteger x = call.integer(1, "x");
    const SQInteger y = call.integer(2, "y");
    const SQInteger width = call.integer(3, "width");
    const SQInteger height = call.integer(4, "height");
    // Nothing is stored in the instance before this check, so a call with a bad argument leaves
    // the rectangle as it was.
    if (call.failed()) return call.result();
    *self = Rect{x, y, Wrap(int64_t(x) + width - 1), Wrap(int64_t(y) + height - 1)};
    return ReturnNothing();
}

// Moving a corner keeps the size; a new size moves the far corner.
constexpr ScriptProperty<Rect, int> kRectProperties[] = {
    {"x", [](const Rect &r) { return r.x1; },
     [](Rect &r, int x) {
         // The far corner must move first, because the shift is measured from the old x1. With x1
         // = 10, x2 = 19 and x = 30, x2 becomes 39 and the width stays 10; after assigning x1 the
         // shift would be 0.
         r.x2 = Wrap(int64_t(r.x2) + x - r.x1);
         r.x1 = x;
     }},
    {"y", [](const Rect &r) { return r.y1; },
     [](Rect &r, int y) {
         // Same order as for x: y2 needs the old y1.
         r.y2 = Wrap(int64_t(r.y2) + y - r.y1);
         r.y1 = y;
     }},
    {"width", Width, [](Rect &r, int width) { r.x2 = Wrap(int64_t(r.x1) + width - 1); }},
    {"height", Height, [](Rect &r, int height) { r.y2 = Wrap(int64_t(r.y1) + height - 1); }},
};

SQInteger ToString(HSQUIRRELVM v) {
    ScriptCall call(v);
    Rect *self = call.self<Rect>(kRectClass);
    if (call.failed()) return call.result();
    // Shows the size scripts work with instead of the stored far corner: corners 0, 0 and 9, 4
    // read as width = 10, height = 5.
    const std::string rest = " (x = " + std::to_string(self->x1) +
                             ", y = " + std::to_string(self->y1) +
                             ", width = " + std::to_string(Width(*self)) +
                             ", height = " + std::to_string(Height(*self)) + ")>";
    return ReturnInstanceText(v, kRectClass, self, rest.c_str());
}

// The strings name the native function's parameters after the rectangle itself, in their order.
const ScriptFunction kRectMethods[] = {
    {"constructor", Constructor},
    {"isValid", Getter<isValid>},
    {"intersects", Native<intersects, "other">},
    {"getIntersection", Native<getIntersection, "other">},
    {"containsPoint", Native<containsPoint, "x", "y">},
    {"containsRect", Native<containsRect, "rect">},
    {"_get", PropertyGet<kRectProperties>},
    {"_set", PropertySet<kRectProperties>},
    {"_typeof", TypeName<kRectClass>},
    {"_cloned", CopyOnClone<Rect>},
    {"_tostring", ToString},
    kEndOfFunctions,
};

const ScriptFunction kRectStatics[] = {
    {"_dump", DumpRecord<WriteRect>},
    {"_load", LoadValueRecord<ReadRect>},
    kEndOfFunctions,
};

} // namespace

bool RegisterRectClass(HSQUIRRELVM v) {
    // A new field in Rect stops the build here; WriteRect and ReadRect would have to carry it as
    // well.
    static_assert(sizeof(Rect) == 16, "the class stores four 32-bit integers");
    return RegisterScriptClass(v, kRectClass, {kRectMethods, kRectStatics, nullptr});
}

bool PushRect(HSQUIRRELVM v, const Rect &rect) {
    return PushValueObject(v, kRectClass, &rect);
}

Rect *GetRect(HSQUIRRELVM v, SQInteger idx) {
    return GetValueObject<Rect>(v, idx, kRectClass);
}

} // namespace tovrak
