/*
 * Gives scripts their Math table. RegisterMathTable seeds the random generator, gathers the
 * function and constant rows into lists, fills a new table from them and stores it in the root
 * table. The natives read their arguments through ScriptCall and test failed() before computing
 * with them. Plain one-argument functions are generated from kMathFunctions, while Abs and Pick
 * are written out because their result type depends on the arguments.
 */
#include "util/math_binding.h"

#include "script/binding.h"
#include "util/math_table.h"

#include <array>
#include <iterator>
#include <utility>
#include <vector>

namespace tovrak {

namespace {

// Taken from the table's own size, so a row added to kMathFunctions gets its native and its script
// name with no change here.
constexpr int kUnaryCount = static_cast<int>(std::size(kMathFunctions));

// One native per row of the plain one-argument functions: natives here have no free variables.
template <int Row> SQInteger Unary(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.arity(1);
    const SQFloat x = call.real(1, "x");
    // One test covers both the argument count and the conversion of x.
    if (call.failed()) return call.result();
    return ReturnFloat(v, ApplyMathFunction(kMathFunctions[Row].function, x));
}

// Expands 0, 1, 2 into {Unary<0>, Unary<1>, Unary<2>}. Position i holds the native for row i,
// which MathFunctionTable relies on when it pairs names with natives.
template <int... Rows> constexpr auto UnaryNatives(std::integer_sequence<int, Rows...>) {
    return std::array<SQFUNCTION, sizeof...(Rows)>{Unary<Rows>...};
}

SQInteger Abs(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.arity(1);
    // The count is settled before the type of argument 1 is looked at, since a call without
    // arguments has none there.
    if (call.failed()) return call.result();
    // abs(-3) gives the integer 3, while abs(-3.5) takes the path below and gives the float 3.5.
    if (call.isType(1, OT_INTEGER))
        return ReturnInteger(v, MathAbs(static_cast<int32_t>(call.integer(1, "x"))));
    const SQFloat x = call.real(1, "x");
    if (call.failed()) return call.result();
    return ReturnFloat(v, MathAbs(x));
}

// min and max stay integers only when both arguments are.
template <int32_t (*IntPick)(int32_t, int32_t), float (*FloatPick)(float, float)>
SQInteger Pick(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.arity(2);
    if (call.failed()) return call.result();
    // min(2, 3) returns the integer 2; min(2, 3.5) fails this test and returns a float.
    if (call.isType(1, OT_INTEGER) && call.isType(2, OT_INTEGER))
        return ReturnInteger(v, IntPick(static_cast<int32_t>(call.integer(1, "a")),
                                        static_cast<int32_t>(call.integer(2, "b"))));
    const SQFloat a = call.real(1, "a");
    const SQFloat b = call.real(2, "b");
    if (call.failed()) return call.result();
    return ReturnFloat(v, FloatPick(a, b));
}

// The rows in the order scripts list them; the plain one-argument functions come from the
// natives' own table.
std::vector<ScriptFunction> MathFunctionTable() {
    static constexpr auto unary = UnaryNatives(std::make_integer_sequence<int, kUnaryCount>());
    std::vector<ScriptFunction> rows;
    for (int i = 0; i < kUnaryCount; ++i)
        rows.push_back({kMathFunctions[i].name, unary[i]});
    // MathMin and MathMax are each passed twice because Pick wants an integer and a float
    // function; its parameter types select the overload.
    const ScriptFunction more[] = {
        {"atan2", Native<MathAtan2, "y", "x">},
        {"log2", Native<MathLog2, "x">},
        {"pow", Native<MathPow, "base", "exponent">},
        {"round", Native<MathRound, "x">},
        {"abs", Abs},
        {"min", Pick<MathMin, MathMin>},
        {"max", Pick<MathMax, MathMax>},
        {"rand", Getter<MathRand>},
        {"randf", Getter<MathRandf>},
        {"srand", Native<SeedMathRandom, "seed">}, // a fixed seed replays the same sequence
        {"easeIn", Native<MathEaseIn, "startVal", "endVal", "curVal">},
        {"easeOut", Native<MathEaseOut, "startVal", "endVal", "curVal">},
        {"easeInOut", Native<MathEaseInOut, "startVal", "endVal", "curVal">},
    };
    rows.insert(rows.end(), std::begin(more), std::end(more));
    // RegisterFunctions receives a bare pointer with no length, so this row has to come last to
    // mark where the list ends.
    rows.push_back(kEndOfFunctions);
    return rows;
}

std::vector<ScriptConstant> MathConstantTable() {
    std::vector<ScriptConstant> rows;
    for (const MathConstant &constant : kMathConstants)
        rows.push_back(FloatConstant(constant.name, constant.value));
    rows.push_back(IntConstant("RAND_MAX", kRandMax));
    rows.push_back(kEndOfConstants);
    return rows;
}

} // namespace

bool RegisterMathTable(HSQUIRRELVM v, Log &) {
    // Sequences differ between runs until a script calls srand.
    SeedMathRandomFromTime();
    const std::vector<ScriptFunction> functions = MathFunctionTable();
    const std::vector<ScriptConstant> constants = MathConstantTable();
    const SQInteger top = sq_gettop(v);
    sq_pushroottable(v);
    sq_pushstring(v, "Math", -1);
    sq_newtable(v);
    // The slot is created last, and only if both registrations succeed, so a half-filled Math
    // never reaches the root table. At that point the root table is at -3, the name at -2 and the
    // new table at -1.
    const bool ok = RegisterFunctions(v, functions.data(), false) &&
                    RegisterConstants(v, constants.data(), false) &&
                    SQ_SUCCEEDED(sq_newslot(v, -3, SQFalse));
    // Removes the root table and, after a failure, the name and table left above it.
    sq_settop(v, top);
    return ok;
}

} // namespace tovrak
