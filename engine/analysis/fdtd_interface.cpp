/*
 * Exports the present beam as six field components on a grid chosen by the user, or replaces the
 * beam with one read from a file. An export collects all its answers, then samples every component
 * into memory, and only then opens the output file. The sampling uses the engine's own mesh, flags
 * and arrays as work space, with a snapshot putting them back when it ends. An import reads and
 * checks the whole file before it changes the beam. Both directions share one RecordedBlock, which
 * refusals and cancellations at the keyboard take back.
 */
#include "engine/analysis/fdtd_interface.h"

#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "engine/analysis/fdtd_exchange_file.h"
#include "engine/core/command_readers.h"
#include "engine/core/message_catalogue.h"
#include "engine/core/option_answers.h"
#include "engine/core/parameter_input.h"
#include "engine/core/session_files.h"
#include "engine/platform/console.h"
#include "engine/platform/file_lookup.h"
#include "engine/platform/list_directed.h"
#include "engine/waveoptics/fourier_transform.h"
#include "engine/waveoptics/mesh_geometry.h"
#include "engine/waveoptics/stored_beam.h"

namespace lumavert {
namespace {

// Results of RunFdtdInterface. Only a completed import gives kImported, since nothing else here
// changes the beam; refusals, cancellations, failures and finished exports share kBackToMenu.
constexpr int kImported = 1;
constexpr int kBackToMenu = 2;
const std::string kIndent(5, ' ');

// Everything an export uses as work space, put back exactly when it ends, however it ends.
class BeamSnapshot {
 public:
  // Copies the state at construction, so it must be made before the first write to any of these
  // members.
  explicit BeamSnapshot(EngineContext& context)
      : context_(context),
        mesh_(context.mesh),
        beamst_(context.beamst),
        az_(context.arrays.AZ),
        wrky_(context.arrays.WRKY),
        bx_(context.arrays.BX),
        by_(context.arrays.BY) {}
  // Runs on early returns and exceptions as well, which is why the sampling code has no clean-up
  // of its own. The arrays are moved back, not copied, because the snapshot is going away.
  ~BeamSnapshot() {
    context_.mesh = mesh_;
    context_.beamst = beamst_;
    context_.arrays.AZ = std::move(az_);
    context_.arrays.WRKY = std::move(wrky_);
    context_.arrays.BX = std::move(bx_);
    context_.arrays.BY = std::move(by_);
  }
  // A copy would put the saved state back a second time, over whatever had been done since the
  // first.
  BeamSnapshot(const BeamSnapshot&) = delete;
  BeamSnapshot& operator=(const BeamSnapshot&) = delete;

 private:
  // Held by reference, so the context has to outlive the snapshot.
  EngineContext& context_;
  MESH mesh_;
  BEAMST beamst_;
  ComplexArray az_, wrky_, bx_, by_;
};

// The samples of `source` at the grid points shifted by (sx, sy) cells; points off the mesh and
// an absent component give zeros.
std::vector<Complex> SampleOnGrid(const MESH& mesh, const ComplexArray& source, bool present,
                                  const FdtdGrid& grid, float sx, float sy) {
  // One factor is widened first so that the product is not formed in int. The samples start as
  // zeros, and that is what an absent component returns.
  std::vector<Complex> samples(static_cast<std::size_t>(grid.NX) * grid.NY);
  if (!present) return samples;
  const float dxf = grid.LX / static_cast<float>(grid.NX);
  const float dyf = grid.LY / static_cast<float>(grid.NY);
  // The origin falls on point NX/2 + 1. With NX = 4 and LX = 2 the step is 0.5 and x runs -1,
  // -0.5, 0, 0.5; a shift sx of 0.5 moves these to -0.75, -0.25, 0.25, 0.75.
  const int nxh = grid.NX / 2, nyh = grid.NY / 2;
  std::size_t n = 0;
  for (int j = 1; j <= grid.NY; ++j) {
    const float y = static_cast<float>(j - nyh - 1) * dyf + sy * dyf;
    // n advances for points off the mesh too, so each sample keeps its place in the x-first order
    // and the skipped ones stay zero.
    for (int i = 1; i <= grid.NX; ++i, ++n) {
      const float x = static_cast<float>(i - nxh - 1) * dxf + sx * dxf;
      if (const auto at = LocateOnMesh(mesh, x, y)) samples[n] = InterpolateOnMesh(source, *at);
    }
  }
  return samples;
}

// AZ and WRKY := AX and AY with the curvature kept beside the mesh folded in.
void PrepareSources(EngineContext& context) {
  const MESH& mesh = context.mesh;
  const BEAMST& b = context.beamst;
  EngineArrays& a = context.arrays;
  for (int k = 1; k <= mesh.NMAY; ++k) {
    for (int j = 1; j <= mesh.NMAX; ++j) {
      Complex factor(1);
      // A curvature of zero leaves the factor at 1; the formula below would divide by it.
      if (b.CR != 0) {
        const double dx = static_cast<double>(mesh.X(j)) - b.XC;
        const double dy = static_cast<double>(mesh.Y(k)) - b.YC;
        // The phase is counted in cycles and only its fraction matters, hence the double
        // arithmetic. With CR = 0.01 and a point 10 from the centre it is sqrt(1.01)/0.01, about
        // 100.499 cycles, against 100 at the centre itself.
        factor = CyclePhaseFactor(std::sqrt(1 + b.CR * b.CR * (dx * dx + dy * dy)) / b.CR);
      }
      // An absent component leaves its work array unwritten, so later steps must go by the flags
      // and not by what the array holds.
      if (b.AXON) a.AZ(j, k) = a.AX(j, k) * factor;
      if (b.AYON) a.WRKY(j, k) = a.AY(j, k) * factor;
    }
  }
}

// On the spectral mesh: AZ := P Ez, WRKY := Bz, BX := P Bx, BY := P By of each plane wave.
void PlaneWaveComponents(EngineContext& context, float deltaZ) {
  const MESH& mesh = context.mesh;
  const BEAMST& b = context.beamst;
  EngineArrays& a = context.arrays;
  const float n = b.NVIRON;
  for (int k = 1; k <= mesh.NMAY; ++k) {
    for (int j = 1; j <= mesh.NMAX; ++j) {
      // Lengths are in wavelengths of the medium, so the coordinates of the spectral mesh are
      // themselves the direction cosines u and v.
      const float u = mesh.X(j), v = mesh.Y(k);
      const float q = 1 - u * u - v * v;
      // Drops evanescent waves, where q is negative and has no real root, and nearly grazing ones,
      // where the division by w would blow up. The cutoff corresponds to w of about 0.0003.
      if (q < 1e-7f) {
        a.AZ(j, k) = a.WRKY(j, k) = a.BX(j, k) = a.BY(j, k) = Complex();
        continue;
      }
      const float w = std::sqrt(q);
      // Both transverse values are taken out before AZ and WRKY are overwritten below, since the
      // results go into the arrays the inputs came from.
      const Complex ex = b.AXON ? a.AZ(j, k) : Complex();
      const Complex ey = b.AYON ? a.WRKY(j, k) : Complex();
      const Complex ez = -(u * ex + v * ey) / w;
      // Half a step along z, in cycles: for u = 0.6 and v = 0, w is 0.8, and a DeltaZ of 0.1 gives
      // 0.04 cycles. In the same case Ez is -0.75 Ex.
      const Complex p = CyclePhaseFactor(0.5 * static_cast<double>(w) * deltaZ);
      a.AZ(j, k) = p * ez;
      // Bz takes no factor p: it belongs to the plane of Ex and Ey, while Ez, Bx and By lie half a
      // step further on.
      a.WRKY(j, k) = n * (u * ey - v * ex);
      a.BX(j, k) = p * n * (v * ez - w * ey);
      a.BY(j, k) = p * n * (w * ex - u * ez);
    }
  }
}

void ToBoth(EngineContext& context, const std::vector<std::string>& records) {
  for (const std::string& record : records) {
    context.io.console->WriteRecord(Window::kDialogue, record);
    LogRecord(context, record);
  }
}

// Interactive: take back what the option recorded and go back to the menu; a command-file run
// ends.
int RefuseOption(EngineContext& context, RecordedBlock& block) {
  // A command-file run ends here; the lines below serve the keyboard.
  if (!context.modes.INTERACTIVE) EndSession(context, kExitFatalInput);
  block.Cancel();
  return kBackToMenu;
}

char AskDirection(EngineContext& context) {
  return ReadKeyword(context,
                     {.prompt = kIndent + "Export current beam's cross-section or Import new beam "
                                          "(E/I)? ",
                      .echo = "",
                      .check = IsOneOf("EI"),
                      .checkFileValues = true},
                     1)[0];
}

FdtdGrid AskGridAtKeyboard(EngineContext& context) {
  const int ndim = context.sizes.NDIM;
  FdtdGrid grid;
  for (;;) {
    AskUntilAccepted(context, kIndent + "Enter the mesh parameters (NX,NY,LX,LY,DeltaZ): ",
                     [&grid](ListDirectedReader& reader) {
                       // DeltaZ may be zero or negative; only the counts and lengths are
                       // restricted. A rejected line is asked for again as a whole.
                       return ReadEvery(reader, grid.NX, grid.NY, grid.LX, grid.LY, grid.DeltaZ) &&
                              grid.NX >= 1 && grid.NY >= 1 && grid.LX > 0 && grid.LY > 0;
                     });
    // A grid larger than NDIM is well formed but too big, so it gets its own message before the
    // question returns.
    if (grid.NX <= ndim && grid.NY <= ndim) return grid;
    ShowMessage(context, 1238);
  }
}

FdtdGrid AskGridFromFile(EngineContext& context) {
  Console& console = *context.io.console;
  console.Write(Window::kDialogue, kIndent + "Enter the mesh parameters (NX,NY,LX,LY,DeltaZ): ");
  FdtdGrid grid;
  // The five numbers come from three reads: the counts as a pair, the lengths as a pair, then
  // DeltaZ. The counts arrive as reals and are truncated before the check, so 0.9 becomes 0 and is
  // refused.
  const std::array<float, 2> counts = ReadCommandValuePair(context);
  grid.NX = TruncateToInteger(context, counts[0]);
  grid.NY = TruncateToInteger(context, counts[1]);
  if (grid.NX < 1 || grid.NY < 1) {
    RefuseCommandValue(context, "NX, NY = " + std::to_string(grid.NX) + ", " +
                                    std::to_string(grid.NY) + " must be at least 1");
  }
  const std::array<float, 2> lengths = ReadCommandValuePair(context);
  grid.LX = lengths[0];
  grid.LY = lengths[1];
  // Written as a negated comparison so that a NaN is refused too.
  if (!(grid.LX > 0) || !(grid.LY > 0)) {
    RefuseCommandValue(context, "LX, LY = " + ShownValue(grid.LX) + "," + ShownValue(grid.LY) +
                                    " must be positive");
  }
  grid.DeltaZ = ReadCommandValue(context);
  console.WriteRecord(Window::kDialogue, ShownValue(grid.NX) + ShownValue(grid.NY) +
                                             ShownValue(grid.LX) + ShownValue(grid.LY) +
                                             ShownValue(grid.DeltaZ));
  // Checked after all five values have been read and shown, so the dialogue holds the whole grid
  // when the run ends.
  if (grid.NX > context.sizes.NDIM || grid.NY > context.sizes.NDIM) {
    ShowMessage(context, 1239);
    EndSession(context, kExitFatalInput);
  }
  return grid;
}

FdtdGrid AskGrid(EngineContext& context) {
  if (context.modes.ATTENDED) ShowMessage(context, 1236);
  context.io.console->WriteRecord(Window::kDialogue, "");
  FdtdGrid grid = context.modes.INTERACTIVE ? AskGridAtKeyboard(context) : AskGridFromFile(context);
  const std::string answer =
      ReadKeyword(context,
                  {.prompt = kIndent + "Should the exported mesh be staggered (Y/N)? ",
                   .echo = "",
                   .check = IsOneOf("YN")},
                  1);
  grid.staggered = answer[0] != 'N';
  return grid;
}

std::string AskFileName(EngineContext& context) {
  return AskShortFileName(context, kIndent + "Enter the filename (XXXX): ", ".DAT");
}

bool Exists(const EngineContext& context, const std::string& file) {
  return ExistsIgnoringCase(SessionPath(context, file));
}

// Export: the file to write, an existing one replaced at the keyboard only after OK.
std::string AskExportFile(EngineContext& context) {
  // Cancelling the box asks for another name and does not leave the option. A command-file run
  // overwrites without asking.
  for (;;) {
    const std::string file = AskFileName(context);
    if (!context.modes.INTERACTIVE || !Exists(context, file)) return file;
    context.io.console->Tone();
    if (ShowComposedBox(context, "Warning", BoxKind::kOkCancelWarningCancelDefault,
                        file + " already exists. Press OK to overwrite.") == kBoxOk) {
      return file;
    }
  }
}

// Import: an existing file, or nothing when the user cancels.
std::optional<std::string> AskImportFile(EngineContext& context) {
  // Only an existing name or a cancellation leaves this loop at the keyboard; in a command-file
  // run a missing file ends the session.
  for (;;) {
    const std::string file = AskFileName(context);
    if (Exists(context, file)) return file;
    if (!context.modes.INTERACTIVE) {
      LogValues(context, "10X, A, \" does not exist\", /, 10X, 23(\"*\"), /", {file});
      EndSession(context, kExitFatalInput);
    }
    context.io.console->Tone();
    if (ShowComposedBox(context, "Warning", BoxKind::kRetryCancelWarning,
                        file + " does not exist. Press RETRY to specify another filename, or "
                               "CANCEL to return to main menu") != kBoxRetry) {
      return std::nullopt;
    }
  }
}

FdtdFileForm AskForm(EngineContext& context) {
  const std::string answer = ReadKeyword(
      context, {.prompt = kIndent + "ASCII or Binary (A/B)? ", .echo = "", .check = IsOneOf("AB")},
      1);
  return answer[0] == 'B' ? FdtdFileForm::kBinary : FdtdFileForm::kAscii;
}

void ReportCannotOpen(EngineContext& context, const std::string& file, const std::string& why) {
  ToBoth(context, {"", kIndent + "ERROR: Cannot open the file " + file, kIndent + why,
                   kIndent + std::string(36, '*')});
}

int Export(EngineContext& context, RecordedBlock& block) {
  // Both refusals come before the first question, so the user isn't asked for a grid that could
  // not be used.
  if (context.sizes.NDIMR != context.sizes.NDIM) {
    ShowMessage(context, 1234);
    return RefuseOption(context, block);
  }
  if (!context.beamst.AXON && !context.beamst.AYON) {
    ShowMessage(context, 1235);
    return RefuseOption(context, block);
  }
  // The order of these three calls is the order in which a command file must supply its values.
  // The echo lines below record them in that same order, so a change to one needs the same change
  // to the other.
  const FdtdGrid grid = AskGrid(context);
  const std::string file = AskExportFile(context);
  const FdtdFileForm form = AskForm(context);
  const bool binary = form == FdtdFileForm::kBinary;
  WriteEchoLine(context, "Export/Import", "A6", {std::string("Export")});
  WriteEchoLine(context, "NX,NY", "2I6", {grid.NX, grid.NY});
  WriteEchoLine(context, "LX,LY", "1P, 2G16.8", {grid.LX, grid.LY});
  WriteEchoLine(context, "DeltaZ", "1P, G16.8", {grid.DeltaZ});
  WriteEchoLine(context, "Staggered mesh (Y/N)", "A1", {std::string(grid.staggered ? "Y" : "N")});
  WriteEchoLine(context, "Filename", "A8", {file});
  WriteEchoLine(context, "ASCII or Binary", "A6", {std::string(binary ? "Binary" : "ASCII")});
  LogValues(context,
            "5X, \"Export Mode: Distribution stored in \", A6, \" file \", A8, /, /, 18X, "
            "\"Mesh Parameters NX,NY=\", I4, \",\", I4, /, 34X, \"LX,LY=\", F10.3, \",\", F10.3, "
            "/, 34X, \"DeltaZ=\", F12.6, 5X, A15",
            {std::string(binary ? "Binary" : "ASCII"), file, grid.NX, grid.NY, grid.LX, grid.LY,
             grid.DeltaZ, std::string(grid.staggered ? "(Staggered)    " : "(Not staggered)")});

  // The beam is kept in memory while its arrays serve as work space, and put back exactly.
  ShowMessage(context, 1242);
  std::array<std::vector<Complex>, 6> components;
  // Sampling finishes before the output file is opened, so a failed transform leaves an existing
  // file alone. By the time it returns, the snapshot has restored the beam, and the NVIRON written
  // below is the beam's own.
  if (!SampleFdtdComponents(context, grid, components)) {
    ShowMessage(context, 1244);
    ReportCannotOpen(context, file, "the transform of the beam found no memory");
    AfterStoredBeamFault(context);
    return kBackToMenu;
  }
  // The calls must follow the file's layout: NVIRON, grid, three E components, DeltaZ, three B
  // components. Commit comes last; an error thrown earlier skips it, and any older file of that
  // name stays.
  try {
    ShowMessage(context, 1246);
    FdtdExportWriter writer(ResolvePathForWriting(SessionPath(context, file)), form);
    writer.WriteReal(context.beamst.NVIRON);
    writer.WriteGrid(grid.NX, grid.NY, grid.LX, grid.LY);
    for (int c = 0; c < 3; ++c) writer.WriteSamples(components[static_cast<std::size_t>(c)]);
    ShowMessage(context, 1248);
    writer.WriteReal(grid.DeltaZ);
    for (int c = 3; c < 6; ++c) writer.WriteSamples(components[static_cast<std::size_t>(c)]);
    writer.Commit();
  } catch (const FileError& error) {
    ShowMessage(context, 1244);
    ReportCannotOpen(context, file, error.what());
    AfterStoredBeamFault(context);
    return kBackToMenu;
  }
  ShowMessage(context, 1244);
  ShowMessage(context, 1250);
  return kBackToMenu;
}

int Import(EngineContext& context, RecordedBlock& block) {
  if (context.modes.ATTENDED) ShowMessage(context, 1240);
  // At the keyboard an existing beam is given up only after OK. A command-file run replaces it
  // without asking.
  if (context.modes.INTERACTIVE && (context.beamst.AXON || context.beamst.AYON)) {
    ShowMessage(context, 800);
    if (context.dialog.BOXANS != kBoxOk) {
      block.Cancel();
      return kBackToMenu;
    }
  }
  const std::optional<std::string> file = AskImportFile(context);
  if (!file) {
    block.Cancel();
    return kBackToMenu;
  }
  WriteEchoLine(context, "Export/Import", "A6", {std::string("Import")});
  WriteEchoLine(context, "Filename", "A8", {*file});
  LogValues(context, "5X, \"Import Mode: Distribution retrieved from \", A8", {*file});
  ShowMessage(context, 1252);
  FdtdImport data;
  try {
    // Reads into a local, so an import that throws leaves the mesh, flags and fields of the
    // present beam untouched.
    data = ReadFdtdImport(SessionPath(context, *file), context.sizes.NDIM);
  } catch (const FdtdImportError& error) {
    // A mesh beyond NDIM is treated as a refusal, which ends a command-file run; other read errors
    // go through AfterStoredBeamFault instead.
    if (error.kind() == FdtdImportError::Kind::kTooLarge) {
      ShowMessage(context, 248);
      LogRecord(context, kIndent + *file + ": " + error.what());
      return RefuseOption(context, block);
    }
    ReportCannotOpen(context, *file, error.what());
    if (context.modes.INTERACTIVE) block.Cancel();
    AfterStoredBeamFault(context);
    return kBackToMenu;
  }
  BEAMST& beamst = context.beamst;
  context.mesh.Set(data.NMAX, data.NMAY, data.LMAX, data.LMAY);
  beamst.NVIRON = data.NVIRON;
  beamst.AXON = beamst.AYON = true;
  // The imported samples carry their full phase. A curvature left over from the previous beam
  // would be folded into them by the next export, in PrepareSources.
  beamst.CR = 0;
  beamst.XC = beamst.YC = 0;
  beamst.vectorField = false;
  PlaceCorner(data.ex, data.NMAX, data.NMAY, context.arrays.AX);
  PlaceCorner(data.ey, data.NMAX, data.NMAY, context.arrays.AY);
  ShowMessage(context, 1254);
  return kImported;
}

}  // namespace

bool SampleFdtdComponents(EngineContext& context, const FdtdGrid& grid,
                          std::array<std::vector<Complex>, 6>& components) {
  // Must stay the first statement: everything below overwrites the mesh, the flags or the work
  // arrays, and both failure returns rely on it to undo that.
  const BeamSnapshot snapshot(context);
  EngineArrays& a = context.arrays;
  const bool xOn = context.beamst.AXON, yOn = context.beamst.AYON;
  const float s = grid.staggered ? 0.5f : 0.0f;
  PrepareSources(context);
  // Ex and Ey need no spectrum, so they are sampled now, before the transform replaces AZ and
  // WRKY. Each is shifted along its own axis when staggered.
  components[0] = SampleOnGrid(context.mesh, a.AZ, xOn, grid, s, 0);
  components[1] = SampleOnGrid(context.mesh, a.WRKY, yOn, grid, 0, s);
  if (!FourierTransformBeam(context, a.AZ, a.WRKY, 1)) return false;
  PlaneWaveComponents(context, grid.DeltaZ);
  // AZ and WRKY now hold Ez and Bz, which exist even if the beam had just one transverse
  // component, so both flags go on for the transforms back. The original flags were saved in xOn
  // and yOn for the sampling above.
  context.beamst.AXON = context.beamst.AYON = true;
  if (!FourierTransformBeam(context, a.AZ, a.WRKY, -1)) return false;
  MESH& mesh = context.mesh;
  // The transform back has returned the mesh to real space, but BX and BY still hold spectra, so
  // the spectral mesh is set again for them. With NMAX = 256 and LMAX = 64 its side is 4 and its
  // spacing 1/64.
  mesh.Set(mesh.NMAX, mesh.NMAY, static_cast<float>(mesh.NMAX) / mesh.LMAX,
           static_cast<float>(mesh.NMAY) / mesh.LMAY);
  if (!FourierTransformBeam(context, a.BX, a.BY, -1)) return false;
  // The second transform back leaves the mesh in real space again, so these four can be sampled
  // only after it. Their order is that of the file, not of the work arrays: Ez, Bx, By, Bz.
  components[2] = SampleOnGrid(mesh, a.AZ, true, grid, 0, 0);
  components[3] = SampleOnGrid(mesh, a.BX, true, grid, 0, s);
  components[4] = SampleOnGrid(mesh, a.BY, true, grid, s, 0);
  components[5] = SampleOnGrid(mesh, a.WRKY, true, grid, s, s);
  return true;
}

int RunFdtdInterface(EngineContext& context) {
  // Created before the first question, so that a later Cancel can take back what the option has
  // recorded from its start.
  RecordedBlock block(context);
  ShowMessage(context, 1230);
  if (context.modes.ATTENDED) ShowMessage(context, 1232);
  return AskDirection(context) == 'E' ? Export(context, block) : Import(context, block);
}

}  // namespace lumavert
