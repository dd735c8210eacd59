// Numeric constants shared by the engine and the front end. Which spelling of pi a formula uses
// decides the bits of its result, so each spelling has its own name and a file keeps the one its
// results were made with. Names ending in F are single precision. Where a formula was written
// with a short decimal of pi, the decimal is kept under a name that says how many figures it has:
// changing it to kPi would change the last bits of every result it enters.
#pragma once

#include <cmath>
#include <concepts>
#include <numbers>

namespace lumavert {

// Pi rounded to single precision, the value every single-precision formula of the engine uses.
inline constexpr float kPiF = 3.1415927f;
// Pi in double precision.
inline constexpr double kPi = std::numbers::pi;
// The single-precision pi widened to double (3.14159274101257...), for double formulas whose
// results must match those computed from kPiF.
inline constexpr double kPiFAsDouble = static_cast<double>(kPiF);

// Doubling is exact, so these are pi's own two pi in each precision (6.2831855f and
// 6.283185307179586).
inline constexpr float kTwoPiF = 2 * kPiF;
inline constexpr double kTwoPi = 2 * kPi;

// Degrees and radians. A constant such as kRadiansPerDegreeF is the quotient rounded once;
// multiplying by it is not the same as `degrees * kPiF / 180`, which rounds after the product and
// again after the quotient. Formulas written the second way call the functions below, which keep
// that order.
inline constexpr float kRadiansPerDegreeF = kPiF / 180.0f;
inline constexpr double kRadiansPerDegree = kPi / 180.0;  // 0.017453292519943295
inline constexpr double kDegreesPerRadian = 180.0 / kPi;  // 57.29577951308232
// 180/pi rounded once to single precision (57.29578f).
inline constexpr float kDegreesPerRadianF = static_cast<float>(kDegreesPerRadian);
// 180 / kPiF in single precision (57.2957763671875): one unit in the last place below
// kDegreesPerRadianF, because kPiF lies above pi. The angles that the ray tracer reports were made
// with it.
inline constexpr float kDegreesPerRadianOfPiF = 180.0f / kPiF;

// degrees * kPiF / 180, rounded after the product and after the quotient.
constexpr float DegreesToRadiansF(float degrees) { return degrees * kPiF / 180.0f; }
// degrees * kPi / 180, rounded after the product and after the quotient.
constexpr double DegreesToRadians(double degrees) { return degrees * kPi / 180.0; }

// An angle in degrees with its whole turns taken out (|result| < 360, the sign kept). fmod rounds
// nothing, so 1e19 degrees (9999999980506447872 in single precision) turns as the 312 degrees it
// is, where its radians would keep nothing of it: their spacing there is 1.9e10 radians. An angle
// within one turn comes back as it is, bit for bit.
template <std::floating_point Real>
Real WithinOneTurn(Real degrees) {
  return std::fmod(degrees, Real{360});
}
// An angle in degrees as one from 0 up to below 360: WithinOneTurn, a turn added to a negative
// remainder. A remainder so small that the turn added rounds to 360 is the angle 0.
template <std::floating_point Real>
Real WithinFirstTurn(Real degrees) {
  Real turn = WithinOneTurn(degrees);
  if (turn < 0) turn += Real{360};
  return turn >= Real{360} ? Real{0} : turn;
}
// An angle in degrees as radians (kRadiansPerDegreeF), its whole turns taken out first.
inline float AngleRadiansF(float degrees) { return WithinOneTurn(degrees) * kRadiansPerDegreeF; }

// Short decimals of pi that formulas were written with and whose bits their results keep.
//
// 3.1415927 read as a double (3.14159270000000...): neither kPi nor kPiFAsDouble. The optical
// disk's double-precision angles are converted with it.
inline constexpr double kPiFDecimal = 3.1415927;
inline constexpr double kRadiansPerDegreeFDecimal = kPiFDecimal / 180.0;
// 6.2831855, the decimal of kTwoPiF, read as a double. The rms phase error of a wavefront in
// waves is divided by it.
inline constexpr double kTwoPiFDecimal = 6.2831855;
// Pi to twelve figures, 3.14159265359, and two pi from it (doubling is exact, so this is the
// double nearest 6.28318530718). The double-precision Euler frame (tensor rotation) and the
// multilayer's phase factors were made with them.
inline constexpr double kPiTwelveFigures = 3.14159265359;
inline constexpr double kTwoPiTwelveFigures = 2 * kPiTwelveFigures;
inline constexpr double kRadiansPerDegreeTwelveFigures = kPiTwelveFigures / 180.0;
// Two pi to seven figures as a float (6.283185f): one unit in the last place below kTwoPiF. The
// mixed-radix transform's twiddle factors and the groove orders' phases were made with it.
inline constexpr float kTwoPiSevenFiguresF = 6.283185f;
// 180 / kPiF and 90 / kPiF written to ten figures and read as doubles (neither the float values
// nor 180/pi): the plotted polarisation ellipse's rotation and ellipticity were made with them.
inline constexpr double kDegreesPerRadianOfPiFTenFigures = 57.29577637;
inline constexpr double kHalfDegreesPerRadianOfPiFTenFigures = 28.64788818;
// 180/pi to six figures as a float (57.2958f), with which the tilt of a surface given by its
// normal's azimuth is turned back into degrees.
inline constexpr float kDegreesPerRadianSixFiguresF = 57.2958f;

}  // namespace lumavert
