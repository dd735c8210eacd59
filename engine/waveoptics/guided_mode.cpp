/*
 * Launches a guided mode: the incident beam is projected onto a Laguerre-Gaussian or
 * Hermite-Gaussian profile and replaced by that profile times the complex overlap.
 * LaunchGuidedMode reads the answers into a GuidedMode and a ModeCurvature, and ComputeModeOverlap
 * then samples the mode into AZ while summing its power and its overlaps with AX and AY. AX and AY
 * stay untouched until the intrinsic power has been accepted, so a cancelled launch leaves the
 * beam's samples as they were. LaunchMode afterwards builds the new components from AZ, which must
 * not be overwritten in between. The curvature enters the sums only; the stored samples never
 * carry it, and BEAMST is adjusted at the end to match.
 */
#include "engine/waveoptics/guided_mode.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <string>

#include "common/beam_rules.h"
#include "common/numbers.h"
#include "engine/core/command_readers.h"
#include "engine/core/message_catalogue.h"
#include "engine/core/option_answers.h"
#include "engine/core/parameter_input.h"
#include "engine/core/session_files.h"
#include "engine/platform/console.h"
#include "engine/waveoptics/mesh_geometry.h"
#include "engine/waveoptics/mode_orders.h"
#include "engine/waveoptics/polynomials.h"
#include "engine/waveoptics/propagation_steps.h"

namespace lumavert {
namespace {

// A mode with everything that does not depend on the pixel worked out once. The magnitude is
// formed in double precision from the normalized Laguerre-Gauss and Hermite-Gauss functions, so
// that every order keeps its unit power; only the stored value is single precision.
class PreparedMode {
 public:
  // The recurrences of the family not in use are built with order -1, and operator() never
  // evaluates them.
  explicit PreparedMode(const GuidedMode& mode)
      : mode_(mode),
        laguerre_(mode.type == ModeType::kLaguerre ? mode.nr : -1, mode.na),
        hermiteX_(mode.type == ModeType::kHermite ? mode.nx : -1),
        hermiteY_(mode.type == ModeType::kHermite ? mode.ny : -1) {
    // For LG the orientation only shifts the azimuthal phase, so cos_ and sin_ keep their defaults
    // and are not used.
    if (mode.type == ModeType::kLaguerre) {
      thetaRadians_ = AngleRadiansF(mode.theta);
      // Unit power for the lowest order: exp(-2 r^2/R0^2) integrates to pi R0^2/2 over the plane,
      // the inverse of scale_ squared. R0 = 2 gives 0.399. R0 must not be zero.
      scale_ = std::sqrt(2.0 / kPi) / mode.r0;
      return;
    }
    const double t = DegreesToRadians(WithinOneTurn(mode.theta));
    cos_ = std::cos(t);
    sin_ = std::sin(t);
    // Reduces to the LG factor when RX0 and RY0 are equal.
    scale_ = std::sqrt(2.0 / (kPi * mode.rx0 * mode.ry0));
  }

  // Makes no aperture test; ComputeModeOverlap skips the pixels beyond RA before it calls this.
  Complex operator()(float x, float y, float g) const {
    const GuidedMode& mode = mode_;
    if (mode.type == ModeType::kLaguerre) {
      const double rho = std::hypot(static_cast<double>(x), static_cast<double>(y)) / mode.r0;
      // The difference may leave the range of one turn. That does no harm, because Na is an
      // integer and an extra turn of phi adds whole turns to the phase.
      const float phi = PhaseAngle(x, y) - thetaRadians_;
      const double magnitude = scale_ * laguerre_(2.0 * rho * rho);
      // The magnitude is signed, so it multiplies a unit phasor instead of being handed to
      // std::polar, which requires a non-negative modulus. With Nr=1, Na=0 the polynomial is 1-t,
      // which is -1 at rho=1 (t=2).
      return static_cast<float>(magnitude) * std::polar(1.0f, mode.na * phi + g);
    }
    // Turns the pixel into the mode's own axes before scaling: at THETA=90 the point (0, y) gives
    // xi = y/RX0 and zeta = 0.
    const double xi = (x * cos_ + y * sin_) / mode.rx0;
    const double zeta = (y * cos_ - x * sin_) / mode.ry0;
    const double magnitude = scale_ * hermiteX_(xi) * hermiteY_(zeta);
    return static_cast<float>(magnitude) * std::polar(1.0f, g);
  }

 private:
  // A copy, so the prepared mode does not depend on the lifetime of the caller's GuidedMode.
  GuidedMode mode_;
  LaguerreGaussRecurrence laguerre_;            // LG radial function (none for HG)
  HermiteGaussRecurrence hermiteX_, hermiteY_;  // HG factors (none for LG)
  float thetaRadians_ = 0;                      // LG reference angle
  double scale_ = 0;                            // normalization before the pixel-dependent factors
  double cos_ = 1, sin_ = 0;                    // HG orientation
};

// exp(i 2 pi P) with P in cycles, the exponential too in double precision: the overlap sums
// carry the phase of a spherical wave far from its centre.
Complex DoubleCyclePhase(double cycles) {
  // Whole cycles do not change the phasor, but they cost digits once multiplied by 2 pi: 1000.25
  // cycles and 0.25 both stand for i.
  const double angle = kTwoPi * ReduceToOneCycle(cycles);
  return Complex(static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle)));
}

// sqrt(1 + CR^2 (dx^2 + dy^2)): the optical path of the spherical wave in units of 1/CR.
double SphericalPath(double cr, double dx, double dy) {
  // With CR=0.01 a point 100 wavelengths from the centre gives sqrt(2)=1.414, against 1 at the
  // centre. Dividing the difference by CR gives 41.4 wavelengths, which is also the phase in
  // cycles.
  return std::sqrt(1.0 + cr * cr * (dx * dx + dy * dy));
}

constexpr int kLaunched = 1;
constexpr int kCancelled = 2;
// Powers from 0.999 to 1.001 pass without a warning.
constexpr double kIntrinsicPowerTolerance = 0.001;

using Pair = std::array<float, 2>;
using IntegerPair = std::array<int, 2>;

// The reads follow the order of the records in a command file, so exchanging two of them would
// make existing files be misread.
void ReadLaguerreParameters(EngineContext& context, GuidedMode& mode) {
  if (context.modes.ATTENDED) ShowMessage(context, 874);
  // Na is signed because its sign sets the sense in which the phase winds about the centre; Nr has
  // no such meaning.
  const IntegerPair orders = ReadGaussianOrders(
      context, GaussianFamily::kLaguerre,
      {.low = {beam_rules::kModeLaguerreOrders.low[0], beam_rules::kModeLaguerreOrders.low[1]},
       .high = {beam_rules::kModeLaguerreOrders.high[0], beam_rules::kModeLaguerreOrders.high[1]},
       .typedLow = {0, -99}});
  mode.nr = orders[0];
  mode.na = orders[1];
  const Pair radius = ReadRealPair(
      context,
      {.prompt = "     Base radius (1/e Gaussian amplitude) and orientation angle (R0,Theta): ",
       .echo = "1/e radius R0,Theta",
       .check = PositiveLengthAndAngle(context),
       .checkFileValues = true});
  // R0 divides in PreparedMode and in every rho, which is why its check covers values from a file
  // as well as typed ones.
  mode.r0 = radius[0];
  mode.theta = radius[1];
  mode.ra = ReadReal(context, {.prompt = "     Radius of aperture (RA): ",
                               .echo = "Radius of aperture",
                               .check = [](float ra) { return beam_rules::PositiveLength(ra); },
                               .checkFileValues = true});
  LogValues(context,
            "/, 5X, \"Laguerre-Gaussian: MCX=\", F9.1, 3X, \"MCY=\", F9.1, 7X, \"RA=\", F12.2, "
            "/, 24X, \"Radial & azimuthal order-parameters (Nr,Na)=(\", I2, \",\", I2, \")\", "
            "/, 24X, \"Base radius R0=\", F12.2, 11X, \"Theta=\", F7.2, /",
            {mode.mcx, mode.mcy, mode.ra, mode.nr, mode.na, mode.r0, mode.theta});
}

void ReadHermiteParameters(EngineContext& context, GuidedMode& mode) {
  if (context.modes.ATTENDED) ShowMessage(context, 876);
  const IntegerPair orders = ReadGaussianOrders(
      context, GaussianFamily::kHermite,
      {.low = {beam_rules::kHermiteOrders.low[0], beam_rules::kHermiteOrders.low[1]},
       .high = {beam_rules::kHermiteOrders.high[0], beam_rules::kHermiteOrders.high[1]},
       .typedLow = {0, 0}});
  mode.nx = orders[0];
  mode.ny = orders[1];
  const Pair radii = ReadRealPair(
      context, {.prompt = "     Base radii (1/e Gaussian amplitude) along X,Y axes (RX0,RY0): ",
                .echo = "Base 1/e radii RX0,RY0",
                .check = [](const Pair& v) { return beam_rules::RadiiAccepted(v[0], v[1]); },
                .checkFileValues = true});
  // The radii are kept in the order given, not sorted: RX0 belongs to Nx and RY0 to Ny.
  mode.rx0 = radii[0];
  mode.ry0 = radii[1];
  const Pair aperture =
      ReadRealPair(context, {.prompt = "     Aperture radius & orientation angle (RA,THETA): ",
                             .echo = "RA,THETA",
                             .check = PositiveLengthAndAngle(context),
                             .checkFileValues = true});
  mode.ra = aperture[0];
  mode.theta = aperture[1];
  LogValues(context,
            "/, 5X, \"Hermite-Gaussian:  MCX=\", F9.1, 3X, \"MCY=\", F9.1, 4X, \"RA=\", F12.2, "
            "/, 24X, \"Base radii (RX0,RY0)=(\", F12.2, \",\", F12.2, \")\", "
            "/, 24X, \"Order parameters (Nx,Ny)=(\", I2, \",\", I2, \")\", 3X, \"Theta=\", "
            "F7.2, /",
            {mode.mcx, mode.mcy, mode.ra, mode.rx0, mode.ry0, mode.nx, mode.ny, mode.theta});
}

// The question on the incident curvature and what follows from its answer. The answer is
// recorded in every case, so that a replay reads the same records.
ModeCurvature AskCurvature(EngineContext& context, const GuidedMode& mode) {
  const BEAMST& beamst = context.beamst;
  const BSTATS& bstats = context.bstats;
  const MESH& mesh = context.mesh;
  ModeCurvature curvature;
  std::string answer = "N";
  // A flat beam leaves nothing to ask, and the result keeps both flags false and g at 0. A command
  // file still holds the answer's record, so it is read and dropped to keep the following reads in
  // step.
  if (beamst.CR == 0.0) {
    if (!context.modes.INTERACTIVE) ReadCommandText(context, 1);
  } else {
    // rb and rm are how far the beam and the mode reach from the curvature centre. The overlap
    // needs the phase only where both are present, so the smaller one decides. A beam of DIAM 200
    // centred 30 away reaches 130, a mode 10 away with RA 50 reaches 60, and the mesh is tested at
    // 60.
    const float rb = bstats.DIAM / 2 + std::hypot(bstats.CENX - beamst.XC, bstats.CENY - beamst.YC);
    const float rm = std::hypot(mode.mcx - beamst.XC, mode.mcy - beamst.YC) + mode.ra;
    if (MeshTooCoarse(mesh, beamst.CR, std::min(rb, rm))) ShowMessage(context, 942);
    answer = ReadKeyword(
        context,
        {.prompt = "     Multiply curvature phase-factor in AX,AY (Y/N)? ", .check = IsOneOf("YN")},
        1);
    curvature.multiply = answer == "Y";
    if (!curvature.multiply) answer = "N";
    LogValues(context, "5X, \"Curvature phase-factor is\", A, \"multiplied in AX,AY\"",
              {curvature.multiply ? " " : " NOT "});
    if (!curvature.multiply) {
      const double d = std::hypot(double(mode.mcx) - beamst.XC, double(mode.mcy) - beamst.YC);
      // With the two centres together both spherical paths are equal and cancel in the kernel, so
      // the extra phase is needed only for a real offset.
      if (d > 1e-6) {
        curvature.offCentre = true;
        // Two equal spherical waves with centres d apart differ by a phase of about CR*d cycles
        // per wavelength, so this asks for ten samples per cycle. With CR=0.001 and d=50 a cycle
        // is 20 wavelengths long, and a spacing above 2 brings the warning.
        if (std::max(mesh.DX, mesh.DY) > 1 / (10 * std::abs(beamst.CR) * d)) {
          ShowMessage(context, 884);
        }
      }
      // Set for every N answer, off centre or not; after Y the offset stays 0.
      curvature.g = ModePhaseOffset(mode, beamst.CR);
    }
  }
  WriteEchoLine(context, "Multiply curvature (Y/N)", "A1", {answer});
  return curvature;
}

// The intrinsic-power line, and the warning when the mesh or the aperture misrepresents the
// mode. False when the interactive user cancels.
bool AcceptIntrinsicPower(EngineContext& context, double power) {
  const std::string line = FormatRecord(
      "5X, \"Mode's total integrated intensity before launch (Intrinsic Power)=\", E12.6",
      {static_cast<float>(power)});
  Console& console = *context.io.console;
  console.WriteRecord(Window::kDialogue, "");
  console.WriteRecord(Window::kDialogue, line);
  LogRecord(context, line);
  // Must come before the tolerance test: a NaN or infinite power fails that comparison too, and a
  // command-file run would then merely warn and go on to launch it.
  if (!std::isfinite(power)) {
    // Orders this high overflow the polynomials on this mesh: there is nothing to launch.
    if (!context.modes.INTERACTIVE) {
      AbortRun(context, "ABORT: The mode cannot be evaluated on this mesh");
    }
    const std::string refusal = "     The mode cannot be evaluated on this mesh: MODE is cancelled";
    console.WriteRecord(Window::kDialogue, refusal);
    LogRecord(context, refusal);
    return false;
  }
  if (std::abs(power - 1) <= kIntrinsicPowerTolerance) return true;
  // Without a user to ask, the run warns and launches the mode as sampled.
  if (!context.modes.INTERACTIVE) {
    ShowMessage(context, 882);
    return true;
  }
  // Cleared first, so that a Cancel left by an earlier box is not taken for this answer. Any
  // answer other than Cancel accepts the mode.
  context.dialog.BOXANS = 0;
  ShowMessage(context, 878);
  return context.dialog.BOXANS != kBoxCancel;
}

void ReportOverlap(EngineContext& context, char component, Complex overlap) {
  const float amplitude = std::abs(overlap);
  // The phase of a vanishing overlap is only rounding noise, so it is shown as 0. An overlap of
  // 0.5i is reported as (0.5, 90.00).
  const float phase = amplitude > 1e-6f ? std::arg(overlap) * kDegreesPerRadianF : 0;
  const std::string line = FormatRecord(
      "5X, \"Overlap integral for \", A1, \"-polarization: (Amplitude, Phase)=(\", E12.6, "
      "\",\", F7.2, \")\"",
      {component, amplitude, phase});
  context.io.console->WriteRecord(Window::kDialogue, line);
  LogRecord(context, line);
}

}  // namespace

// Prepares the mode anew at each call; a loop over pixels should keep one PreparedMode, as
// ComputeModeOverlap does.
Complex GuidedModeValue(const GuidedMode& mode, float x, float y, float g) {
  return PreparedMode(mode)(x, y, g);
}

float ModePhaseOffset(const GuidedMode& mode, double cr) {
  // The sign of the curvature carries through, and cr = 0 gives 0. A radius of 10 with cr = 1/(100
  // pi) gives atan(1), 45 degrees.
  const auto gouy = [cr](float radius) { return std::atan(kPi * cr * radius * radius); };
  if (mode.type == ModeType::kLaguerre) {
    return static_cast<float>((2.0 * mode.nr + mode.na + 1.0) * gouy(mode.r0));
  }
  // Each axis contributes its own half; with equal radii the sum is (Nx+Ny+1) times one Gouy
  // phase.
  return static_cast<float>((mode.nx + 0.5) * gouy(mode.rx0) + (mode.ny + 0.5) * gouy(mode.ry0));
}

ModeOverlap ComputeModeOverlap(const MESH& mesh, const BEAMST& beamst, const GuidedMode& mode,
                               const ModeCurvature& curvature, const ComplexArray& ax,
                               const ComplexArray& ay, ComplexArray& modeOut) {
  // The whole array is cleared, not just the mesh corner, because LaunchMode multiplies all of it:
  // whatever is left here would end up in the beam.
  std::fill(modeOut.data(), modeOut.data() + modeOut.size(), Complex{});
  double power = 0.0;
  std::complex<double> ox, oy;
  const double cr = beamst.CR;
  const PreparedMode value(mode);
  for (int k = 1; k <= mesh.NMAY; ++k) {
    const float y = mesh.Y(k) - mode.mcy;
    for (int j = 1; j <= mesh.NMAX; ++j) {
      const float x = mesh.X(j) - mode.mcx;
      // Skipped pixels keep the zero from the fill; a pixel exactly at RA belongs to the mode.
      if (std::hypot(x, y) > mode.ra) continue;
      const Complex m = value(x, y, curvature.g);
      modeOut(j, k) = m;
      power += std::norm(m);
      // The curvature phase goes into the kernel alone, after m has been stored, so AZ holds the
      // mode without it.
      Complex kernel = std::conj(m);
      if (curvature.multiply || curvature.offCentre) {
        // p1 is the path about the beam's curvature centre, p0 the one about the mode's own
        // centre. Their difference is the phase the beam has beyond a mode of the same curvature;
        // with multiply the beam's whole phase counts. The division needs CR nonzero, which
        // AskCurvature ensures by setting either flag only then.
        const double p1 =
            SphericalPath(cr, double(mode.mcx) + x - beamst.XC, double(mode.mcy) + y - beamst.YC);
        const double p0 = curvature.multiply ? 0.0 : SphericalPath(cr, x, y);
        kernel *= DoubleCyclePhase((p1 - p0) / cr);
      }
      // The sum of an absent component stays zero and its array is not read.
      if (beamst.AXON) ox += std::complex<double>(kernel * ax(j, k));
      if (beamst.AYON) oy += std::complex<double>(kernel * ay(j, k));
    }
  }
  // The pixel area turns the sums into integrals, in double precision like the sums themselves.
  const double area = double(mesh.DX) * mesh.DY;
  ModeOverlap overlap;
  overlap.intrinsicPower = area * power;
  overlap.ox = Complex(area * ox);
  overlap.oy = Complex(area * oy);
  return overlap;
}

void LaunchMode(const BEAMST& beamst, const ModeOverlap& overlap, const ComplexArray& mode,
                ComplexArray& ax, ComplexArray& ay) {
  // The arrays are walked by flat index, so they must share one leading dimension for the pixels
  // to match. The launched power is |o|^2 times the intrinsic power: an overlap of 0.8 carries
  // 0.64.
  const auto launch = [&mode](Complex o, ComplexArray& a) {
    const std::size_t n = std::min(a.size(), mode.size());
    for (std::size_t i = 0; i < n; ++i) a.data()[i] = o * mode.data()[i];
  };
  if (beamst.AXON) launch(overlap.ox, ax);
  if (beamst.AYON) launch(overlap.oy, ay);
}

int LaunchGuidedMode(EngineContext& context) {
  RecordedBlock block(context);
  ShowMessage(context, 870);
  if (context.modes.ATTENDED) ShowMessage(context, 872);
  GuidedMode mode;
  const std::string type =
      ReadKeyword(context,
                  {.prompt = "\n     Launch a Laguerre/Hermite Gaussian mode (LG,HG)? ",
                   .echo = "Laguerre/Hermite Gauss",
                   .check = [](const std::string& t) { return t == "LG" || t == "HG"; },
                   .checkFileValues = true},
                  2);
  mode.type = type == "LG" ? ModeType::kLaguerre : ModeType::kHermite;
  // The centre is not checked against the mesh. A mode lying partly or wholly off it shows up as
  // an intrinsic power well below 1.
  const Pair centre = ReadRealPair(
      context, {.prompt = "     Mode center coordinates (MCX,MCY): ", .echo = "MCX,MCY"});
  mode.mcx = centre[0];
  mode.mcy = centre[1];
  if (mode.type == ModeType::kLaguerre) {
    ReadLaguerreParameters(context, mode);
  } else {
    ReadHermiteParameters(context, mode);
  }
  const ModeCurvature curvature = AskCurvature(context, mode);

  ShowMessage(context, 40);
  EngineArrays& arrays = context.arrays;
  BEAMST& beamst = context.beamst;
  const ModeOverlap overlap =
      ComputeModeOverlap(context.mesh, beamst, mode, curvature, arrays.AX, arrays.AY, arrays.AZ);
  beamst.AZON = false;  // AZ holds the mode now, whether or not it is launched
  if (!AcceptIntrinsicPower(context, overlap.intrinsicPower)) {
    ShowMessage(context, 880);
    block.Cancel();
    return kCancelled;
  }
  if (beamst.AXON) ReportOverlap(context, 'X', overlap.ox);
  if (beamst.AYON) ReportOverlap(context, 'Y', overlap.oy);
  LaunchMode(beamst, overlap, arrays.AZ, arrays.AX, arrays.AY);
  beamst.vectorField = false;  // the launched mode is a new paraxial beam
  // The curvature has been absorbed into the overlap and the launched mode is flat; leaving CR set
  // would give the new beam a curvature its mode was not matched to.
  if (curvature.multiply) {
    beamst.CR = 0;
    beamst.XC = beamst.YC = 0;
  } else if (beamst.CR != 0.0) {
    // The beam keeps its curvature, now about the mode's centre, as the path p0 in the overlap
    // assumed.
    beamst.XC = mode.mcx;
    beamst.YC = mode.mcy;
  }
  if (context.modes.INTERACTIVE || context.modes.STEP) ShowMessage(context, 100);
  return kLaunched;
}

}  // namespace lumavert
