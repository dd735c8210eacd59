// The shift and the rotation are the decentring step of the propagation kit, shown with this
// option's own notes. The tilt takes the spectrum between its samples through the band-limited
// spectrum (band_limited_sampler.h), exact for light anywhere on the mesh: a beam of 1/e radius
// LMAX/10 has only about three spectral samples per 1/e radius, and a beam off the centre carries
// a phase ramp across them that short kernels pass with a gain or loss. The tilted spectrum is
// laid on a mesh as long as the tilted footprint needs, so that the transform back leaves the
// light that lands beyond the mesh there, and the mesh keeps what lands on it. The rotation
// matrix and the obliquities are taken in double precision.
#include "engine/waveoptics/coordinate_change.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdio>
#include <string>
#include <vector>

#include "common/numbers.h"
#include "engine/core/message_catalogue.h"
#include "engine/core/option_answers.h"
#include "engine/core/parameter_input.h"
#include "engine/core/session_files.h"
#include "engine/platform/complex_product.h"
#include "engine/waveoptics/band_limited_sampler.h"
#include "engine/waveoptics/fourier_transform.h"
#include "engine/waveoptics/mesh_geometry.h"
#include "engine/waveoptics/phase_ramp_move.h"
#include "engine/waveoptics/propagation_steps.h"

namespace lumavert {
namespace {

using Pair = std::array<float, 2>;
using Triple = std::array<float, 3>;

// The decentring kit step with its note replaced by this option's own.
PropagationRecords RecordsWithNote(EngineContext& context, int messageId) {
  PropagationRecords records = PropagationRecordsOf(context);
  records.notice = [&context, messageId](int) { ShowMessage(context, messageId); };
  return records;
}

void ShiftCoordinates(EngineContext& context) {
  if (context.modes.ATTENDED) ShowMessage(context, 330);
  const Pair centre = ReadRealPair(
      context, {.prompt = "     Enter coordinates of new center (Xc,Yc): ", .echo = "Xc,Yc"});
  LogValues(context,
            "5X, \"Shift center of coordinates to (Xc=\", E12.6, \", Yc=\", E12.6, \")\", /",
            {centre[0], centre[1]});
  EngineArrays& a = context.arrays;
  // The ramp needs work arrays of its own; without them the beam would be left half moved.
  if (!ShiftBeamOrigin(RecordsWithNote(context, 340), a.AX, a.AY, a.AZ, a.WRKY, centre[0],
                       centre[1])) {
    AbortRun(context,
             "ABORT: The mesh cannot carry the shift (NMAX=" + std::to_string(context.mesh.NMAX) +
                 ", NMAY=" + std::to_string(context.mesh.NMAY) + ")");
  }
}

// The angle as logged: three decimals, in a field that holds any angle a command file brings.
void LogRotation(EngineContext& context, float theta) {
  const bool fixed = std::fabs(theta) < 99999.9995f;
  LogValues(context,
            std::string("5X, \"Rotate XY-plane around the Z-axis by Theta=\", ") +
                (fixed ? "F9.3" : "1P, E12.5"),
            {theta});
}

void RotateCoordinates(EngineContext& context) {
  if (context.modes.ATTENDED) ShowMessage(context, 400);
  const float theta = ReadReal(context, {.prompt = "     Enter rotation angle (Theta): ",
                                         .echo = "Theta",
                                         .check = [](float t) { return t >= 0 && t <= 360; }});
  LogRotation(context, theta);
  // Whole turns are no turn at all; the remainder keeps the sign, so a negative angle from a
  // command file turns the other way.
  const float turn = std::fmod(theta, 360.0f);
  if (turn == 0.0f) return;
  EngineArrays& a = context.arrays;
  ApplyLensDecentring(RecordsWithNote(context, 410), a.AX, a.AY, a.AZ, a.WRKY, 0, 0, turn);
}

// The points along axis 0 (X') or 1 (Y') of the mesh the tilted spectrum is laid on, so that the
// transform back leaves the light that lands beyond the mesh there: light along the old Z from
// the mesh's corners meets the new plane within `reach` of its centre, and the mesh holds that
// and its own length again and a quarter beyond, because light from the mesh's edges in
// directions near the new plane (which the obliquity w/w' weights up) lands farther still,
// thinly, and would come back round a shorter period (by 5e-3 of the power of an s-polarized beam
// at 0.3 LMAX, tilted by 30 degrees, at LMAX/w = 10, where the mesh cuts it at 2w; by 1e-6 with
// this one). As LandingMeshPoints counts them.
int LandingPoints(const TiltMatrix& r, const MESH& mesh, int axis) {
  return LandingMeshPoints(axis == 0 ? mesh.NMAX : mesh.NMAY,
                           LandingReach(mesh.LMAX, mesh.LMAY, r[2], r[2], r, axis));
}

// The share of the turned power whose landing the mesh need not hold: it lands thinly, and only
// the part of it that comes round onto the mesh reaches the result.
constexpr double kFarShare = 1e-6;

bool AnglesInRange(const Triple& v) {
  return v[0] > 0 && v[0] < 90 && v[1] >= 0 && v[1] < 360 && v[2] >= 0 && v[2] < 360;
}

// 0 when done, 1 when abandoned.
int TiltCoordinates(EngineContext& context) {
  if (context.modes.ATTENDED) ShowMessage(context, 20);
  const BEAMST& beamst = context.beamst;
  const BSTATS& stats = context.bstats;
  const float radius = 2 * stats.DIAM + std::hypot(stats.CENX - beamst.XC, stats.CENY - beamst.YC);
  if (beamst.CR != 0.0 && !CurvatureSamplingAccepted(context, radius, 34)) return 1;
  const MESH& mesh = context.mesh;
  const Triple v =
      ReadRealTriple(context, {.prompt = "     Orientation of new coordinates (Theta0,Phi0,Psi0): ",
                               .echo = "Theta0,Phi0,Psi0",
                               .check = [&context, &mesh](const Triple& t) {
                                 if (!AnglesInRange(t)) return false;
                                 if (TiltFitsMesh(TiltRotation({t[0], t[1], t[2]}), mesh))
                                   return true;
                                 ShowMessage(context, 30);
                                 return false;
                               }});
  const TiltMatrix r = TiltRotation({v[0], v[1], v[2]});
  LogValues(context,
            "/, 5X, \"Tilt coordinates through the following Euler angles:\", /, 7X, "
            "\"(Theta0=\", F8.4, \", Phi0=\", F8.4, \", Psi0=\", F8.4, \")\", /",
            {v[0], v[1], v[2]});
  if (!TiltFitsMesh(r, mesh)) RefuseDirectionOffAxis(context, r[0][2], r[1][2]);
  ShowMessage(context, 40);
  EngineArrays& a = context.arrays;
  if (!TiltBeam(PropagationRecordsOf(context), a.AX, a.AY, a.AZ, a.WRKY, r, context.bstats)) {
    AbortRun(context, "ABORT: The mesh cannot carry the tilt (NMAX=" + std::to_string(mesh.NMAX) +
                          ", NMAY=" + std::to_string(mesh.NMAY) + ")");
  }
  return 0;
}

char ReadChangeLetter(EngineContext& context) {
  return ReadKeyword(context,
                     {.prompt = "     Shift, Rotate, or Tilt coordinate system (S/R/T)? ",
                      .echo = "Shift/Rotate/Tilt",
                      .check = IsOneOf("SRT"),
                      .checkFileValues = true,
                      .onFileRefusal =
                          [](EngineContext& c) {
                            ShowMessage(c, 390);
                            RefuseCommandValue(c, "Unknown coordinate change (not S, R or T)");
                          }},
                     1)[0];
}

}  // namespace

TiltMatrix TiltRotation(const EulerAngles& angles) {
  const double theta = WithinOneTurn(angles.theta0) * kRadiansPerDegree;
  const double phi = WithinOneTurn(angles.phi0) * kRadiansPerDegree;
  const double alpha = phi - WithinOneTurn(angles.psi0) * kRadiansPerDegree;
  const double st = std::sin(theta), ct = std::cos(theta);
  const double sp = std::sin(phi), cp = std::cos(phi);
  const double sa = std::sin(alpha), ca = std::cos(alpha);
  return {{{sa * sp + ca * cp * ct, ca * sp * ct - sa * cp, -ca * st},
           {sa * cp * ct - ca * sp, ca * cp + sa * sp * ct, -sa * st},
           {cp * st, sp * st, ct}}};
}

void RefuseDirectionOffAxis(EngineContext& context, double x, double y) {
  const MESH& mesh = context.mesh;
  // A component that rounding alone leaves (3e-17 of a turn about the other axis) shows as 0.
  const auto shown = [](double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", std::fabs(value) < 1e-9 ? 0.0 : value);
    return std::string(text);
  };
  AbortRun(context, "Error: Unacceptable deviation of beam direction from Z': it leans by " +
                        shown(std::fabs(x)) + " along X' and " + shown(std::fabs(y)) +
                        " along Y', where the mesh holds up to 0.75*NMAXH/LMAX = " +
                        shown(0.75 * mesh.NMAXH / mesh.LMAX) +
                        " and 0.75*NMAYH/LMAY = " + shown(0.75 * mesh.NMAYH / mesh.LMAY) +
                        " (three quarters of the highest direction sine it samples): tilt by "
                        "less, or sample the beam more finely (more points NMAX,NMAY over the "
                        "same LMAX,LMAY)");
}

bool TiltFitsMesh(const TiltMatrix& r, const MESH& mesh) {
  if (!(mesh.LMAX > 0.0f) || !(mesh.LMAY > 0.0f)) return false;
  return std::fabs(r[0][2]) <= 0.75 * mesh.NMAXH / mesh.LMAX &&
         std::fabs(r[1][2]) <= 0.75 * mesh.NMAYH / mesh.LMAY;
}

void TurnSpectrum(const MESH& incident, const MESH& turned, const TiltMatrix& r,
                  const BandLimitedSpectrum& spectrum, ComplexArray& az, ComplexArray& wrky) {
  const double halfX = incident.LMAX / 2.0;
  const double halfY = incident.LMAY / 2.0;
  ForEachColumn(turned, [&](int k) {
    const double v1 = turned.Y(k);
    std::fill_n(az.column(k), turned.NMAX, Complex{});
    std::fill_n(wrky.column(k), turned.NMAX, Complex{});
    for (int j = 1; j <= turned.NMAX; ++j) {
      const double u1 = turned.X(j);
      const double w1Squared = 1.0 - u1 * u1 - v1 * v1;
      if (w1Squared <= 0.0) continue;
      const double w1 = std::sqrt(w1Squared);
      const double u = r[0][0] * u1 + r[1][0] * v1 + r[2][0] * w1;
      const double v = r[0][1] * u1 + r[1][1] * v1 + r[2][1] * w1;
      const double w = r[0][2] * u1 + r[1][2] * v1 + r[2][2] * w1;
      if (w <= 0.0 || std::fabs(u) >= halfX || std::fabs(v) >= halfY) continue;
      const auto [s1, s2] = spectrum.At(u, v);
      const std::complex<double> e1 = s1, e2 = s2;
      const std::complex<double> ez = -(u * e1 + v * e2) / w;
      const double scale = w / w1;
      az(j, k) = Complex(scale * DotField(r[0], e1, e2, ez));
      wrky(j, k) = Complex(scale * DotField(r[1], e1, e2, ez));
    }
  });
}

bool ShiftBeamOrigin(PropagationRecords records, ComplexArray& a1, ComplexArray& a2,
                     ComplexArray& b1, ComplexArray& b2, float xs, float ys) {
  MESH& mesh = records.mesh;
  BEAMST& beamst = records.beamst;
  const bool fits =
      (!beamst.AXON || CornerFits(a1, mesh)) && (!beamst.AYON || CornerFits(a2, mesh));
  if ((xs == 0.0f && ys == 0.0f) || !(beamst.AXON || beamst.AYON) || !fits ||
      MovesByWholePixels(mesh, xs, ys)) {
    ApplyLensDecentring(records, a1, a2, b1, b2, xs, ys, 0);
    return true;
  }
  if (records.notice) records.notice(350);
  if (!MoveFieldByPhaseRamp(mesh, beamst, a1, a2, xs, ys)) return false;
  if (beamst.CR == 0.0) return true;
  beamst.XC = static_cast<float>(static_cast<double>(beamst.XC) - xs);
  beamst.YC = static_cast<float>(static_cast<double>(beamst.YC) - ys);
  return true;
}

bool TiltBeam(PropagationRecords records, ComplexArray& ax, ComplexArray& ay, ComplexArray& az,
              ComplexArray& wrky, const TiltMatrix& r, const BSTATS& stats) {
  MESH& mesh = records.mesh;
  BEAMST& beamst = records.beamst;
  if (!CornerFits(ax, mesh) || !CornerFits(ay, mesh) || !CornerFits(az, mesh) ||
      !CornerFits(wrky, mesh) || !(mesh.LMAX > 0.0f) || !(mesh.LMAY > 0.0f)) {
    return false;
  }
  if (beamst.CR != 0.0) {
    ApplyApertureAndCurvature(records, ax, ay, stats.CENX, stats.CENY, 2 * stats.DIAM, true);
  }
  const TransformNotice notice = TransformNoticeOf(records);
  if (notice) notice();
  BandLimitedSpectrum spectrum(records.work != nullptr ? &records.work->fine : nullptr);
  if (!spectrum.FromField(mesh, beamst.AXON ? &ax : nullptr, beamst.AYON ? &ay : nullptr)) {
    return false;
  }
  // The tilted frame's spectrum on a mesh long enough to hold where the light lands, so that what
  // lands beyond the mesh is dropped instead of coming back at the opposite edge.
  MESH extended;
  ComplexArray ownX, ownY;
  ComplexArray& turnedX = records.work != nullptr ? records.work->landX : ownX;
  ComplexArray& turnedY = records.work != nullptr ? records.work->landY : ownY;
  const auto turn = [&](int pointsX, int pointsY) {
    extended.Set(pointsX, pointsY, static_cast<float>(pointsX * static_cast<double>(mesh.DX)),
                 static_cast<float>(pointsY * static_cast<double>(mesh.DY)));
    if (!LandingArrays(extended.NMAX, extended.NMAY, turnedX, turnedY)) return false;
    TurnSpectrum(ReciprocalMesh(mesh), ReciprocalMesh(extended), r, spectrum, turnedX, turnedY);
    return true;
  };
  // A field the mesh's edge cuts is landed on a longer mesh along both axes: the obliquity
  // spreads the light of the cut on either side of it, along the axis the tilt leaves alone as
  // well, and a mesh of the field's own length would bring the part beyond the edge round. Where
  // the band reaches the old frame's plane (w = 0, at direction sines from cos(theta) on in the
  // new frame), the turned spectrum ends there sharply (its X', Y' parts take a finite share of
  // the light grazing the old plane), and the cut's light falls off only as the distance: as
  // kConeEdgeMargin says.
  const bool cut =
      FieldCutByMeshEdge(mesh, beamst.AXON ? &ax : nullptr, beamst.AYON ? &ay : nullptr);
  const bool coneInBand =
      std::max(mesh.NMAXH / mesh.LMAX, mesh.NMAYH / mesh.LMAY) > 0.98 * std::fabs(r[2][2]);
  // A sharp field near the edge (FieldNearMeshEdge) sends its band-limited tail past it: that
  // too lands on a longer mesh, without the cone's margin; so does one sharp enough that its tail
  // reaches the edge from wherever it lies (FieldNearBandEdge), so that a scene and its twin moved
  // across the mesh land alike.
  const bool near =
      cut || FieldNearMeshEdge(mesh, beamst.AXON ? &ax : nullptr, beamst.AYON ? &ay : nullptr) ||
      FieldNearBandEdge(mesh, beamst, ax, ay);
  const auto points = [&](int axis) {
    const int n = axis == 0 ? mesh.NMAX : mesh.NMAY;
    const double reach = 1 + 2.0 / n + (cut && coneInBand ? kConeEdgeMargin : 0.0);
    return std::max(LandingPoints(r, mesh, axis), near ? LandingMeshPoints(n, reach) : n);
  };
  if (!turn(points(0), points(1))) return false;
  // The directions near the new plane, which the obliquity weights up, land farther than the
  // footprint: where their light would come round onto the mesh, the mesh is made as long as
  // they need and the spectrum turned again.
  const std::optional<LandingCorners> corners =
      CornersOnSurface(mesh.LMAX, mesh.LMAY, {0, 0, 1}, r);
  if (corners) {
    const std::array<double, 2> reach = SpectrumReach(ReciprocalMesh(extended), turnedX, turnedY,
                                                      *corners, mesh.LMAX, mesh.LMAY, kFarShare);
    const int pointsX = std::max(extended.NMAX, HoldingMeshPoints(mesh.NMAX, reach[0]));
    const int pointsY = std::max(extended.NMAY, HoldingMeshPoints(mesh.NMAY, reach[1]));
    if ((pointsX > extended.NMAX || pointsY > extended.NMAY) && !turn(pointsX, pointsY)) {
      return false;
    }
    // What lands beyond the longer mesh would come round: it is dropped instead.
    DropLightBeyondReach(
        ReciprocalMesh(extended), turnedX, turnedY, *corners, mesh.LMAX, mesh.LMAY,
        {HeldReach(mesh.NMAX, extended.NMAX), HeldReach(mesh.NMAY, extended.NMAY)});
  }
  if (notice) notice();
  if (!LandOnMesh(extended, mesh, turnedX, turnedY, ax, ay)) return false;
  beamst.AXON = beamst.AYON = true;
  return true;
}

int ChangeCoordinateSystem(EngineContext& context) {
  RecordedBlock block(context);
  ShowMessage(context, 320);
  if (context.modes.ATTENDED) ShowMessage(context, 325);
  const char change = ReadChangeLetter(context);
  if (change == 'S') {
    ShiftCoordinates(context);
  } else if (change == 'R') {
    RotateCoordinates(context);
  } else if (TiltCoordinates(context) == 1) {
    // Nothing of the abandoned block stays in the recording: headings and the S/R/T line.
    block.Cancel();
    return 2;
  }
  return 1;
}

}  // namespace lumavert
