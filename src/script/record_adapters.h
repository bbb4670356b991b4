// The _dump and _load natives of classes whose record is a fixed payload after the class-name
// header that the object reader looks the class up by.
#pragma once

#include "script/binding.h"
#include "script/payload.h"

#include <type_traits>

namespace tovrak {

namespace binding_detail {

template <typename F> struct Payload;
template <typename A> struct Payload<bool (*)(IStream *, A)> {
    using Object = std::remove_cvref_t<A>;
};

} // namespace binding_detail

// _dump(instance, stream): the class name, then what Write(stream, object) puts.
template <auto Write> SQInteger DumpRecord(HSQUIRRELVM v) {
    using T = typename binding_detail::Payload<decltype(Write)>::Object;
    const ScriptClass &cls = ScriptClassOf<T>();
    ScriptCall call(v);
    call.arity(2);
    const T *object;
    if constexpr (std::is_base_of_v<IRefCounted, T>)
        object = call.ref<T>(1, "instance", cls);
    else
        object = call.value<T>(1, "instance", cls);
    IStream *stream = call.outputStream(2);
    if (call.failed()) return call.result();
    if (!WriteClassName(stream, cls.name) || !Write(stream, *object))
        return call.fail("Write error");
    return ReturnNothing();
}

// _load(stream) of a value class: a new instance of what Read(stream, value) takes back.
template <auto Read> SQInteger LoadValueRecord(HSQUIRRELVM v) {
    using T = typename binding_detail::Payload<decltype(Read)>::Object;
    ScriptCall call(v);
    call.arity(1);
    IStream *stream = call.inputStream(1);
    if (call.failed()) return call.result();
    T value;
    if (!Read(stream, value)) return call.fail("Read error");
    return ReturnNewValue(call, ScriptClassOf<T>(), &value);
}

} // namespace tovrak
