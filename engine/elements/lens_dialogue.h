// The questions, log lines and closing values that the focusing lens, the collimator and the
// general lens share: the lens centre, the aperture and focal length with the check that they
// define a lens, the aberrations, and the guide values a lens that works in place leaves for a
// later propagation.
//
// Lengths are in wavelengths of the medium; numerical apertures are sines of cone half-angles.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "engine/core/engine_state.h"

namespace lumavert {

// "Lens center coordinates (LCX,LCY): " after a blank line; `echo` records the answer at once.
std::array<float, 2> AskLensCentre(EngineContext& context, bool echo);
void EchoLensCentre(EngineContext& context, float lcx, float lcy);

// "Numerical aperture and focal length (NA,FL): ". Values that `defines` refuses are asked again
// when typed; from COMMAND.DAT they end the run with a message that names the two values, then
// says `needed` ("do not define ...") and names the line: a lens with such values has no aperture
// or no focus to compute with.
std::array<float, 2> AskApertureAndFocalLength(
    EngineContext& context, std::function<bool(const std::array<float, 2>&)> defines,
    const std::string& needed);
void EchoApertureAndFocalLength(EngineContext& context, float na, float fl);

// The run's end for command-file values that do not define the lens.
std::function<void(EngineContext&)> RefuseLensValues(const std::string& needed);

// Ends the run at the line just read, as RefuseLensValues does, when the lens aperture about
// (lcx, lcy) that holds the offsets within(x, y) spans fewer than two mesh positions along an
// axis (ApertureHoldsTooFew, as BEAM refuses its RA): the lens would pass one pixel's light,
// whatever its aperture. `aperture` names it ("The aperture of radius NA*FL=4 ...").
void RefuseApertureUnderPixels(EngineContext& context, const std::string& aperture, float lcx,
                               float lcy, const std::function<bool(float x, float y)>& within);

// LCX, LCY and THETA after `prompt`; THETA outside -90..90 is asked again when typed and ends
// the run from COMMAND.DAT, the text naming `angleName` ("Cylinder axis") and the value.
std::array<float, 3> AskCentreAndOrientation(EngineContext& context, const std::string& prompt,
                                             const std::string& angleName);
// (11X,"LCX,LCY,THETA: ",1P,3G16.8,T75,"#") when recording.
void EchoCentreAndOrientation(EngineContext& context, float lcx, float lcy, float theta);

// An orientation angle between -90 and 90 degrees (the axis of a lens or of its cut).
bool IsOrientationAngle(float theta);
inline constexpr char kOrientationNeeded[] = "is outside -90 to 90 degrees";

// The end of the run for command-file values; `describe` tells which (it is called when the run
// ends, after the check has seen the values).
std::function<void(EngineContext&)> RefuseLensValuesAs(std::function<std::string()> describe);

// (5X,"LCX=",F8.3,3X,"LCY=",F8.3,3X,"NA=",F8.6,3X,"FL=",F14.2) to SESSION.DAT.
void LogLensParameters(EngineContext& context, float lcx, float lcy, float na, float fl);

// The lens's wavefront aberrations, stored in ABERR for this lens.
void AskLensAberrations(EngineContext& context);

// exp(i 2 pi (cycles + aberration)) with the aberration of ABERR at pupil radius rho (1 at the
// rim) and the azimuth of the pupil offset (px, py). The azimuth, an arctangent per pixel, is
// taken only when the lens has aberrations.
Complex LensPhaseFactor(const ABERR& aberr, double cycles, float rho, float px, float py);

// The same for a lens whose aberrations are known to be there or not (`aberrated`: the kind of
// ABERR is not "None"), for the loops that take a factor for every pixel.
Complex LensPhaseFactor(const ABERR& aberr, bool aberrated, double cycles, float rho, float px,
                        float py);

// Whether ABERR holds aberrations (its kind is not "None").
bool LensAberrated(const ABERR& aberr);

// The guide values of a lens that leaves the beam in place with the emergent radius `ra`:
// c1 = CR - 1/FL with the curvature the beam had before the lens, sr = |c1| RA/sqrt(1 + (c1 RA)^2),
// DGUIDE = min(0.5/sr, 0.1 RA) (0.1 RA when sr = 0), SMAX = 0.5/RA + sr at most 0.99.
void SetInPlaceLensGuides(PROPSTEP& step, double crBefore, double fl, float ra);

}  // namespace lumavert
