#include "engine/waveoptics/beam_interference.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "common/numbers.h"
#include "engine/core/message_catalogue.h"
#include "engine/core/parameter_input.h"
#include "engine/core/session_files.h"
#include "engine/platform/console.h"
#include "engine/platform/file_lookup.h"
#include "engine/waveoptics/propagation_steps.h"

namespace lumavert {
namespace {

// The stored pixel below a present position and the fraction of the way to the next one, or
// nothing when the pair of stored pixels is not wholly on the stored mesh.
struct StoredCell {
  int index = 0;
  float fraction = 0;
};

std::optional<StoredCell> StoredCellAt(float position, float storedSpacing, int n, int half) {
  const float t = position / storedSpacing;
  if (!(std::abs(t) < 1e9f)) return std::nullopt;  // far off any mesh (and clear of int overflow)
  // The floor, so that a present pixel exactly on a negative stored pixel takes that pixel (a
  // truncation lowered by one for negative positions would drop the stored mesh's first pixel).
  const int below = static_cast<int>(std::floor(t));
  const int index = below + half + 1;
  if (index <= 0 || index >= n) return std::nullopt;
  return StoredCell{index, t - static_cast<float>(below)};
}

constexpr int kCancelled = 2;

// A refused stored beam: the box and log messages, once more the log line in a command-file
// run, which then ends.
int RefuseStoredBeam(EngineContext& context, int boxMessage, int logMessage) {
  ShowMessage(context, boxMessage);
  ShowMessage(context, logMessage);
  if (context.modes.INTERACTIVE) return kCancelled;
  ShowMessage(context, logMessage);
  EndSession(context, kExitFatalInput);
}

// Asks for the file until it exists. Nothing when the user gives up (the option's block is then
// taken back from the recording).
std::optional<std::string> AskExistingFile(EngineContext& context, RecordedBlock& block) {
  for (;;) {
    const std::string file = ReadableStoredBeamName(
        context,
        AskStoredBeamName(context, "     Input-file is XXXX.DST. Enter filename (XXXX): "));
    if (FindExistingPath(SessionPath(context, file))) return file;
    if (!context.modes.INTERACTIVE) {
      LogValues(context, "5X, \"Input file \", A8, \" cannot be found\"", {file});
      LogRecord(context, "     " + std::string(35, '*'));
      EndSession(context, kExitFatalInput);
    }
    context.io.console->Tone();
    if (ShowComposedBox(context, " ", BoxKind::kYesNoQuestion,
                        file + " does not exist. Enter a different filename?") != kBoxYes) {
      block.Cancel();
      return std::nullopt;
    }
  }
}

// The present curvature phase factor into AX and AY, so that the sum is made on full fields.
void FoldPresentCurvature(EngineContext& context) {
  if (context.beamst.CR == 0.0) return;
  ApplyApertureAndCurvature(PropagationRecordsOf(context), context.arrays.AX, context.arrays.AY, 0,
                            0, 0, true);
}

void ClearCorner(const MESH& mesh, ComplexArray& a) {
  for (int k = 1; k <= mesh.NMAY; ++k) std::fill(a.column(k), a.column(k) + mesh.NMAX, Complex{});
}

}  // namespace

bool SameMeshLength(float present, float stored) {
  return std::abs(stored - present) <= kSameMeshTolerance * std::abs(present);
}

void AddStoredComponent(const MESH& present, const MESH& stored, Complex alpha,
                        const ComplexArray& s, ComplexArray& a) {
  if (SameMeshLength(present.LMAX, stored.LMAX) && SameMeshLength(present.LMAY, stored.LMAY)) {
    for (int k = 1; k <= present.NMAY; ++k) {
      for (int j = 1; j <= present.NMAX; ++j) a(j, k) += alpha * s(j, k);
    }
    return;
  }
  for (int k = 1; k <= present.NMAY; ++k) {
    const auto row = StoredCellAt(present.Y(k), stored.DY, stored.NMAY, stored.NMAYH);
    if (!row) continue;
    const int jj = row->index;
    const float fy = row->fraction;
    for (int j = 1; j <= present.NMAX; ++j) {
      const auto column = StoredCellAt(present.X(j), stored.DX, stored.NMAX, stored.NMAXH);
      if (!column) continue;
      const int ii = column->index;
      const float fx = column->fraction;
      a(j, k) += alpha * ((1 - fx) * (1 - fy) * s(ii, jj) + fx * (1 - fy) * s(ii + 1, jj) +
                          (1 - fx) * fy * s(ii, jj + 1) + fx * fy * s(ii + 1, jj + 1));
    }
  }
}

void CombineWithStoredBeam(EngineContext& context, const StoredBeam& stored, Complex alpha) {
  EngineArrays& arrays = context.arrays;
  FoldPresentCurvature(context);
  MESH storedMesh;
  storedMesh.Set(stored.NMAX, stored.NMAY, stored.LMAX, stored.LMAY);
  if (stored.AXON) PlaceCorner(stored.ax, stored.NMAX, stored.NMAY, arrays.AZ);
  if (stored.AYON) PlaceCorner(stored.ay, stored.NMAX, stored.NMAY, arrays.WRKY);

  // The stored curvature is folded on the stored mesh with the stored flags; the present beam's
  // records are what they were afterwards, with CR, XC, YC cleared.
  BEAMST storedBeamst = context.beamst;
  storedBeamst.AXON = stored.AXON;
  storedBeamst.AYON = stored.AYON;
  storedBeamst.CR = stored.CR;
  storedBeamst.XC = stored.XC;
  storedBeamst.YC = stored.YC;
  if (stored.CR != 0.0) {
    PropagationRecords records = PropagationRecordsOf(context);
    PropagationRecords storedRecords{storedMesh, storedBeamst, records.propstep, records.notice};
    ApplyApertureAndCurvature(storedRecords, arrays.AZ, arrays.WRKY, 0, 0, 0, true);
  }
  BEAMST& beamst = context.beamst;
  beamst.CR = 0.0;
  beamst.XC = beamst.YC = 0.0f;

  const auto add = [&](bool storedOn, bool& presentOn, const ComplexArray& s, ComplexArray& a) {
    if (!storedOn) return;
    // An absent component's array holds whatever an earlier beam left there: it starts dark.
    if (!presentOn) ClearCorner(context.mesh, a);
    AddStoredComponent(context.mesh, storedMesh, alpha, s, a);
    presentOn = true;
  };
  add(stored.AXON, beamst.AXON, arrays.AZ, arrays.AX);
  add(stored.AYON, beamst.AYON, arrays.WRKY, arrays.AY);
}

int InterfereWithStoredBeam(EngineContext& context) {
  RecordedBlock block(context);
  ShowMessage(context, 900);
  if (context.modes.ATTENDED) ShowMessage(context, 910);
  const std::optional<std::string> file = AskExistingFile(context, block);
  if (!file) return kCancelled;
  WriteEchoLine(context, "Input-file name", "A8", {*file});

  Console& console = *context.io.console;
  console.WriteRecord(Window::kDialogue,
                      "     Input distribution will be multiplied by complex scale-factor Alpha.");
  const auto [a, phi] = ReadRealPair(
      context, {.prompt = "     Specify Alpha by the values of its magnitude and phase (A,PHI): ",
                .echo = "Scale-factor (A,PHI)",
                .check = [](const std::array<float, 2>& v) {
                  return v[0] > 0 && v[1] >= 0 && v[1] <= 360;
                }});
  const Complex alpha = std::polar(a, AngleRadiansF(phi));

  ShowMessage(context, 230);
  StoredBeam stored;
  try {
    stored = ReadStoredBeam(SessionPath(context, *file), context.sizes.NDIM, false);
  } catch (const StoredBeamError& error) {
    if (error.kind() == StoredBeamError::Kind::kTooLarge) {
      return RefuseStoredBeam(context, 920, 921);
    }
    ReportStoredBeamFault(context, error, *file);
    AfterStoredBeamFault(context);
    return kCancelled;
  }
  const MESH& mesh = context.mesh;
  if (stored.NMAX != mesh.NMAX || stored.NMAY != mesh.NMAY) {
    return RefuseStoredBeam(context, 920, 921);
  }
  if (std::abs(stored.NVIRON / context.beamst.NVIRON - 1) > kSameEnvironmentTolerance) {
    return RefuseStoredBeam(context, 922, 923);
  }

  FoldPresentCurvature(context);
  LogValues(context, "5X, \"Input distribution read from \", A8", {*file});
  LogValues(context,
            "5X, \"Scale-factor Alpha=A exp(i PHI), where A=\", F9.4, \", PHI=\", F8.2, "
            "\" (deg)\"",
            {a, phi});
  ShowMessage(context, 930);
  CombineWithStoredBeam(context, stored, alpha);
  return 1;
}

}  // namespace lumavert
