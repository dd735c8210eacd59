#include "engine/elements/toric_ring_lens.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/command_readers.h"
#include "engine/core/message_catalogue.h"
#include "engine/core/parameter_input.h"
#include "engine/core/session_files.h"
#include "engine/elements/curvature_sampling.h"
#include "engine/elements/lens_dialogue.h"
#include "engine/elements/lens_mapping.h"
#include "engine/elements/lens_plane_check.h"
#include "engine/elements/toric_ring_lens_reference.h"
#include "engine/waveoptics/fourier_transform.h"
#include "engine/waveoptics/mesh_geometry.h"
#include "engine/waveoptics/propagation_questions.h"

namespace lumavert {
namespace {

constexpr int kAbortMessage = 592;
constexpr int kMostHalvings = 200;
constexpr double kAgreement = 1e-6;
constexpr double kNarrowest = 1e-12;

// (1 - x^(2/3))^(3/2), 0 beyond x = 1.
double Astroid(double x) {
  const double t = 1.0 - std::cbrt(x * x);
  return t > 0.0 ? t * std::sqrt(t) : 0.0;
}

// Halves [lo, hi] until difference(x) vanishes within 1e-6 at the midpoint x, the interval is
// below 1e-12 or 200 halvings are done; a positive difference moves the end `positiveMoves`
// (true: the upper end) to x. Returns the last midpoint.
template <typename Difference>
double Bisect(double lo, double hi, bool positiveMovesUpper, const Difference& difference) {
  double x = lo + (hi - lo) / 2;
  for (int step = 0; step < kMostHalvings; ++step) {
    x = lo + (hi - lo) / 2;
    const double d = difference(x);
    if (std::fabs(d) < kAgreement || !(hi - lo >= kNarrowest)) break;
    ((d > 0.0) == positiveMovesUpper ? hi : lo) = x;
  }
  return x;
}

struct NormalizedRadii {
  double r0, rg, ra;
};

NormalizedRadii RadiiOf(const ToricRingLens& lens) {
  const double fl = lens.fl;
  return {lens.r0 / fl, lens.ring / fl, lens.ra / fl};
}

// -FL sqrt(1 + (rho - rg)^2) + FL P s2/2 in cycles, with FL's whole cycles taken out first.
double RingCycles(double fl, double focalCycles, double rho, double rg, double ps2) {
  const double d2 = (rho - rg) * (rho - rg);
  return focalCycles - fl * (d2 / (1.0 + std::sqrt(1.0 + d2)) - 0.5 * ps2);
}

bool DefinesToricRingLens(const std::array<float, 4>& values) {
  const auto [r0, ring, ra, fl] = values;
  return fl != 0.0f && std::isfinite(fl) && ra > 0.0f && std::isfinite(ra) && r0 >= 0.0f &&
         r0 < ra && std::isfinite(ring);
}

std::array<float, 4> AskRingLensParameters(EngineContext& context) {
  auto seen = std::make_shared<std::array<float, 4>>();
  return ReadRealQuadruple(
      context, {.prompt = "     Lens parameters (R0,RING,RA,FL): ",
                .check =
                    [seen](const std::array<float, 4>& values) {
                      *seen = values;
                      return DefinesToricRingLens(values);
                    },
                .checkFileValues = true,
                .onFileRefusal = RefuseLensValuesAs([seen] {
                  const auto [r0, ring, ra, fl] = *seen;
                  return NamedValue("R0", r0) + ", " + NamedValue("RA", ra) + " and " +
                         NamedValue("FL", fl) +
                         " do not define a toric ring lens (0 <= R0 < RA and FL nonzero needed)";
                })});
}

RingLensMethod AskRingLensMethod(EngineContext& context) {
  if (context.modes.ATTENDED) ShowMessage(context, 590);
  auto word = std::make_shared<std::string>();
  ReadKeyword(context,
              {.prompt = "\n     Calculation method (DPHOB,XPHOB): ",
               .check =
                   [word](const std::string& answer) {
                     *word = answer;
                     return answer == "DPHOB" || answer == "XPHOB";
                   },
               .checkFileValues = true,
               .onFileRefusal = RefuseLensValuesAs([word] {
                 return "Unknown calculation method \"" + *word + "\" (DPHOB or XPHOB expected)";
               })},
              5);
  return *word == "XPHOB" ? RingLensMethod::kExtended : RingLensMethod::kDirect;
}

// The XPHOB residual phase factor at pixel (j, k) of `mesh`, with the beam moved onto the lens's
// axis (the lens on the mesh centre), nullopt outside the annulus. It keeps its own copies of the
// mesh and the curvature, which the lens changes afterwards. Without a stored curvature it
// depends on the distance from the mesh centre alone.
auto ExtendedRingFactor(const MESH& mesh, const BEAMST& beamst, const ToricRingLens& lens,
                        double p) {
  return
      [mesh, beamst, p, n = RadiiOf(lens), fl = double{lens.fl},
       focalCycles = ReduceToOneCycle(-double{lens.fl})](int j, int k) -> std::optional<Complex> {
        const double x = mesh.X(j);
        const double y = mesh.Y(k);
        const double s2 = (x / fl) * (x / fl) + (y / fl) * (y / fl);
        const double rho = std::sqrt(s2);
        if (rho > n.ra || rho < n.r0) return std::nullopt;
        return CyclePhaseFactor(RingCycles(fl, focalCycles, rho, n.rg, p * s2) +
                                CurvatureCycles(beamst, x, y));
      };
}

// The shares of the light of the lens plane, the incident field on the lens's axis times `lens`'s
// whole phase, whose directions along X and along Y lie beyond +-0.5/pixel: the band the extended
// method's mesh of that pixel carries at every Z (free propagation keeps directions).
std::array<double, 2> SharesBeyondBand(const EngineContext& context, const ToricRingLens& lens,
                                       double pixel) {
  MESH mesh = context.mesh;
  const BEAMST& beamst = context.beamst;
  // Copies of the mesh corner alone: the arrays may be far larger than the mesh.
  ComplexArray a1, a2;
  const auto copy = [&mesh](bool on, const ComplexArray& from, ComplexArray& to) {
    if (!on) return true;
    if (!to.Allocate(mesh.NMAX, mesh.NMAY)) return false;
    CopyMeshCorner(from, to, mesh);
    return true;
  };
  if (!copy(beamst.AXON, context.arrays.AX, a1) || !copy(beamst.AYON, context.arrays.AY, a2)) {
    return {0.0, 0.0};
  }
  const auto factor = ExtendedRingFactor(mesh, beamst, lens, 0.0);
  for (int k = 1; k <= mesh.NMAY; ++k) {
    for (int j = 1; j <= mesh.NMAX; ++j) {
      const Complex f = factor(j, k).value_or(Complex{});
      if (beamst.AXON) a1(j, k) *= f;
      if (beamst.AYON) a2(j, k) *= f;
    }
  }
  if (!FourierTransformBeam(mesh, beamst, a1, a2, 1)) return {0.0, 0.0};
  const double band = 0.5 / pixel;
  double total = 0.0, beyondX = 0.0, beyondY = 0.0;
  for (int k = 1; k <= mesh.NMAY; ++k) {
    const bool outY = std::fabs(double{mesh.Y(k)}) > band;
    for (int j = 1; j <= mesh.NMAX; ++j) {
      double p = 0.0;
      if (beamst.AXON) p += std::norm(a1(j, k));
      if (beamst.AYON) p += std::norm(a2(j, k));
      total += p;
      if (std::fabs(double{mesh.X(j)}) > band) beyondX += p;
      if (outY) beyondY += p;
    }
  }
  if (!(total > 0.0)) return {0.0, 0.0};
  return {beyondX / total, beyondY / total};
}

}  // namespace

ToricRingZones::ToricRingZones(double r0, double rg, double ra) : rg_(rg), tanA0_(r0), tanA2_(ra) {
  const double b1 = std::atan(rg - r0);
  const double b2 = std::atan(ra - rg);
  sinB1_ = std::sin(b1);
  sinB2_ = std::sin(b2);
  cos3B1_ = std::pow(std::cos(b1), 3);
  cos3B2_ = std::pow(std::cos(b2), 3);
}

double ToricRingZones::StartingScale() const { return (sinB2_ - sinB1_) / (tanA0_ + tanA2_); }

double ToricRingZones::FindOuterZoneCrossing() const {
  const double x = sinB2_ / tanA2_;
  if (cos3B2_ >= x) return x;
  const double upper = std::pow(1.0 + std::cbrt(rg_ * rg_), -1.5);
  return Bisect(x, upper, true,
                [this](double t) { return (tanA2_ * t - sinB2_) - (Astroid(t) - rg_ * t); });
}

double ToricRingZones::OuterZoneBound(double x, double crossing) const {
  if (x >= crossing) return tanA2_ * x - sinB2_;
  if (cos3B2_ >= x) return sinB2_ - tanA2_ * x;
  return Astroid(x) - rg_ * x;
}

double ToricRingZones::InnerZoneBound(double x) const {
  if (cos3B1_ >= x) return sinB1_ + tanA0_ * x;
  return Astroid(x) + rg_ * x;
}

ToricRingParameter BisectToricRingParameter(double r0, double rg, double ra) {
  const ToricRingZones zones(r0, rg, ra);
  const double p0 = zones.StartingScale();
  if (!(p0 > 0.0)) {
    const double sinB1 = std::sin(std::atan(rg - r0));
    const double sinB2 = std::sin(std::atan(ra - rg));
    return {p0, (sinB1 * ra + sinB2 * r0) / (r0 + ra)};
  }
  const double crossing = zones.FindOuterZoneCrossing();
  const auto f = [&](double x) { return zones.OuterZoneBound(x, crossing); };
  const auto g = [&](double x) { return zones.InnerZoneBound(x); };
  if (g(crossing) <= f(crossing)) return {crossing, f(crossing)};
  const double x = Bisect(0.0, crossing, false, [&](double t) { return f(t) - g(t); });
  return {x, (f(x) + g(x)) / 2};
}

void ApplyRingLensDirect(EngineContext& context, const ToricRingLens& lens) {
  ShowLensNote(context, 40);
  const MESH& mesh = context.mesh;
  EngineArrays& a = context.arrays;
  const BEAMST& beamst = context.beamst;
  const bool on1 = beamst.AXON, on2 = beamst.AYON;
  const NormalizedRadii n = RadiiOf(lens);
  const double fl = lens.fl;
  const double focalCycles = ReduceToOneCycle(-fl);
  // The distances from the lens centre in focal lengths, once per column and once per row.
  std::vector<double> u(static_cast<std::size_t>(mesh.NMAX) + 1);
  std::vector<double> v(static_cast<std::size_t>(mesh.NMAY) + 1);
  for (int j = 1; j <= mesh.NMAX; ++j) u[j] = (double{mesh.X(j)} - lens.lcx) / fl;
  for (int k = 1; k <= mesh.NMAY; ++k) v[k] = (double{mesh.Y(k)} - lens.lcy) / fl;
  // A lens on the mesh centre, with no stored curvature or one centred there too, has the same
  // factor at the pixels mirrored through the centre.
  const bool mirrored = lens.lcx == 0.0f && lens.lcy == 0.0f &&
                        (beamst.CR == 0.0 || (beamst.XC == 0.0f && beamst.YC == 0.0f));
  ForEachFactorColumn(
      mesh, mirrored,
      [&](int j, int k) {
        const double rho = std::hypot(u[j], v[k]);
        if (!(rho <= n.ra && rho >= n.r0)) return Complex{};
        return CyclePhaseFactor(RingCycles(fl, focalCycles, rho, n.rg, 0.0) +
                                CurvatureCycles(beamst, mesh.X(j), mesh.Y(k)));
      },
      [&](int k, const auto& factorAt) {
        for (int j = 1; j <= mesh.NMAX; ++j) {
          const Complex factor = factorAt(j);
          if (on1) a.AX(j, k) *= factor;
          if (on2) a.AY(j, k) *= factor;
        }
      });
  ClearCurvature(context.beamst);
}

void SetDirectRingGuides(PROPSTEP& step, const ToricRingLens& lens, double cr) {
  const NormalizedRadii n = RadiiOf(lens);
  const double r0 = lens.r0, ra = lens.ra;
  const double s1 = r0 * cr / std::sqrt(1.0 + cr * cr * r0 * r0);
  const double s2 = ra * cr / std::sqrt(1.0 + cr * cr * ra * ra);
  const double g1 = std::fabs(std::sin(std::atan(n.rg - n.r0)) + s1);
  const double g2 = std::fabs(std::sin(std::atan(n.ra - n.rg)) - s2);
  const double g = std::max(g1, g2);
  step.DGUIDE = 0.1f * lens.ra;
  if (g != 0.0) step.DGUIDE = static_cast<float>(std::min(0.5 / g, 0.1 * ra));
  step.SMAX = static_cast<float>(std::min(0.5 / ra + g, 0.99));
}

namespace {

// How the direct method's step carries the lens's light, for the extended Fresnel regime's checks:
// the radius of the lit zone about the mesh centre, and the curvature that takes its edge as far
// as the zones send their light at Z.
struct DirectStepReach {
  float radius = 0.0f;
  float offset = 0.0f;
  double curvature = 0.0;
};

DirectStepReach DirectRingStepReach(const EngineContext& context, const ToricRingLens& lens) {
  const BSTATS& stats = context.bstats;
  const BEAMST& beamst = context.beamst;
  const double offset = std::hypot(double{lens.lcx}, double{lens.lcy});
  // The light the zones let through, about the lens centre: the zone's outer edge, or the beam's
  // 1/e radius about that centre where it is smaller.
  const double outer = std::min(
      double{lens.ra},
      stats.DIAM / 2 + std::hypot(stats.CENX - double{lens.lcx}, stats.CENY - double{lens.lcy}));
  const double z = context.propstep.ZPROP;
  if (!(outer > 0.0) || !(z > 0.0)) {
    return {static_cast<float>(outer), static_cast<float>(offset), 0.0};
  }
  // A zone's point at rho meets Z at rho (1 + Z (CR - 1/FL)) + RING Z/FL: the farthest of the
  // zone's edges.
  const double tilt = 1.0 + z * (beamst.CR - 1.0 / lens.fl);
  const double ring = double{lens.ring} * z / lens.fl;
  const double farthest = std::max(std::fabs(outer * tilt + ring),
                                   std::fabs(std::min(double{lens.r0}, outer) * tilt + ring));
  return {static_cast<float>(outer), static_cast<float>(offset), (farthest / outer - 1.0) / z};
}

}  // namespace

void PropagateRingLensDirect(EngineContext& context, const ToricRingLens& lens) {
  ApplyRingLensDirect(context, lens);
  EngineArrays& a = context.arrays;
  if (!PropagateByRegime(LensRecords(context), a.AX, a.AY, a.AZ, a.WRKY)) MeshRefused(context);
}

void FocusRingLensExtended(EngineContext& context, const ToricRingLens& lens) {
  const NormalizedRadii n = RadiiOf(lens);
  const ToricRingParameter pq = BisectToricRingParameter(n.r0, n.rg, n.ra);
  // A ring at or beyond the middle of the zone leaves the method no lens to carry the quadratic
  // part by (P <= 0): its focal mesh would have negative lengths.
  if (!(pq.p > 0.0)) {
    RefuseUncarriedValue(context,
                         NamedValue("RING", lens.ring) + " with " + NamedValue("R0", lens.r0) +
                             " and " + NamedValue("RA", lens.ra) +
                             " leaves XPHOB no quadratic part to carry (scale " +
                             NamedValue("P", static_cast<float>(pq.p)) +
                             "; RING below (R0+RA)/2 needed); DPHOB carries this lens",
                         lens.ring);
  }
  PROPSTEP& step = context.propstep;
  step.ZDIR = 1.0f;
  const IncidentWidths incident = MeasureIncidentWidths(context);
  const double ra = lens.ra;
  const double dguide = std::min(0.5 / pq.q, 0.1 * ra);
  step.DGUIDE = static_cast<float>(dguide);
  const auto lguide =
      static_cast<float>(std::max((1.0 / ra + 2.0 * pq.q) * lens.fl / pq.p, 10.0 * ra));
  ShowAndLogRecords(
      context,
      "/, 12X, 51(\"_\"), /, 12X, \"XPHOB Method: NGUIDE=\", I9, 2X, \"LGUIDE=\", "
      "F12.1, /, 12X, 51(\"_\")",
      {GuideCount(context, lguide / dguide, lguide, FocalLengthCause(lens.fl)), lguide});
  // reference::ApplyRingLensExtended, made column by column inside the first transform of the
  // chain.
  ShowLensNote(context, 40);
  const MESH beamMesh = context.mesh;
  const MovedLight entry =
      LightIntoLensFrame(context, lens.lcx, lens.lcy, 0.0f,
                         [ra](double x, double y) { return x * x + y * y <= ra * ra; });
  MoveOntoLensAxis(context, lens.lcx, lens.lcy);
  const BEAMST before = context.beamst;
  // The ring lens turns the light at its centre by RING/FL in every azimuth, a cone whose tip
  // spreads light over directions that fall off only as a power: the share beyond the band grows
  // with RING as well as with the pixel, however smooth the beam. The same zone without its ring
  // (a round lens of FL) tells what the beam's and the zone's own edges send there.
  const double pixel = std::fabs(lens.fl / pq.p) / context.mesh.LMAX;
  ToricRingLens round = lens;
  round.ring = 0.0f;
  const std::array<double, 2> beyond = SharesBeyondBand(context, lens, pixel);
  const std::array<double, 2> roundBeyond =
      lens.ring == 0.0f ? beyond : SharesBeyondBand(context, round, pixel);
  const auto factor = ExtendedRingFactor(context.mesh, before, lens, pq.p);
  ClearCurvature(context.beamst);
  const PendingScale spectrum = MapShiftedPixelsAndCarry(context, 0, 0, before.CR == 0.0, factor,
                                                         static_cast<float>(lens.fl / pq.p));
  const MovedLight light = PropagateAndReturnToLensAxis(context, spectrum, lens.lcx, lens.lcy);
  RefuseBeamBeyondLensFrame(context, LensCentreOf(lens), entry, beamMesh, 0.0f);
  // The extended method carries the plane on the mesh of the lens's directions (pixel FL/(p LMAX)),
  // as PFOC's EXCT does, and keeps diffraction: each zone of the ring focuses as a thin lens of FL,
  // its light moved out onto the ring of radius RING Z/FL.
  const float z = step.ZPROP;
  RefuseUnheldPlane(context, incident,
                    {.fx = lens.fl,
                     .fy = lens.fl,
                     .z = z,
                     .remedy = "; DPHOB carries it, or XPHOB on a longer beam mesh (LMAX,LMAY)",
                     .fl = lens.fl,
                     .zLine = z,
                     .beyondBandX = beyond[0],
                     .beyondBandY = beyond[1],
                     .roundLensBeyondBandX = roundBeyond[0],
                     .roundLensBeyondBandY = roundBeyond[1],
                     .ring = std::fabs(double{lens.ring} * z / lens.fl),
                     .zoneWidth = double{lens.ra} - lens.r0});
  RefuseFocusBeyondMesh(context, LensCentreOf(lens), light);
}

int ApplyToricRingLens(EngineContext& context) {
  if (context.modes.ATTENDED) ShowMessage(context, 580);
  ToricRingLens lens;
  const auto [lcx, lcy] =
      ReadRealPair(context, {.prompt = "     Lens center coordinates (LCX,LCY): "});
  lens.lcx = lcx;
  lens.lcy = lcy;
  lens.centreLine = CommandLineJustRead(context);
  const auto [r0, ring, ra, fl] = AskRingLensParameters(context);
  lens.r0 = r0;
  lens.ring = ring;
  lens.ra = ra;
  lens.fl = fl;
  PROPSTEP& step = context.propstep;
  step.RA = ra;
  step.FL = fl;
  const RingLensMethod method = AskRingLensMethod(context);
  const std::string word = method == RingLensMethod::kExtended ? "XPHOB" : "DPHOB";
  LogValues(context,
            "6X, \"LCX=\", F8.2, 5X, \"LCY=\", F8.2, 5X, \"R0=\", F9.1, /, 5X, \"RING=\", F9.1, "
            "5X, \"RA=\", F9.1, 4X, \"FL=\", F12.1, /, /, 5X, \"Calculation method: \", A5, /",
            {lcx, lcy, r0, ring, ra, fl, word});
  const double reach = DistanceFromCurvatureCentre(context.beamst, lcx, lcy) + ra;
  if (CheckLensSampling(context, reach, kAbortMessage) == SamplingVerdict::kCancel) return 1;
  EchoLensCentre(context, lcx, lcy);
  WriteEchoLine(context, "R0,RING,RA", "1P, 3G16.8", {r0, ring, ra});
  WriteEchoLine(context, "FL", "1P, G16.8", {fl});
  WriteEchoLine(context, "Calculation method", "A5", {word});
  step.PROPZ = true;
  AskPropagationDistance(context, step.ZPROP, step.PROPZ);
  if (method == RingLensMethod::kExtended) {
    AskScalarOrQuasiVector(context, step.QUASIV);
    FocusRingLensExtended(context, lens);
    return 0;
  }
  // Free propagation from the lens plane: no lens term in the kernels.
  step.ZDIR = 1.0f;
  step.LENSON = false;
  SetDirectRingGuides(step, lens, context.beamst.CR);
  const DirectStepReach lit = DirectRingStepReach(context, lens);
  ChooseCheckedRegime(context, lit.radius, lit.offset, lit.curvature);
  AskScalarOrQuasiVector(context, step.QUASIV);
  PropagateRingLensDirect(context, lens);
  return 0;
}

// The reference twin of the XPHOB lens step (toric_ring_lens_reference.h): it shares the
// residual factor above, and the engine never calls it.
namespace reference {

void ApplyRingLensExtended(EngineContext& context, const ToricRingLens& lens, double p) {
  ShowLensNote(context, 40);
  MoveOntoLensAxis(context, lens.lcx, lens.lcy);
  const BEAMST& beamst = context.beamst;
  MapShiftedPixels(context, 0, 0, beamst.CR == 0.0,
                   ExtendedRingFactor(context.mesh, beamst, lens, p));
  ClearCurvature(context.beamst);
}

}  // namespace reference

}  // namespace lumavert
