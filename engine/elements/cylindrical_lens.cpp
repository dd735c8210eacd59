/*
 * Forms a line focus by treating the two mesh directions differently: a stationary-phase mapping
 * across the cylinder axis and a Fourier transform along it. ApplyCylindricalLens collects the
 * values and FocusCylindricalLens turns the beam into the lens frame, runs the kernel, propagates
 * and turns back. The kernel leaves a mesh with spatial frequencies on one axis and direction
 * cosines on the other, and the weights QWX and QWY set after it must match that choice of axis.
 */
#include "engine/elements/cylindrical_lens.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "common/lens_rules.h"
#include "engine/core/command_readers.h"
#include "engine/core/message_catalogue.h"
#include "engine/core/parameter_input.h"
#include "engine/elements/curvature_sampling.h"
#include "engine/elements/lens_dialogue.h"
#include "engine/elements/lens_mapping.h"
#include "engine/elements/lens_plane_check.h"
#include "engine/platform/parallel_for.h"
#include "engine/waveoptics/band_limited_sampler.h"
#include "engine/waveoptics/fourier_transform.h"
#include "engine/waveoptics/mesh_geometry.h"
#include "engine/waveoptics/propagation_questions.h"

namespace lumavert {
namespace {

constexpr int kAbortMessage = 892;

// One line of the power direction: the pupil height it takes its light from and the amplitude
// factor sqrt(FL)/(1 - v^2)^(3/4) of 1-D stationary phase; a line beyond the aperture's
// direction cosine NA has no source.
struct PowerLine {
  double height = 0;
  double amplitude = 0;
  bool lit = false;
};

// Entries are numbered from 1 like the mesh, with entry 0 unused; p = half + 1 is the line on the
// axis. With fl = 100, spacing 2 and p 30 lines past the centre, v = 0.6, the height is -75 and
// the amplitude 10/0.64^0.75, about 13.98.
std::vector<PowerLine> PowerLines(int count, int half, float spacing, double fl, double na) {
  std::vector<PowerLine> lines(static_cast<std::size_t>(count) + 1);
  for (int p = 1; p <= count; ++p) {
    const double v = static_cast<double>(p - half - 1) * spacing / fl;
    // Leaves the entry at its defaults, unlit, which the kernel writes as zeros. It also keeps c2
    // positive, since na is below 1.
    if (std::fabs(v) > na) continue;
    const double c2 = 1.0 - v * v;
    lines[p] = {-fl * v / std::sqrt(c2), std::sqrt(fl) / std::pow(c2, 0.75), true};
  }
  return lines;
}

bool DefinesCylindricalLens(const std::array<float, 2>& values) {
  return lens_rules::CylindricalLensDefined(values[0], values[1]);
}

}  // namespace

// For THETA within -90 to 90 the remaining turn never exceeds 45 degrees either way: 60 becomes
// axis Y at -30, and -60 becomes axis Y at 30. Exactly 45 stays on axis X.
CylinderFrame CylinderFrameOf(float theta) {
  if (theta < -45.0f) return {CylinderAxis::kY, theta + 90.0f};
  if (theta > 45.0f) return {CylinderAxis::kY, theta - 90.0f};
  return {CylinderAxis::kX, theta};
}

void CylindricalLensKernel(EngineContext& context, float ra, float fl, CylinderAxis axis) {
  MESH& mesh = context.mesh;
  const double f = fl;
  const double na = std::sin(std::atan(double{ra} / f));
  const bool alongX = axis == CylinderAxis::kX;
  const std::vector<PowerLine> lines = alongX ? PowerLines(mesh.NMAY, mesh.NMAYH, mesh.DY, f, na)
                                              : PowerLines(mesh.NMAX, mesh.NMAXH, mesh.DX, f, na);
  const double r2 = double{ra} * ra;
  const BEAMST& beamst = context.beamst;
  // Each output line across the cylinder axis takes its light from one pupil height, on the
  // samples along the axis: the incident field is read band-limited along the power direction
  // only, with the taps of a line's height taken once for the whole line.
  TakeIncidentField(context);
  // The incident components are now read from AZ and WRKY, so the loop can write AX and AY without
  // disturbing what later pixels read.
  EngineArrays& in = context.arrays;
  const bool on1 = beamst.AXON, on2 = beamst.AYON;
  BandLimitedLines field;
  if (!field.FromField(mesh, on1 ? &in.AZ : nullptr, on2 ? &in.WRKY : nullptr, alongX)) {
    MeshRefused(context);
  }
  std::vector<BandLimitedLines::Taps> taps(lines.size());
  for (std::size_t p = 1; p < lines.size(); ++p) {
    if (lines[p].lit) taps[p] = field.TapsAt(lines[p].height);
  }
  // Each thread writes its own range of k and only reads the lines, taps and incident field, so no
  // locking is needed. The range counts from 0 and the mesh from 1, hence begin + 1.
  ParallelFor(mesh.NMAY, TransformThreadCount(mesh.NMAX, mesh.NMAY), [&](int begin, int end) {
    for (int k = begin + 1; k <= end; ++k) {
      for (int j = 1; j <= mesh.NMAX; ++j) {
        const int p = alongX ? k : j;
        const PowerLine& line = lines[p];
        const double x = alongX ? double{mesh.X(j)} : line.height;
        const double y = alongX ? line.height : double{mesh.Y(k)};
        std::array<Complex, 2> v{};
        // A lit line still has dark ends, because the aperture is a circle: at radius 75 and
        // height -60 only samples within 45 of the centre get light. The rest keep the zeros of v,
        // which overwrite the old field.
        if (line.lit && x * x + y * y <= r2) {
          v = field.At(taps[p], alongX ? j : k);
          const Complex factor =
              static_cast<float>(line.amplitude) * CyclePhaseFactor(CurvatureCycles(beamst, x, y));
          v[0] *= factor;
          v[1] *= factor;
        }
        if (on1) in.AX(j, k) = v[0];
        if (on2) in.AY(j, k) = v[1];
      }
    }
  });
  // Must follow the loop, which reads the curvature by reference for its phase factor.
  ClearCurvature(context.beamst);

  // Along the cylinder axis: the forward transform of each line, weighted by the spacing.
  ShowLensNote(context, 190);
  EngineArrays& a = context.arrays;
  // Taken before the mesh is rescaled, as the transform needs the spacing in space.
  const float weight = alongX ? mesh.DX : mesh.DY;
  const auto transform = [&](ComplexArray& array) {
    if (!TransformCornerLines(array.data(), array.rows(), mesh.NMAX, mesh.NMAY, 1, weight,
                              alongX)) {
      MeshRefused(context);
    }
  };
  if (context.beamst.AXON) transform(a.AX);
  if (context.beamst.AYON) transform(a.AY);
  // Along the axis the extent becomes N/L: 256 samples over 512 give an extent of 0.5 and a step
  // of 1/512. Across it the extent is divided by FL, so 512 at FL = 100 becomes 5.12 in direction
  // cosine. The spacings are then derived from the new extents.
  if (alongX) {
    mesh.LMAX = static_cast<float>(mesh.NMAX) / mesh.LMAX;
    mesh.LMAY /= fl;
  } else {
    mesh.LMAX /= fl;
    mesh.LMAY = static_cast<float>(mesh.NMAY) / mesh.LMAY;
  }
  mesh.DX = mesh.LMAX / static_cast<float>(mesh.NMAX);
  mesh.DY = mesh.LMAY / static_cast<float>(mesh.NMAY);
}

void FocusCylindricalLens(EngineContext& context, const CylindricalLens& lens) {
  PROPSTEP& step = context.propstep;
  step.RA = lens.ra;
  step.FL = lens.fl;
  // The lens always carries the beam forwards, whatever an earlier step left.
  step.ZDIR = 1.0f;
  const float widest = 0.1f * lens.ra;
  step.DGUIDE = widest;
  // g is the half-width of the light cone in the plane, zero in focus. With RA = 75 and FL = 100,
  // a plane at 120 gives g = 15 and a spacing of 3.33; in focus the cap of 7.5 stands, without a
  // division by zero.
  const double g = double{lens.ra} / lens.fl * std::fabs(double{step.ZPROP} - lens.fl);
  if (g != 0.0) step.DGUIDE = static_cast<float>(std::min(0.5 * lens.fl / g, double{widest}));
  ShowGuidePair(context, step.DGUIDE, 10.0f * lens.ra, lens.fl);
  ShowLensNote(context, 40);
  const CylinderFrame frame = CylinderFrameOf(lens.theta);
  const MESH beamMesh = context.mesh;
  const double ra = lens.ra;
  const MovedLight entry =
      LightIntoLensFrame(context, lens.lcx, lens.lcy, frame.degrees,
                         [ra](double x, double y) { return x * x + y * y <= ra * ra; });
  // The way in: its spectrum's loss (the frame's edge is the entry's to judge), from the power
  // the entry summed.
  TurnedLight turnIn, turnOut;
  // Tests the frame's angle, not THETA: at THETA = 90 the frame is not turned, so there is no loss
  // to measure.
  if (frame.degrees != 0.0f) turnIn.before = entry.Total() * double{beamMesh.DX} * beamMesh.DY;
  turnIn.keptWanted = false;
  EnterLensFrame(context, lens.lcx, lens.lcy, frame.degrees, &turnIn);
  // The widths belong to the incident beam, so they are taken before the kernel replaces it.
  const IncidentWidths incident = MeasureIncidentWidths(context);
  CylindricalLensKernel(context, lens.ra, lens.fl, frame.axis);
  step.LENSON = step.LENSFL = true;
  const bool alongX = frame.axis == CylinderAxis::kX;
  // A weight of zero along the cylinder axis keeps the lens term out of that direction.
  step.QWX = alongX ? 0.0f : 1.0f;
  step.QWY = alongX ? 1.0f : 0.0f;
  const MovedLight light =
      PropagateAndLeaveLensFrame(context, lens.lcx, lens.lcy, frame.degrees, &turnOut);
  RefuseBeamBeyondLensFrame(context, LensCentreOf(lens), entry, beamMesh, frame.degrees);
  // There is no focusing along the cylinder axis, which the plane check is told as an infinite
  // focal length.
  const double none = std::numeric_limits<double>::infinity();
  RefuseUnheldPlane(context, incident,
                    {.fx = alongX ? none : double{lens.fl},
                     .fy = alongX ? double{lens.fl} : none,
                     .z = step.ZPROP,
                     .mappingTolerance = kDebyeModelTolerance,
                     .fl = lens.fl,
                     .zLine = step.ZPROP});
  RefuseLightLeavingTheFrame(context, LensCentreOf(lens), lens.theta, turnIn, turnOut, light);
}

int ApplyCylindricalLens(EngineContext& context) {
  if (context.modes.ATTENDED) ShowMessage(context, 890);
  CylindricalLens lens;
  const auto [lcx, lcy, theta] = AskCentreAndOrientation(
      context,
      "     Lens center coordinates & orientation angle (LCX,LCY,THETA): ", "Cylinder axis");
  lens.lcx = lcx;
  lens.lcy = lcy;
  lens.theta = theta;
  lens.centreLine = CommandLineJustRead(context);
  // Holds the latest values checked, for the refusal text; it is declared outside the call so that
  // it outlives both closures that refer to it.
  std::array<float, 2> sized{};
  const auto [ra, fl] = ReadRealPair(
      context, {.prompt = "     Aperture radius and focal length (RA,FL): ",
                .check =
                    [&sized](const std::array<float, 2>& values) {
                      sized = values;
                      return DefinesCylindricalLens(values);
                    },
                .checkFileValues = true,
                .onFileRefusal = RefuseLensValuesAs([&sized] {
                  return NamedValue("RA", sized[0]) + " and " + NamedValue("FL", sized[1]) +
                         " do not define a cylindrical lens (RA > 0 and FL > 0 needed)";
                })});
  lens.ra = ra;
  lens.fl = fl;
  PROPSTEP& step = context.propstep;
  step.RA = ra;
  step.FL = fl;
  const float na = static_cast<float>(std::sin(std::atan(double{ra} / fl)));
  LogValues(context,
            "5X, \"LCX=\", F8.2, 7X, \"LCY=\", F8.2, 7X, \"THETA=\", F7.2, /, 6X, \"RA=\", F12.2, "
            "4X, \"FL=\", F12.2, 6X, \"NA=\", F9.6, /",
            {lcx, lcy, theta, ra, fl, na});
  // The far edge of the aperture as seen from the curvature centre, where the stored phase is
  // steepest.
  const double reach = DistanceFromCurvatureCentre(context.beamst, lcx, lcy) + ra;
  if (CheckLensSampling(context, reach, kAbortMessage) == SamplingVerdict::kCancel) return 1;
  EchoCentreAndOrientation(context, lcx, lcy, theta);
  WriteEchoLine(context, "RA,FL", "1P, 2G16.8", {ra, fl});
  step.PROPZ = true;
  AskPropagationDistance(context, step.ZPROP, step.PROPZ);
  AskScalarOrQuasiVector(context, step.QUASIV);
  FocusCylindricalLens(context, lens);
  return 0;
}

}  // namespace lumavert
