/*
 * Measures the peak of the intensity map and its width at half the peak along directions the user
 * gives, and saves the results in SIGNAL. MeasurePeakAndFwhm first settles which map WRKY holds
 * and takes the peak from BSTATS. For each direction it then calls FullWidth, which adds two
 * HalfWidth searches that sample the map through MapValue. WRKY and the peak in BSTATS belong to
 * the shared engine state, so a map with Z that must be overwritten is copied first and put back
 * when the user returns to the menu.
 */
#include "engine/analysis/peak_and_fwhm.h"

#include <cmath>
#include <string>
#include <vector>

#include "common/numbers.h"
#include "engine/analysis/signal_ids.h"
#include "engine/core/message_catalogue.h"
#include "engine/core/option_answers.h"
#include "engine/core/parameter_input.h"
#include "engine/core/session_files.h"
#include "engine/platform/console.h"
#include "engine/waveoptics/longitudinal_component.h"

namespace lumavert {
namespace {
// The search gives up once its two ends are this close, measured as |dx| + |dy| in the length unit
// of the mesh.
constexpr double kBracket = 1e-6;
// Allowed distance of map/peak from one half: a ratio between 0.499 and 0.501 counts as half
// height.
constexpr double kHalfTolerance = 0.001;
// Far more than the ~31 halvings from the mesh diagonal down to the bracket.
constexpr int kMaxSteps = 200;

// The Z-inclusive map and peak, kept while a measurement without Z overwrites them.
struct KeptMap {
  // Packed column after column, NMAX values for each of the NMAY columns.
  std::vector<Complex> wrky;
  float peak = 0, xpeak = 0, ypeak = 0;
};

KeptMap KeepMap(const EngineContext& context) {
  const MESH& mesh = context.mesh;
  KeptMap kept{{}, context.bstats.PEAK, context.bstats.XPEAK, context.bstats.YPEAK};
  kept.wrky.reserve(static_cast<std::size_t>(mesh.NMAX) * static_cast<std::size_t>(mesh.NMAY));
  for (int k = 1; k <= mesh.NMAY; ++k) {
    const Complex* column = context.arrays.WRKY.column(k);
    kept.wrky.insert(kept.wrky.end(), column, column + mesh.NMAX);
  }
  return kept;
}

// NMAX and NMAY must be the same as when KeepMap ran, because the packed copy carries no sizes of
// its own.
void RestoreMap(EngineContext& context, const KeptMap& kept) {
  const MESH& mesh = context.mesh;
  auto from = kept.wrky.begin();
  for (int k = 1; k <= mesh.NMAY; ++k, from += mesh.NMAX) {
    std::copy(from, from + mesh.NMAX, context.arrays.WRKY.column(k));
  }
  context.bstats.PEAK = kept.peak;
  context.bstats.XPEAK = kept.xpeak;
  context.bstats.YPEAK = kept.ypeak;
}

// The map at (x, y); nothing off the mesh (the last column and row included).
std::optional<double> MapValue(const ComplexArray& map, const MESH& mesh, double x, double y) {
  // Finds the pixel below a position and the fraction of a step beyond it. Truncation goes toward
  // zero, so a negative position takes one more step down: with step 0.5 and half 4, -0.75 gives t
  // = -1.5, whole = -2, fraction 0.5 and cell 3, midway between the pixels at -1 and -0.5. A
  // negative position exactly on a pixel gets the cell below with fraction 1, which yields that
  // pixel's own value.
  const auto locate = [](double position, double step, int half, int& cell, double& fraction) {
    const double t = position / step;
    double whole = std::trunc(t);
    if (position < 0) whole -= 1;
    fraction = t - whole;
    cell = static_cast<int>(whole) + half + 1;
  };
  int c = 0, r = 0;
  double fx = 0, fy = 0;
  locate(x, mesh.DX, mesh.NMAXH, c, fx);
  locate(y, mesh.DY, mesh.NMAYH, r, fy);
  // The interpolation also reads column c + 1 and row r + 1, so a point in the last column or row
  // has no neighbour to use.
  if (c < 1 || r < 1 || c >= mesh.NMAX || r >= mesh.NMAY) return std::nullopt;
  const auto w = [&map](int j, int k) { return static_cast<double>(map(j, k).real()); };
  return (1 - fx) * ((1 - fy) * w(c, r) + fy * w(c, r + 1)) +
         fx * ((1 - fy) * w(c + 1, r) + fy * w(c + 1, r + 1));
}

void ShowFailure(EngineContext& context, float theta) {
  context.io.console->Tone();
  ShowAndLogValues(context,
                   "/, 10X, \"Failure: FWHM at Theta=\", F6.2, \" cannot be computed\", /, "
                   "10X, A, /",
                   {theta, std::string(48, '*')});
}

bool Attended(const EngineContext& context) { return context.modes.ATTENDED; }

}  // namespace

MapPeak WriteIntensityMap(const MESH& mesh, const BEAMST& beamst, const ComplexArray& ax,
                          const ComplexArray& ay, ComplexArray& wrky) {
  float peak = 0;
  int pj = mesh.NMAXH + 1, pk = mesh.NMAYH + 1;
  for (int k = 1; k <= mesh.NMAY; ++k) {
    for (int j = 1; j <= mesh.NMAX; ++j) {
      float value = 0;
      if (beamst.AXON) value += std::norm(ax(j, k));
      if (beamst.AYON) value += std::norm(ay(j, k));
      value *= beamst.NVIRON;
      wrky(j, k) = Complex(value, 0.0f);
      // A NaN pixel can never become the peak, since the comparison is false for it.
      if (value > peak) {
        peak = value;
        pj = j;
        pk = k;
      }
    }
  }
  return {peak, mesh.X(pj), mesh.Y(pk)};
}

// Bisection along a ray from the peak. The point a stays where the map is above half the peak, b
// stays where it is below or off the mesh, and their midpoint replaces one of them at each step.
// If the map crosses half height several times, the midpoints decide which crossing is found, so
// it need not be the nearest.
std::optional<double> HalfWidth(const ComplexArray& map, const MESH& mesh, const MapPeak& peak,
                                float theta, int side) {
  // Written as a negation so that a NaN peak is refused too; the division by the peak below
  // depends on this.
  if (!(peak.value > 0)) return std::nullopt;
  const double angle = static_cast<double>(DegreesToRadiansF(WithinOneTurn(theta)));
  const double length = std::hypot(static_cast<double>(mesh.LMAX), mesh.LMAY);
  // Side 1 gives -0.5 and side 2 gives +0.5, so b starts half a mesh diagonal from the peak: on a
  // 400 by 300 mesh the diagonal is 500 and b lies 250 away.
  const double f = side - 1.5;
  double ax = peak.x, ay = peak.y;
  double bx = ax + f * length * std::cos(angle), by = ay + f * length * std::sin(angle);
  for (int step = 0; step < kMaxSteps; ++step) {
    if (std::fabs(bx - ax) + std::fabs(by - ay) < kBracket) return std::nullopt;
    const double mx = (ax + bx) / 2, my = (ay + by) / 2;
    const std::optional<double> v = MapValue(map, mesh, mx, my);
    // A midpoint off the mesh counts as too far out. If the map stays above half height up to the
    // edge, the ends close in on that edge and the search returns nothing.
    if (!v) {
      bx = mx;
      by = my;
      continue;
    }
    // With a peak of 8 and a map value of 4.004, g is 0.0005 and the midpoint is accepted.
    const double g = *v / peak.value - 0.5;
    if (std::fabs(g) < kHalfTolerance) return std::hypot(mx - peak.x, my - peak.y);
    if (g > 0) {
      ax = mx;
      ay = my;
    } else {
      bx = mx;
      by = my;
    }
  }
  return std::nullopt;
}

std::optional<double> FullWidth(const ComplexArray& map, const MESH& mesh, const MapPeak& peak,
                                float theta) {
  const std::optional<double> first = HalfWidth(map, mesh, peak, theta, 1);
  if (!first) return std::nullopt;
  const std::optional<double> second = HalfWidth(map, mesh, peak, theta, 2);
  if (!second) return std::nullopt;
  return *first + *second;
}

// A command file must supply the answers in the order they are read here: the Z answer, three IDs,
// then for each width the letter C, the angle and one ID, and at last R.
int MeasurePeakAndFwhm(EngineContext& context) {
  ShowMessage(context, 1130);
  ShowMessage(context, context.beamst.AZON ? 1132 : 1134);
  if (Attended(context)) ShowMessage(context, 1140);
  std::string withZ =
      ReadKeyword(context,
                  {.prompt = "     Include Z-component of polarization (Y/N)? ",
                   .check = IsOneOf("YN"),
                   .checkFileValues = true,
                   .onFileRefusal = CommandValueRefusal("The Z-component answer is not Y or N")},
                  1);
  // If AZON is still off after the computation, there is no map with Z to measure. The answer then
  // becomes N, so that the messages and the recorded line describe the map really used.
  if (!context.beamst.AZON && withZ == "Y") {
    ComputeLongitudinalComponent(context);
    if (!context.beamst.AZON) {
      ShowMessage(context, 1143);
      withZ = "N";
    }
  }
  // Filled only when a map with Z is about to be overwritten, so its presence alone decides
  // whether R restores anything.
  std::optional<KeptMap> kept;
  if (withZ == "N") {
    if (context.beamst.AZON) {
      ShowMessage(context, 1144);
      kept = KeepMap(context);
    }
    ShowMessage(context, 45);
    const MapPeak peak = WriteIntensityMap(context.mesh, context.beamst, context.arrays.AX,
                                           context.arrays.AY, context.arrays.WRKY);
    context.bstats.PEAK = peak.value;
    context.bstats.XPEAK = peak.x;
    context.bstats.YPEAK = peak.y;
  }
  // With Y nothing was written above, so this is the peak that came with the map with Z.
  const MapPeak peak{context.bstats.PEAK, context.bstats.XPEAK, context.bstats.YPEAK};
  const std::string rule70(70, '_');
  for (const std::string& record :
       FormatRecords("/, 5X, A, /, 5X, \"Peak Intensity=\", E9.3, 3X, \"XPEAK=\", F14.2, 3X, "
                     "\"YPEAK=\", F14.2, /, 5X, A",
                     {rule70, peak.value, peak.x, peak.y, rule70})
           .records) {
    context.io.console->WriteRecord(Window::kDialogue, record);
  }
  Console& console = *context.io.console;
  const std::vector<int> ids = ReadSignalIdsAfter(
      context, "     Save Peak Intensity, XPEAK, YPEAK in SIGNAL array by entering their",
      "     respective ID numbers in the range [0-99] (ID1,ID2,ID3): ", 3, 3, "3I3");
  std::array<float, 100>& signal = context.sigtab.SIGNAL;
  // SIGNAL has 100 elements, so the IDs must lie in 0 to 99. With equal IDs the later value stays:
  // 5, 5, 7 leaves XPEAK in S(5).
  signal[static_cast<std::size_t>(ids[0])] = peak.value;
  signal[static_cast<std::size_t>(ids[1])] = peak.x;
  signal[static_cast<std::size_t>(ids[2])] = peak.y;
  ShowMessage(context, withZ == "Y" ? 1148 : 1149);
  LogValues(context,
            "5X, \"Peak Intensity=\", E9.3, 3X, \"XPEAK=\", F14.2, 3X, \"YPEAK=\", F14.2, /, "
            "5X, \"Peak Intensity, XPEAK,YPEAK saved in SIGNAL array as S(\", I2, \"), S(\", I2, "
            "\"), S(\", I2, \")\"",
            {peak.value, peak.x, peak.y, ids[0], ids[1], ids[2]});
  WriteEchoLine(context, "Include Z-component", "A1", {withZ});
  WriteEchoLine(context, "ID numbers of PEAK I,X,Y", "3I5", {ids[0], ids[1], ids[2]});

  for (;;) {
    console.WriteRecord(Window::kDialogue, "");
    const std::string action =
        ReadKeyword(context,
                    {.prompt = "     Compute FWHM of the beam or return to menu (C/R)? ",
                     .check = IsOneOf("CR")},
                    1);
    if (action == "R") {
      if (kept) {
        ShowMessage(context, 1146);
        RestoreMap(context, *kept);
      }
      WriteEchoLine(context, "Compute/Return", "A1", {std::string("R")});
      return 1;
    }
    // Both 0 and 180 are accepted; they name the same line with the two sides exchanged.
    const float theta =
        ReadReal(context, {.prompt = "     Direction along which FWHM is measured (Theta:0-180): ",
                           .check = [](const float& t) { return t >= 0 && t <= 180; }});
    // An empty mesh (a TRAY whose rays all missed, a frame that caught nothing) has no width:
    // its FWHM is 0, as every other result on it, and the run goes on.
    const std::optional<double> fwhm =
        peak.value > 0 ? FullWidth(context.arrays.WRKY, context.mesh, peak, theta) : 0.0;
    // A failed direction saves nothing in SIGNAL and records no lines. An interactive user is
    // asked again, while any other run ends, since later steps could rely on the missing width.
    if (!fwhm) {
      ShowFailure(context, theta);
      if (!context.modes.INTERACTIVE) EndSession(context, kExitFatalInput);
      continue;
    }
    const float width = static_cast<float>(*fwhm);
    const std::string rule36(36, '_');
    for (const std::string& record :
         FormatRecords("/, 5X, A, /, 5X, \"Theta=\", F6.2, 5X, \"FWHM=\", F14.2, /, 5X, A, /",
                       {rule36, theta, width, rule36})
             .records) {
      console.WriteRecord(Window::kDialogue, record);
    }
    const int id = ReadSignalIds(
        context, "     To save FWHM in SIGNAL array enter its ID in the range [0-99]: ", 1, 1,
        "I2")[0];
    signal[static_cast<std::size_t>(id)] = width;
    LogValues(context,
              "/, 5X, \"Theta=\", F6.2, 5X, \"FWHM=\", F14.2, /, 5X, \"FWHM saved in SIGNAL array "
              "as S(\", I2, \")\"",
              {theta, width, id});
    // Recorded only after the width is saved, in the order in which the answers were read, so that
    // a replay finds them in place.
    WriteEchoLine(context, "Compute/Return", "A1", {std::string("C")});
    WriteEchoLine(context, "Theta", "1P, G16.8", {theta});
    WriteEchoLine(context, "ID number for FWHM", "I5", {id});
    if (context.modes.STEP) ShowMessage(context, 100);
  }
}

}  // namespace lumavert
