// Numeric constants shared by the engine and the front end. Which spelling of pi a formula uses
// decides the bits of its result, so each precision has its own name and a file keeps the one its
// results were made with.
#pragma once

#include <numbers>

namespace lumavert {

// Pi rounded to single precision, the value every single-precision formula of the engine uses.
inline constexpr float kPiF = 3.1415927f;
// Pi in double precision.
inline constexpr double kPi = std::numbers::pi;
// The single-precision pi widened to double (3.14159274101257...), for double formulas whose
// results must match those computed from kPiF.
inline constexpr double kPiFAsDouble = static_cast<double>(kPiF);

}  // namespace lumavert
