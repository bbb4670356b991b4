// The engine's own short-decimal constants. They are deliberately not the exact values (PI is
// 3.14159, not the float nearest to pi): scripts and the engine's degree conversions rely on
// these exact single-precision numbers.
#pragma once

namespace tovrak {

inline constexpr float kPi = 3.14159f;          // 0x40490FD0
inline constexpr float kHalfPi = 1.570795f;     // 0x3FC90FD0
inline constexpr float kQuarterPi = 0.7853975f; // 0x3F490FD0
inline constexpr float kInvPi = 0.31831014f;    // 0x3EA2F98C, 1 / 3.14159
inline constexpr float kTwoInvPi = 0.6366203f;  // 0x3F22F98C, 2 / 3.14159
inline constexpr float kE = 2.71828f;           // 0x402DF84D
inline constexpr float kDegToRad = 0.01745328f; // 0x3C8EFA2E
inline constexpr float kRadToDeg = 57.295826f;  // 0x42652EED
inline constexpr float kSqrtHalf = 0.70711f;    // 0x3F350529
inline constexpr float kSqrtTwo = 1.41421f;     // 0x3FB504D5
inline constexpr float kLn2 = 0.69315f;         // 0x3F317247
inline constexpr int kRandMax = 32767;

} // namespace tovrak
