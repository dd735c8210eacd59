#include "engine/elements/split_lens.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <memory>
#include <utility>
#include <vector>

#include "common/lens_rules.h"
#include "common/numbers.h"
#include "engine/core/command_readers.h"
#include "engine/core/message_catalogue.h"
#include "engine/core/parameter_input.h"
#include "engine/core/session_files.h"
#include "engine/elements/curvature_sampling.h"
#include "engine/elements/lens_dialogue.h"
#include "engine/elements/lens_mapping.h"
#include "engine/elements/lens_plane_check.h"
#include "engine/elements/perfect_focusing_lens.h"
#include "engine/platform/console.h"
#include "engine/platform/parallel_for.h"
#include "engine/waveoptics/fourier_transform.h"
#include "engine/waveoptics/mesh_geometry.h"
#include "engine/waveoptics/propagation_questions.h"

namespace lumavert {
namespace {

constexpr int kAbortMessage = 662;

// The beam before the first half: the records, and the components the halves start from in the
// context's held arrays, which are exchanged with AX, AY and never copied back. A component whose
// arrays the mesh fills is not copied ahead: the first half's mapping leaves a copy of it in AZ or
// WRKY, which is exchanged with its held array instead (`takeX`, `takeY`), unless the first half
// moves the beam onto its own axis first, when that copy is of the moved beam.
struct HeldBeam {
  MESH mesh;
  BEAMST beamst;
  bool x = false, y = false;
  bool takeX = false, takeY = false;
};

// Zeroes every element of `a` outside its leading nmax x nmay corner, as a fresh array reads.
void ClearOutsideCorner(ComplexArray& a, int nmax, int nmay) {
  const int rows = a.rows(), columns = a.cols();
  ParallelFor(columns, TransformThreadCount(rows, columns), [&](int begin, int end) {
    for (int k = begin + 1; k <= end; ++k) {
      const int first = k <= nmay ? std::min(nmax, rows) : 0;
      std::fill(a.column(k) + first, a.column(k) + rows, Complex{});
    }
  });
}

// A held array of AX's shape for each component a half can leave present; one kept from an
// earlier split lens is used again.
HeldBeam Hold(EngineContext& context, bool firstHalfMoves) {
  HeldBeam held{context.mesh, context.beamst};
  EngineArrays& a = context.arrays;
  const MESH& mesh = context.mesh;
  const bool quasi = context.propstep.QUASIV;
  const auto filled = [&mesh](const ComplexArray& c) {
    return c.rows() == mesh.NMAX && c.cols() == mesh.NMAY;
  };
  const auto keep = [&](bool on, const ComplexArray& from, ComplexArray& to,
                        const ComplexArray& work, bool& take) {
    if (!on && !quasi) return false;
    if (to.rows() == from.rows() && to.cols() == from.cols()) {
      ClearOutsideCorner(to, on ? mesh.NMAX : 0, on ? mesh.NMAY : 0);
    } else if (!to.Allocate(from.rows(), from.cols())) {
      AbortRun(context, "ABORT: No memory for the split lens's copy of the beam");
    }
    take = on && !firstHalfMoves && filled(from) && filled(work);
    if (on && !take) CopyMeshCorner(from, to, mesh);
    return true;
  };
  held.x = keep(context.beamst.AXON, a.AX, a.HELDX, a.AZ, held.takeX);
  held.y = keep(context.beamst.AYON, a.AY, a.HELDY, a.WRKY, held.takeY);
  return held;
}

// After the first half's mapping, which left the incident components in AZ, WRKY.
void TakeHeldCopies(EngineContext& context, const HeldBeam& held) {
  EngineArrays& a = context.arrays;
  if (held.takeX) std::swap(a.AZ, a.HELDX);
  if (held.takeY) std::swap(a.WRKY, a.HELDY);
}

// One half; `held`, for the first, takes the copies of the incident beam its mapping leaves. The
// half's field is taken to space on its own axis, then moved by the half's offset from the
// halves' midpoint (mx, my): the same move, on the same field, wherever the lens stands. Only the
// sum of both halves is moved onto the midpoint, where what lands beyond the mesh is measured:
// each half alone sends the light of its straight edge across the whole focal mesh, which the
// other half's edge cancels where the two meet, and which a move of each half on its own would
// take beyond the mesh's edge by an amount that changed with where the lens stood.
void FocusHalf(EngineContext& context, const SplitLens& lens, double cut, float lcx, float lcy,
               double mx, double my, const HeldBeam* held = nullptr) {
  FocusByStationaryPhase(context, {lcx, lcy, lens.na, lens.fl}, cut);
  if (held != nullptr) TakeHeldCopies(context, *held);
  DivideMesh(context.mesh, lens.fl, lens.fl);
  PropagateLensSpectrum(context);
  const float ox = static_cast<float>(lcx - mx), oy = static_cast<float>(lcy - my);
  if (ox != 0.0f || oy != 0.0f) ReturnToLensAxis(context, ox, oy);
}

// The power of the present components and its first and second moments (LightMoments), about the
// point (-dx, -dy) of the mesh: as they stand once moved by (dx, dy) on a mesh without edges.
LightMoments MomentsMovedBy(const EngineContext& context, double dx, double dy) {
  const MESH& mesh = context.mesh;
  const EngineArrays& a = context.arrays;
  const bool on1 = context.beamst.AXON, on2 = context.beamst.AYON;
  std::vector<LightMoments> columns(static_cast<std::size_t>(mesh.NMAY) + 1);
  ForEachColumn(mesh, [&](int k) {
    LightMoments& sums = columns[k];
    const double v = double{mesh.Y(k)} + dy;
    for (int j = 1; j <= mesh.NMAX; ++j) {
      const double i = (on1 ? std::norm(std::complex<double>(a.AX(j, k))) : 0.0) +
                       (on2 ? std::norm(std::complex<double>(a.AY(j, k))) : 0.0);
      if (i == 0.0) continue;
      const double u = double{mesh.X(j)} + dx;
      sums.p += i;
      sums.x += i * u;
      sums.y += i * v;
      sums.xx += i * u * u;
      sums.yy += i * v * v;
    }
  });
  LightMoments all;
  for (int k = 1; k <= mesh.NMAY; ++k) all.Add(columns[k]);
  return all;
}

// What the move of the halves' sum onto their midpoint (cx, cy) kept and lost, measured on the
// field before and after it: a move by part of a pixel also rings where the focal mesh's edge
// cuts the light, and the ringing cleared beyond the edge is lost too. `widthChange` is the
// larger relative change of the second moment about the centroid along X and along Y.
struct SumMoved {
  MovedLight light;
  double widthChange = 0;
};

SumMoved MoveSumOntoMidpoint(EngineContext& context, float cx, float cy) {
  if (cx == 0.0f && cy == 0.0f) return {};
  const LightMoments before = MomentsMovedBy(context, cx, cy);
  ReturnToLensAxis(context, cx, cy);
  const LightMoments after = MomentsMovedBy(context, 0, 0);
  SumMoved moved;
  moved.light.dropped = std::max(0.0, before.p - after.p);
  moved.light.kept = before.p - moved.light.dropped;
  moved.light.sx = before.x;
  moved.light.sy = before.y;
  if (!(before.p > 0.0) || !(after.p > 0.0)) return moved;
  moved.widthChange = WidthChange(before, after);
  return moved;
}

// AX, AY (where present) plus the first half's result, which the held arrays hold.
void AddFirstHalf(EngineContext& context, bool on1, bool on2) {
  const MESH& mesh = context.mesh;
  EngineArrays& a = context.arrays;
  const auto add = [&](bool on, bool was, ComplexArray& to, const ComplexArray& from) {
    if (!on || !was) return;
    ParallelFor(mesh.NMAY, TransformThreadCount(mesh.NMAX, mesh.NMAY), [&](int begin, int end) {
      for (int k = begin + 1; k <= end; ++k) {
        Complex* column = to.column(k);
        const Complex* other = from.column(k);
        for (int j = 0; j < mesh.NMAX; ++j) column[j] += other[j];
      }
    });
  };
  add(context.beamst.AXON, on1, a.AX, a.HELDX);
  add(context.beamst.AYON, on2, a.AY, a.HELDY);
}

void SwapHeld(EngineContext& context, const HeldBeam& held) {
  EngineArrays& a = context.arrays;
  if (held.x) std::swap(a.AX, a.HELDX);
  if (held.y) std::swap(a.AY, a.HELDY);
}

bool DefinesSplitLens(const std::array<float, 2>& values) {
  return lens_rules::FocusingLensDefined(values[0], values[1]);
}

float AskSplittingAngle(EngineContext& context) {
  auto seen = std::make_shared<float>();
  return ReadReal(context, {.prompt = "     Orientation angle of the splitting line (Theta): ",
                            .check =
                                [seen](const float& theta) {
                                  *seen = theta;
                                  return IsOrientationAngle(theta);
                                },
                            .checkFileValues = true,
                            .onFileRefusal = RefuseLensValuesAs([seen] {
                              return "Splitting line " + NamedValue("THETA", *seen) + " " +
                                     kOrientationNeeded;
                            })});
}

// The width of the strip that both halves cover, each reaching NA FL about its centre; 0 when
// they do not overlap. The upper half lies on the side of its centre's splitting line that the
// normal (-sin a, cos a) points to, the lower half on the other side of its own: when the lower
// half's line lies beyond the upper half's, the strip between them belongs to both.
double OverlapWidth(const SplitLens& lens) {
  const double a = DegreesToRadians(lens.theta);
  const double dx = double{lens.lcx2} - lens.lcx1, dy = double{lens.lcy2} - lens.lcy1;
  const double width = dy * std::cos(a) - dx * std::sin(a);
  const double reach = 2.0 * double{lens.na} * lens.fl;
  if (!(width > 0.0) || !(std::hypot(dx, dy) < reach)) return 0.0;
  return width;
}

}  // namespace

void FocusSplitLens(EngineContext& context, const SplitLens& lens) {
  PROPSTEP& step = context.propstep;
  step.FL = lens.fl;
  step.ZDIR = 1.0f;
  const double na = lens.na, fl = lens.fl;
  double dguide = 0.1 * fl * na;
  const double g = std::tan(std::asin(na)) * std::fabs(double{step.ZPROP} - fl);
  if (g != 0.0) dguide = std::min(0.5 * fl / g, dguide);
  ShowGuidePair(context, static_cast<float>(dguide), static_cast<float>(10.0 * na * fl), lens.fl);
  if (context.io.console != nullptr) context.io.console->WriteRecord(Window::kDialogue, "");
  step.LENSON = step.LENSFL = true;
  step.QWX = step.QWY = 1.0f;
  const double upper = DegreesToRadians(lens.theta);

  const IncidentWidths incident = MeasureIncidentWidths(context);
  ShowLensNote(context, 670);
  HeldBeam held = Hold(context, lens.lcx1 != 0.0f || lens.lcy1 != 0.0f);
  // The midpoint between the halves, onto which their sum is moved at the end.
  const double mx = (double{lens.lcx1} + lens.lcx2) / 2, my = (double{lens.lcy1} + lens.lcy2) / 2;
  FocusHalf(context, lens, upper, lens.lcx1, lens.lcy1, mx, my, &held);
  // The first result goes into the held arrays, the incident beam comes back.
  ShowLensNote(context, 670);
  SwapHeld(context, held);
  const bool on1 = context.beamst.AXON, on2 = context.beamst.AYON;
  ShowLensNote(context, 680);
  std::swap(context.mesh, held.mesh);
  context.beamst = held.beamst;
  FocusHalf(context, lens, upper + kPi, lens.lcx2, lens.lcy2, mx, my);
  ShowLensNote(context, 680);
  AddFirstHalf(context, on1, on2);
  // The sum of both halves, about their midpoint, is the centred lens's field: moved onto the
  // midpoint, what lands beyond the mesh's edge is what this place loses, and it changes the
  // second moments too, the straight edges' light reaching across the whole mesh.
  const float cx = static_cast<float>(mx), cy = static_cast<float>(my);
  const SumMoved moved = MoveSumOntoMidpoint(context, cx, cy);
  ClearCurvature(context.beamst);
  RefuseUnheldPlane(context, incident,
                    {.fx = fl,
                     .fy = fl,
                     .z = step.ZPROP,
                     .mappingTolerance = kDebyeModelTolerance,
                     .fl = lens.fl,
                     .zLine = step.ZPROP});
  // The line named is that of the half farther from the origin; the origin would best stand
  // between the two.
  const bool lower = std::hypot(lens.lcx2, lens.lcy2) > std::hypot(lens.lcx1, lens.lcy1);
  RefuseFocusBeyondMesh(
      context,
      lower ? LensCentre{"Lower half:  LCX,LCY", lens.lcx2, lens.lcy2, lens.lowerLine, cx, cy}
            : LensCentre{"Upper half:  LCX,LCY", lens.lcx1, lens.lcy1, lens.upperLine, cx, cy},
      moved.light, moved.widthChange);
}

int ApplySplitLens(EngineContext& context) {
  if (context.modes.ATTENDED) ShowMessage(context, 660);
  SplitLens lens;
  lens.theta = AskSplittingAngle(context);
  const auto [na, fl] = AskApertureAndFocalLength(
      context, DefinesSplitLens, "do not define a split lens (0 < NA < 1 and FL > 0 needed)");
  lens.na = na;
  lens.fl = fl;
  const auto [lcx1, lcy1] =
      ReadRealPair(context, {.prompt = "     Center coordinates for upper half-lens (LCX1,LCY1):"});
  lens.upperLine = CommandLineJustRead(context);
  const auto [lcx2, lcy2] =
      ReadRealPair(context, {.prompt = "     Center coordinates for lower half-lens (LCX2,LCY2):"});
  lens.lowerLine = CommandLineJustRead(context);
  lens.lcx1 = lcx1;
  lens.lcy1 = lcy1;
  lens.lcx2 = lcx2;
  lens.lcy2 = lcy2;
  LogValues(context,
            "5X, \"THETA=\", F6.2, 5X, \"FL=\", F12.2, 5X, \"NA=\", F6.3, /, /, 5X, "
            "\"(LCX1,LCY1)=(\", F8.2, \",\", F8.2, \")\", /, 5X, \"(LCX2,LCY2)=(\", F8.2, \",\", "
            "F8.2, \")\"",
            {lens.theta, fl, na, lcx1, lcy1, lcx2, lcy2});
  // Overlapping halves add the strip's light twice; the lens is computed as given.
  if (const double overlap = OverlapWidth(lens); overlap > 0.0) {
    LogValues(context,
              "5X, \"Warning: the half-lenses overlap in a strip of width=\", F10.2, "
              "\" along the splitting line;\", /, 5X, \"the light there passes through both "
              "halves and is counted twice\"",
              {static_cast<float>(overlap)});
  }
  const float cx = (lcx1 + lcx2) / 2, cy = (lcy1 + lcy2) / 2;
  const double reach = double{na} * fl + DistanceFromCurvatureCentre(context.beamst, cx, cy);
  if (CheckLensSampling(context, reach, kAbortMessage) == SamplingVerdict::kCancel) return 1;
  WriteEchoLine(context, "THETA", "1P, G16.8", {lens.theta});
  EchoApertureAndFocalLength(context, na, fl);
  WriteEchoLine(context, "Upper half:  LCX,LCY", "1P, 2G16.8", {lcx1, lcy1});
  WriteEchoLine(context, "Lower half:  LCX,LCY", "1P, 2G16.8", {lcx2, lcy2});
  PROPSTEP& step = context.propstep;
  step.FL = fl;
  step.PROPZ = true;
  AskPropagationDistance(context, step.ZPROP, step.PROPZ);
  AskScalarOrQuasiVector(context, step.QUASIV);
  FocusSplitLens(context, lens);
  return 0;
}

}  // namespace lumavert
