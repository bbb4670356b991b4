// Shared helpers of every native script binding: errors with the script position, argument
// reading with the standard messages, class registration, and pushing/unwrapping engine objects.
//
// A binding lives beside its natives (<subsystem>/<name>_binding.cpp) as function rows and a
// registrar, whose row in engine/script_registry.cpp installs it. A new class adds one row to
// TOVRAK_SCRIPT_CLASSES below; a new function or method is one row, plus its native unless an
// adapter (Method, Getter, Native, Checked, PropertyGet, ...) is the native.
#pragma once

#include "core/refcounted.h"

#include <squirrel.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string_view>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace tovrak {

class IStream;

// ---- tables -------------------------------------------------------------------------------

// One row of a function table; the table ends with a row whose name is null. The debug name is
// what stack information and error texts show: by default the name, after "Class." for the
// members of a class ("Stream.read"); a row gives its own only where it differs.
struct ScriptFunction {
    constexpr ScriptFunction(const char *name, SQFUNCTION function)
        : name(name), debugName(nullptr), function(function) {}
    constexpr ScriptFunction(const char *name, const char *debugName, SQFUNCTION function)
        : name(name), debugName(debugName), function(function) {}

    const char *name;
    const char *debugName;
    SQFUNCTION function;
};
constexpr ScriptFunction kEndOfFunctions = {nullptr, nullptr, nullptr};

enum ScriptConstantType { CONSTANT_STRING = 0, CONSTANT_INTEGER = 1, CONSTANT_FLOAT = 2 };

// One row of a constant table; the table ends with a row whose name is null.
struct ScriptConstant {
    const char *name;
    int type;
    const char *stringValue;
    SQInteger integerValue;
    SQFloat floatValue;
};

constexpr ScriptConstant IntConstant(const char *name, SQInteger value) {
    return {name, CONSTANT_INTEGER, nullptr, value, 0.0f};
}
constexpr ScriptConstant FloatConstant(const char *name, SQFloat value) {
    return {name, CONSTANT_FLOAT, nullptr, 0, value};
}
constexpr ScriptConstant StringConstant(const char *name, const char *value) {
    return {name, CONSTANT_STRING, value, 0, 0.0f};
}
constexpr ScriptConstant kEndOfConstants = {nullptr, 0, nullptr, 0, 0.0f};

// Install the rows into the table or class on the top of the stack; the stack is left as it
// was. False at the first slot that cannot be created (earlier rows stay installed). The
// owner's name, when given, leads the derived debug names.
bool RegisterFunctions(HSQUIRRELVM v, const ScriptFunction *table, bool isStatic,
                       const char *owner = nullptr);
bool RegisterConstants(HSQUIRRELVM v, const ScriptConstant *table, bool isStatic);

// Push the root table, install the rows there (not static) and pop it again.
bool RegisterGlobalFunctions(HSQUIRRELVM v, const ScriptFunction *table);
bool RegisterGlobalConstants(HSQUIRRELVM v, const ScriptConstant *table);

// ---- errors -------------------------------------------------------------------------------

// Raises "<source>(<line>), in function <name>(): <message>" and returns the VM's negative
// result, which the native function returns as it is.
SQInteger ThrowScriptError(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Tells the VM that a member does not exist (it goes on with its own lookup and messages).
SQInteger ThrowMissingMember(HSQUIRRELVM v);

// ---- classes ------------------------------------------------------------------------------

// Every script class of the engine: its name, its tag's name and number, and the bytes a value
// class keeps in the instance (0 for a reference class, which holds one reference to an engine
// object). Tags are written into serialized objects: a number never changes.
#define TOVRAK_SCRIPT_CLASSES(X)                                                                   \
    X(Stream, STREAM, 100, 0)                                                                      \
    X(File, FILE, 101, 0)                                                                          \
    X(Rect, RECT, 300, 16)                                                                         \
    X(Vec2, VEC2, 301, 8)                                                                          \
    X(Blob, BLOB, 302, 0)                                                                          \
    X(Canvas, CANVAS, 400, 0)                                                                      \
    X(Texture, TEXTURE, 401, 0)                                                                    \
    X(Font, FONT, 402, 0)                                                                          \
    X(Sound, SOUND, 500, 0)                                                                        \
    X(SoundEffect, SOUND_EFFECT, 501, 0)                                                           \
    X(ZStream, ZSTREAM, 800, 0)

enum ScriptClassTag : std::uintptr_t {
#define TOVRAK_CLASS_TAG(name, tag, number, valueSize) TAG_##tag = number,
    TOVRAK_SCRIPT_CLASSES(TOVRAK_CLASS_TAG)
#undef TOVRAK_CLASS_TAG
};

// What the helpers need to know of a script class.
struct ScriptClass {
    const char *name;
    ScriptClassTag tag;
    int valueSize;
};

inline SQUserPointer TagPointer(ScriptClassTag tag) {
    return reinterpret_cast<SQUserPointer>(static_cast<std::uintptr_t>(tag));
}

// kStreamClass, kFileClass, ...
#define TOVRAK_CLASS_DESCRIPTOR(name, tag, number, valueSize)                                      \
    inline constexpr ScriptClass k##name##Class{#name, TAG_##tag, valueSize};
TOVRAK_SCRIPT_CLASSES(TOVRAK_CLASS_DESCRIPTOR)
#undef TOVRAK_CLASS_DESCRIPTOR

// The tables a class registers; any of them may be null.
struct ScriptClassTables {
    const ScriptFunction *methods = nullptr;
    const ScriptFunction *staticMethods = nullptr;
    const ScriptConstant *constants = nullptr;
};

// Creates the class (deriving from base when given, which must already be registered with its
// tag), installs the tables and stores it under its name in the registry and root tables.
// The stack is left as it was; false when any step fails.
bool RegisterScriptClass(HSQUIRRELVM v, const ScriptClass &cls, const ScriptClassTables &tables,
                         const ScriptClass *base = nullptr);

// The one release hook of reference classes: drops the instance's reference.
SQInteger ReleaseScriptObject(SQUserPointer object, SQInteger size);

// The instance's user pointer when the slot is an instance of cls or of a derived class, else
// null (a bare instance of a reference class also gives null).
SQUserPointer GetInstancePointer(HSQUIRRELVM v, SQInteger idx, const ScriptClass &cls);

// Pushes a new instance of cls owning one new reference to object (the caller keeps its own).
bool PushRefObject(HSQUIRRELVM v, const ScriptClass &cls, IRefCounted *object);
// Pushes a new instance of a value class holding a copy of valueSize bytes.
bool PushValueObject(HSQUIRRELVM v, const ScriptClass &cls, const void *value);

// Stores object (whose reference now belongs to the instance) in the instance at idx and
// installs the release hook: what constructors and _cloned do.
void AdoptRefObject(HSQUIRRELVM v, SQInteger idx, IRefCounted *object);
// AdoptRefObject after dropping the object the instance of cls holds already, as a
// constructor called again on a filled instance does.
void ReplaceRefObject(HSQUIRRELVM v, SQInteger idx, const ScriptClass &cls, IRefCounted *object);

// Reference instances keep an IRefCounted pointer, so any engine class converts back safely.
template <typename T> T *GetRefObject(HSQUIRRELVM v, SQInteger idx, const ScriptClass &cls) {
    return static_cast<T *>(static_cast<IRefCounted *>(GetInstancePointer(v, idx, cls)));
}
template <typename T> T *GetValueObject(HSQUIRRELVM v, SQInteger idx, const ScriptClass &cls) {
    return static_cast<T *>(GetInstancePointer(v, idx, cls));
}

// Pushes object for the script and drops the creator's reference; false (object released)
// when the class is missing.
bool PushNewRefObject(HSQUIRRELVM v, const ScriptClass &cls, IRefCounted *object);

class ScriptCall;
// Returns a new object (null when it could not be made) to the script as PushNewRefObject
// does; the failure message when it is null or cannot be pushed.
SQInteger ReturnNewObject(ScriptCall &call, const ScriptClass &cls, IRefCounted *object,
                          const char *failure);
// Returns a new instance of the value class cls holding a copy of value; "Could not create
// <Class>" when it cannot be made.
SQInteger ReturnNewValue(ScriptCall &call, const ScriptClass &cls, const void *value);

// ---- argument reading ---------------------------------------------------------------------

// Reads a native call in the fixed order (environment, count, arguments) and raises the first
// failure's standard message; later reads after a failure do nothing. A binding reads:
//
//   ScriptCall call(v);
//   IStream *self = call.self<IStream>(kStreamClass);
//   call.arity(1);
//   SQInteger size = call.integer(1, "size");
//   if (call.failed()) return call.result();
class ScriptCall {
  public:
    explicit ScriptCall(HSQUIRRELVM v) : v_(v) {}

    HSQUIRRELVM vm() const { return v_; }
    // The count of script arguments (without the environment object).
    int count() const { return static_cast<int>(sq_gettop(v_)) - 1; }
    bool has(int arg) const { return arg <= count(); }
    // Whether the argument is there and of that type, for natives that take more than one kind.
    bool isType(int arg, SQObjectType type) const;
    bool failed() const { return failed_; }
    // The raised error's result (negative) after a failure.
    SQInteger result() const { return result_; }

    // The environment object by its class tag; a reference instance with no object fails too.
    template <typename T> T *self(const ScriptClass &cls) {
        return static_cast<T *>(selfPointer(cls, true));
    }
    // For constructor and _cloned: only the tag is checked, the instance may still be bare.
    bool selfInstance(const ScriptClass &cls) { return selfPointer(cls, false) || !failed_; }

    // "Invalid number of arguments (%d), expected %d".
    bool arity(int expected);
    // "Invalid number of arguments (%d), expected at least %d"; surplus is ignored.
    bool atLeast(int expected);

    SQInteger integer(int arg, const char *name);
    SQFloat real(int arg, const char *name);
    bool boolean(int arg, const char *name);
    const char *string(int arg, const char *name, SQInteger *length = nullptr);
    // The whole string, NUL bytes included; empty after a failure.
    std::string_view text(int arg, const char *name);
    template <typename T> T *ref(int arg, const char *name, const ScriptClass &cls) {
        return static_cast<T *>(static_cast<IRefCounted *>(instance(arg, name, cls)));
    }
    template <typename T> T *value(int arg, const char *name, const ScriptClass &cls) {
        return static_cast<T *>(instance(arg, name, cls));
    }
    // The "stream" argument of _load and _dump: a Stream open for reading ("Invalid input
    // stream" otherwise, or the message given), or for writing ("Invalid output stream").
    IStream *inputStream(int arg, const char *invalid = "Invalid input stream");
    IStream *outputStream(int arg, const char *invalid = "Invalid output stream");

    // Optional trailing arguments: the fallback when the argument is absent.
    SQInteger integer(int arg, const char *name, SQInteger fallback) {
        return has(arg) ? integer(arg, name) : fallback;
    }
    SQFloat real(int arg, const char *name, SQFloat fallback) {
        return has(arg) ? real(arg, name) : fallback;
    }
    bool boolean(int arg, const char *name, bool fallback) {
        return has(arg) ? boolean(arg, name) : fallback;
    }

    // A function's own message (value checks); returns the negative result.
    SQInteger fail(const char *format, ...) __attribute__((format(printf, 2, 3)));

  private:
    void *selfPointer(const ScriptClass &cls, bool needObject);
    // "Invalid argument %d '%s', expected a <kind>" unless ok.
    bool check(int arg, const char *name, const char *kind, bool ok);
    void *instance(int arg, const char *name, const ScriptClass &cls);
    bool raise(SQInteger result);

    HSQUIRRELVM v_;
    bool failed_ = false;
    SQInteger result_ = 0;
};

// Results of a native function.
inline SQInteger ReturnNothing() {
    return 0;
}
SQInteger ReturnInteger(HSQUIRRELVM v, SQInteger value);
SQInteger ReturnFloat(HSQUIRRELVM v, SQFloat value);
SQInteger ReturnBool(HSQUIRRELVM v, bool value);
SQInteger ReturnString(HSQUIRRELVM v, const char *value, SQInteger length = -1);
SQInteger ReturnNull(HSQUIRRELVM v);
// A new array of the texts, in order.
SQInteger ReturnStringArray(HSQUIRRELVM v, const std::vector<std::string> &texts);

// "<Class instance at 0000ABCD" plus rest: the common start of _tostring texts.
SQInteger ReturnInstanceText(HSQUIRRELVM v, const ScriptClass &cls, const void *address,
                             const char *rest);

// A native result of any of the script's scalar kinds; a null text returns null.
template <typename R> SQInteger ReturnValue(HSQUIRRELVM v, R value) {
    if constexpr (std::is_same_v<R, bool>) {
        return ReturnBool(v, value);
    } else if constexpr (std::is_integral_v<R> || std::is_enum_v<R>) {
        return ReturnInteger(v, static_cast<SQInteger>(value));
    } else if constexpr (std::is_floating_point_v<R>) {
        return ReturnFloat(v, static_cast<SQFloat>(value));
    } else {
        static_assert(std::is_same_v<R, const char *>, "no script kind for this result");
        return value ? ReturnString(v, value) : ReturnNull(v);
    }
}

// Creates the slot name in the table on the top of the stack.
void SetIntegerSlot(HSQUIRRELVM v, const char *name, SQInteger value);
void SetBoolSlot(HSQUIRRELVM v, const char *name, bool value);
void SetStringSlot(HSQUIRRELVM v, const char *name, const char *value);

// ---- adapters -----------------------------------------------------------------------------

// The script class whose instances hold an engine object of type T. Each binding defines it
// for the types that its adapters below take as environment object, e.g.
//   template <> const ScriptClass &ScriptClassOf<ISound>() { return kSoundClass; }
template <typename T> const ScriptClass &ScriptClassOf();

namespace binding_detail {

// What an adapted function is called on (void for nothing) and what it returns.
template <typename F> struct Callee;
template <typename R> struct Callee<R (*)()> {
    using Object = void;
    using type = R;
};
template <typename R, typename A> struct Callee<R (*)(A)> {
    using Object = std::remove_cvref_t<A>;
    using type = R;
};
template <typename R, typename T> struct Callee<R (T::*)()> {
    using Object = T;
    using type = R;
};
template <typename R, typename T> struct Callee<R (T::*)() const> : Callee<R (T::*)()> {};

template <typename F> SQInteger Finish(ScriptCall &call, F &&f) {
    using R = decltype(f());
    if constexpr (std::is_void_v<R>) {
        f();
        return ReturnNothing();
    } else if constexpr (std::is_class_v<R>) {
        const R value = f();
        return ReturnNewValue(call, ScriptClassOf<R>(), &value);
    } else {
        return ReturnValue(call.vm(), f());
    }
}

} // namespace binding_detail

// A native of no script arguments (surplus ones are ignored) that calls Fn and returns its
// result, or nothing for void. Fn is a free function of nothing, or a member function of the
// environment object or a free function taking it, whose class is checked first
// (ScriptClassOf).
template <auto Fn> SQInteger Method(HSQUIRRELVM v) {
    using T = typename binding_detail::Callee<decltype(Fn)>::Object;
    ScriptCall call(v);
    if constexpr (std::is_void_v<T>) {
        return binding_detail::Finish(call, Fn);
    } else {
        T *self = call.self<T>(ScriptClassOf<T>());
        if (call.failed()) return call.result();
        return binding_detail::Finish(call, [self] { return std::invoke(Fn, *self); });
    }
}

// A Method that returns a value.
template <auto Fn> SQInteger Getter(HSQUIRRELVM v) {
    static_assert(!std::is_void_v<typename binding_detail::Callee<decltype(Fn)>::type>,
                  "a getter returns a value");
    return Method<Fn>(v);
}

// The name an argument has in the standard messages, as a template argument.
template <std::size_t N> struct ArgumentName {
    constexpr ArgumentName(const char (&name)[N]) { std::copy_n(name, N, text); }
    char text[N];
};

namespace binding_detail {

// The parameters of a free function; for a member function, its object comes first.
template <typename F> struct Signature;
template <typename R, typename... A> struct Signature<R (*)(A...)> {
    using Parameters = std::tuple<A...>;
};
template <typename R, typename T, typename... A> struct Signature<R (T::*)(A...)> {
    using Parameters = std::tuple<T &, A...>;
};
template <typename R, typename T, typename... A>
struct Signature<R (T::*)(A...) const> : Signature<R (T::*)(A...)> {};

template <typename T> T ReadArgument(ScriptCall &call, int arg, const char *name) {
    if constexpr (std::is_same_v<T, bool>)
        return call.boolean(arg, name);
    else if constexpr (std::is_integral_v<T>)
        return static_cast<T>(call.integer(arg, name));
    else if constexpr (std::is_floating_point_v<T>)
        return static_cast<T>(call.real(arg, name));
    else if constexpr (std::is_same_v<T, std::string_view>)
        return call.text(arg, name);
    else if constexpr (std::is_class_v<T>) {
        // an instance of a value class, copied
        const T *value = call.value<T>(arg, name, ScriptClassOf<T>());
        return value ? *value : T{};
    } else {
        static_assert(std::is_same_v<T, const char *>, "no script kind for this argument");
        return call.string(arg, name);
    }
}

// Reads the arguments in order (a braced list evaluates left to right, so the first failure
// is the one raised) and hands finish the call of Fn on them, after the environment object
// when Fn takes one.
template <auto Fn, ArgumentName... Names, typename F, std::size_t... I>
SQInteger CallWithArguments(HSQUIRRELVM v, F finish, std::index_sequence<I...>) {
    using Parameters = typename Signature<decltype(Fn)>::Parameters;
    constexpr std::size_t kSelf = std::tuple_size_v<Parameters> - sizeof...(Names);
    static_assert(kSelf <= 1, "one name for each script argument");
    ScriptCall call(v);
    if constexpr (kSelf == 1) {
        using T = std::remove_cvref_t<std::tuple_element_t<0, Parameters>>;
        T *self = call.self<T>(ScriptClassOf<T>());
        call.arity(sizeof...(Names));
        const std::tuple<std::remove_cvref_t<std::tuple_element_t<I + 1, Parameters>>...> args{
            ReadArgument<std::remove_cvref_t<std::tuple_element_t<I + 1, Parameters>>>(
                call, int(I) + 1, Names.text)...};
        if (call.failed()) return call.result();
        return finish(call, [&] { return std::invoke(Fn, *self, std::get<I>(args)...); });
    } else {
        call.arity(sizeof...(Names));
        const std::tuple<std::remove_cvref_t<std::tuple_element_t<I, Parameters>>...> args{
            ReadArgument<std::remove_cvref_t<std::tuple_element_t<I, Parameters>>>(call, int(I) + 1,
                                                                                   Names.text)...};
        if (call.failed()) return call.result();
        return finish(call, [&] { return std::invoke(Fn, std::get<I>(args)...); });
    }
}

} // namespace binding_detail

// A native of exactly the named arguments (integer, float, bool, string or a value class
// instance, as Fn takes them) that returns Fn's result, e.g. Native<MathPow, "base",
// "exponent">. Fn may take the
// environment object first (a member function, or a free function of it), whose class is
// checked first.
template <auto Fn, ArgumentName... Names> SQInteger Native(HSQUIRRELVM v) {
    return binding_detail::CallWithArguments<Fn, Names...>(
        v, [](ScriptCall &call, auto f) { return binding_detail::Finish(call, f); },
        std::make_index_sequence<sizeof...(Names)>());
}

// A Native of a function that says whether it succeeded: Failure is raised when it did not,
// nothing is returned when it did.
template <auto Fn, ArgumentName Failure, ArgumentName... Names> SQInteger Checked(HSQUIRRELVM v) {
    return binding_detail::CallWithArguments<Fn, Names...>(
        v,
        [](ScriptCall &call, auto f) {
            return f() ? ReturnNothing() : call.fail("%s", Failure.text);
        },
        std::make_index_sequence<sizeof...(Names)>());
}

// A member of a value class that _get and _set reach by name, of one script kind.
template <typename T, typename V> struct ScriptProperty {
    const char *name;
    V (*get)(const T &);
    void (*set)(T &, V);
};

namespace binding_detail {

template <typename P> struct PropertyOf;
template <typename T, typename V> struct PropertyOf<ScriptProperty<T, V>> {
    using Object = T;
    using Value = V;
};

// Reads self and the "index" argument; null for a name no row has.
template <const auto &Properties, typename P = std::remove_cvref_t<decltype(Properties[0])>>
const P *FindProperty(ScriptCall &call, int arity, typename PropertyOf<P>::Object *&self) {
    using T = typename PropertyOf<P>::Object;
    self = call.self<T>(ScriptClassOf<T>());
    call.arity(arity);
    const char *index = call.string(1, "index");
    if (call.failed()) return nullptr;
    for (const P &property : Properties)
        if (!std::strcmp(property.name, index)) return &property;
    return nullptr;
}

} // namespace binding_detail

// _get and _set of a value class over its property rows; other names are missing members (a
// value to set is then not looked at).
template <const auto &Properties> SQInteger PropertyGet(HSQUIRRELVM v) {
    using P = std::remove_cvref_t<decltype(Properties[0])>;
    ScriptCall call(v);
    typename binding_detail::PropertyOf<P>::Object *self = nullptr;
    const P *property = binding_detail::FindProperty<Properties>(call, 1, self);
    if (call.failed()) return call.result();
    if (!property) return ThrowMissingMember(v);
    return ReturnValue(v, property->get(*self));
}

template <const auto &Properties> SQInteger PropertySet(HSQUIRRELVM v) {
    using P = std::remove_cvref_t<decltype(Properties[0])>;
    using V = typename binding_detail::PropertyOf<P>::Value;
    ScriptCall call(v);
    typename binding_detail::PropertyOf<P>::Object *self = nullptr;
    const P *property = binding_detail::FindProperty<Properties>(call, 2, self);
    if (call.failed()) return call.result();
    if (!property) return ThrowMissingMember(v);
    const V value = binding_detail::ReadArgument<V>(call, 2, "value");
    if (call.failed()) return call.result();
    property->set(*self, value);
    return ReturnNothing();
}

// _cloned of a value class: the copy takes the original's bytes.
template <typename T> SQInteger CopyOnClone(HSQUIRRELVM v) {
    ScriptCall call(v);
    T *self = call.self<T>(ScriptClassOf<T>());
    call.arity(1);
    T *original = call.value<T>(1, "original", ScriptClassOf<T>());
    if (call.failed()) return call.result();
    *self = *original;
    return ReturnNothing();
}

// _typeof of a class: its name, for bare instances too.
template <const ScriptClass &Cls> SQInteger TypeName(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.selfInstance(Cls);
    if (call.failed()) return call.result();
    return ReturnString(v, Cls.name);
}

// _tostring of a class that shows nothing but its address: "<Class instance at ...>".
template <typename T> SQInteger InstanceText(HSQUIRRELVM v) {
    ScriptCall call(v);
    T *self = call.self<T>(ScriptClassOf<T>());
    if (call.failed()) return call.result();
    return ReturnInstanceText(v, ScriptClassOf<T>(), self, ">");
}

} // namespace tovrak
