// The math library's script functions: C's functions in single precision, and C's generator.
#include "include/sqstdlib.h"
#include "registration.h"

#include <cmath>
#include <cstdlib>

namespace sqstd {

namespace {

// Each evaluates in double precision and rounds the result to float, like C called on floats.
template <double (*F)(double)> SQInteger OneArgument(HSQUIRRELVM v) {
    SQFloat x = 0;
    sq_getfloat(v, 2, &x);
    sq_pushfloat(v, static_cast<SQFloat>(F(x)));
    return 1;
}

template <double (*F)(double, double)> SQInteger TwoArguments(HSQUIRRELVM v) {
    SQFloat x = 0, y = 0;
    sq_getfloat(v, 2, &x);
    sq_getfloat(v, 3, &y);
    sq_pushfloat(v, static_cast<SQFloat>(F(x, y)));
    return 1;
}

// Where the result is not a number, its sign is the one the x87 library of the reference
// interpreter gives, since print shows it ("nan" or "-nan").
double Asin(double x) {
    return std::fabs(x) > 1 ? -NAN : std::asin(x);
}
double Acos(double x) {
    const double r = std::acos(x);
    return std::isnan(r) ? NAN : r;
}
double Log10(double x) {
    return x < 0 ? -NAN : std::log10(x);
}
double Atan2(double y, double x) {
    // of two NaNs, the positive one
    if (std::isnan(y) && std::isnan(x)) return std::signbit(y) && std::signbit(x) ? -NAN : NAN;
    return std::atan2(y, x);
}

SQInteger Abs(HSQUIRRELVM v) {
    SQInteger n = 0;
    sq_getinteger(v, 2, &n);
    // The most negative integer has no positive counterpart and stays as it is.
    sq_pushinteger(v, n < 0 ? static_cast<SQInteger>(0u - static_cast<SQUnsignedInteger>(n)) : n);
    return 1;
}

// The C library's generator, so a seed gives the sequence C programs get from it.
SQInteger Srand(HSQUIRRELVM v) {
    SQInteger seed = 0;
    sq_getinteger(v, 2, &seed);
    std::srand(static_cast<unsigned>(seed));
    return 0;
}

SQInteger Rand(HSQUIRRELVM v) {
    sq_pushinteger(v, static_cast<SQInteger>(std::rand()));
    return 1;
}

// The standard library's own functions may not have their address taken: lambdas call them.
const SQRegFunction kMathFunctions[] = {
    {"sqrt", OneArgument<+[](double x) { return std::sqrt(x); }>, 2, ".n"},
    {"sin", OneArgument<+[](double x) { return std::sin(x); }>, 2, ".n"},
    {"cos", OneArgument<+[](double x) { return std::cos(x); }>, 2, ".n"},
    {"asin", OneArgument<Asin>, 2, ".n"},
    {"acos", OneArgument<Acos>, 2, ".n"},
    {"log", OneArgument<+[](double x) { return std::log(x); }>, 2, ".n"},
    {"log10", OneArgument<Log10>, 2, ".n"},
    {"tan", OneArgument<+[](double x) { return std::tan(x); }>, 2, ".n"},
    {"atan", OneArgument<+[](double x) { return std::atan(x); }>, 2, ".n"},
    {"atan2", TwoArguments<Atan2>, 3, ".nn"},
    {"pow", TwoArguments<+[](double x, double y) { return std::pow(x, y); }>, 3, ".nn"},
    {"floor", OneArgument<+[](double x) { return std::floor(x); }>, 2, ".n"},
    {"ceil", OneArgument<+[](double x) { return std::ceil(x); }>, 2, ".n"},
    {"exp", OneArgument<+[](double x) { return std::exp(x); }>, 2, ".n"},
    {"fabs", OneArgument<+[](double x) { return std::fabs(x); }>, 2, ".n"},
    {"abs", Abs, 2, ".n"},
    {"srand", Srand, 2, ".n"},
    {"rand", Rand, 1, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

bool AddConstants(HSQUIRRELVM v) {
    sq_pushstring(v, "RAND_MAX", -1);
    sq_pushinteger(v, RAND_MAX);
    if (SQ_FAILED(sq_newslot(v, -3, SQFalse))) return false;
    sq_pushstring(v, "PI", -1);
    sq_pushfloat(v, static_cast<SQFloat>(3.14159265358979323846));
    return SQ_SUCCEEDED(sq_newslot(v, -3, SQFalse));
}

} // namespace

} // namespace sqstd

extern "C" SQRESULT sqstd_register_mathlib(HSQUIRRELVM v) {
    const bool ok = sqstd::Register(v, [](HSQUIRRELVM vm) {
        return sqstd::AddFunctions(vm, sqstd::kMathFunctions) && sqstd::AddConstants(vm);
    });
    return ok ? SQ_OK : SQ_ERROR;
}
