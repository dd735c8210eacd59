// The messages of the engine core and the general-purpose messages that many options share.
#include <string>
#include <string_view>
#include <utility>

#include "common/text.h"
#include "engine/core/message_layout.h"
#include "engine/platform/fortran_format.h"

namespace lumavert {
namespace {

// The two columns of the options list: name from column 7, word from 32, name from 40, word
// from 62.
struct OptionPair {
  std::string_view firstName, firstWord, secondName, secondWord;
};

// Each text must fit its columns, because PlaceAt cuts whatever runs past the next start: 25
// characters for the first name (columns 7 to 31), 8 for its word (32 to 39) and 22 for the second
// name (40 to 61). The views point at string literals, so they stay valid for the whole run.
constexpr OptionPair kOptionPairs[] = {
    {"Incident Beam", "(BEAM)", "Retrieve Distribution", "(READ)"},
    {"Propagate in Environment", "(PROP)", "Lens Action", "(LENS)"},
    {"Measure Peak and FWHM", "(MEAS)", "Phase/Amplitude Mask", "(MASK)"},
    {"Polarization Element", "(POLE)", "Flat Mirror", "(MIRR)"},
    {"Multilayer Structure", "(MLYR)", "Optical Disk Surface", "(DISK)"},
    {"Diffraction Grating", "(GRAT)", "Launch Guided Mode", "(MODE)"},
    {"Change Coordinate System", "(CSYS)", "Weak Biprism", "(BIPR)"},
    {"Geometric-optical System", "(GEOP)", "Convert to Rays", "(RAYS)"},
    {"Extract Phase/Amplitude", "(XTRC)", "Photodetector", "(DTCT)"},
    {"Phase/Amplitude Object", "(XOBJ)", "Interfere", "(INTF)"},
    {"Store Distribution", "(SAVE)", "Process Signals", "(PSIG)"},
    {"Wavefront Analysis", "(WAVE)", "Rescale the Mesh", "(RSCL)"},
    {"FDTD Interface", "(FDTD)", "Spatial Filter", "(FLTR)"},
    {"File Management/Graphics", "(FMAN)", "Plot Distribution", "(PLOT)"},
    {"Provide Guidance", "(HELP)", "Quit Program", "(QUIT)"},
};

// Appends `text` so that it starts in column `column` (1-based).
void PlaceAt(std::string& record, int column, std::string_view text) {
  // The resize pads a short record and also cuts a long one, which keeps the columns fixed.
  // "Incident Beam" ends in column 19, so placing its word at 32 first lengthens the record from
  // 19 to 31 characters. `column` must be at least 1: a 0 would turn into a huge unsigned size.
  record.resize(static_cast<std::size_t>(column - 1), ' ');
  record += text;
}

// Gives 19 records: a heading of three, one for each of the 15 pairs and a closing blank. Nothing
// in it depends on the engine's state, so BuildEntries can call it once and keep the result.
MessageText OptionList() {
  MessageText text{{"", "     The following options are available:", ""}};
  for (const OptionPair& pair : kOptionPairs) {
    std::string record;
    PlaceAt(record, 7, pair.firstName);
    PlaceAt(record, 32, pair.firstWord);
    PlaceAt(record, 40, pair.secondName);
    PlaceAt(record, 62, pair.secondWord);
    text.records.push_back(std::move(record));
  }
  text.records.push_back("");
  return text;
}

constexpr std::string_view kUnitsNote =
    "ALL LENGTHS ARE IN UNITS OF WAVELENGTH; ALL ANGLES ARE IN DEGREES";

// The underline takes its length from the note itself, so the two stay equal when the wording
// changes. Messages 220 and 222 share this text, one for the log and one as guidance.
MessageText UnitsNote() {
  return Records(
      {"     " + std::string(kUnitsNote), "     " + Run(int(kUnitsNote.size()), '_'), ""});
}

// The status block above the menu.
MessageText StatusBlock(const EngineContext& c) {
  // The rule spans columns 11 to 67. Its 57 underscores match the first three records below it,
  // whose fields add up to 57 after the 10X: in the first, 9 + 3 + 9 + 3 + 15 + 3 + 15. A changed
  // field width needs a matching change here.
  const std::string rule = Run(10, ' ') + Run(57, '_');
  // Trailing blanks are taken off so that the closing ">" follows the name directly.
  const std::string home(TrimTrailingSpaces(c.sessdir.HOME));
  return Records({
      rule,
      FormatRecord(R"f(10X, "NMAX=", I4, 3X, "NMAY=", I4, 3X, "LMAX=", F10.2, 3X, "LMAY=", F10.2)f",
                   {c.mesh.NMAX, c.mesh.NMAY, c.mesh.LMAX, c.mesh.LMAY}),
      FormatRecord(R"f(10X, "Beam centroid:(X=", F9.2, ",Y=", F9.2, ")", 3X, "DIAM=", F10.1)f",
                   {c.bstats.CENX, c.bstats.CENY, c.bstats.DIAM}),
      FormatRecord(R"f(10X, "XPOWER=", E9.3, 3X, "YPOWER=", E9.3, 3X, "Curvature=", E9.2)f",
                   {c.bstats.XPOWER, c.bstats.YPOWER, c.beamst.CR}),
      FormatRecord(R"f(10X, "Environment's refractive index=", F7.4, 4X, "Home= <", A, ">")f",
                   {c.beamst.NVIRON, home}),
      rule,
  });
}

// The centre of the curvature phase factor: (XC, YC) and Zc = -1/CR. A beam without curvature
// has its centre at infinity, which the E field writes as such.
double CurvatureCentreZ(const BEAMST& beam) { return -1.0 / beam.CR; }

// A function of the context rather than a fixed text, since XC, YC and CR change during a run. Zc
// has the opposite sign to CR: a CR of -0.002 gives -1 / -0.002 = 500.
MessageText CurvatureOutsideMesh(const EngineContext& c) {
  // The 68 passed at the end is the length of the longest line without its five-blank indent,
  // numeric fields counted at full width. Keep the two in step when the wording changes.
  return BetweenRules(
      {"     Warning: The beam carries a curvature phase-factor outside the mesh.",
       FormatRecord(R"f(5X, "This curvature, whose center is the point (Xc=", F8.2, )f"
                    R"f(", Yc=", F8.2, ",")f",
                    {c.beamst.XC, c.beamst.YC}),
       FormatRecord(R"f(5X, "Zc=", E12.6, "), will NOT be included in the following display(s).")f",
                    {CurvatureCentreZ(c.beamst)}),
       "     Therefore, when examining the phase plot(s), it must be remembered",
       "     that a parabolic term needs to be added to the plot(s) in order to",
       "     complete the picture."},
      68, /*blankBefore=*/true);
}

MessageText ConvergingBeam(const EngineContext& c) {
  // The longest line is 69 characters after the indent, hence the 69 below. The centre is written
  // with E12.6, which keeps six digits for a very distant point, where the F8.2 of the message
  // above has room for 99999.99 at most.
  return BetweenRules(
      {"     WARNING: The beam appears to be converging towards (or diverging away",
       FormatRecord(R"f(5X, "from) the point (Xc,Yc,Zc)=(", E12.6, ",", E12.6, ",", E12.6, ").")f",
                    {c.beamst.XC, c.beamst.YC, CurvatureCentreZ(c.beamst)}),
       "     The computation method used here will yield accurate results only if",
       "     the beam is brought to the vicinity of the above point. If the chosen",
       "     propagation distance is much different from Zc the results are likely",
       "     to be inaccurate."},
      69, /*blankBefore=*/true);
}

// Runs without an EngineContext, so a fixed text is built here once, while a text that needs the
// engine's values is handed over as a function. The ids do not rise through the table, so code
// that searches it must not assume sorted order.
std::vector<MessageEntry> BuildEntries() {
  using K = BoxKind;
  std::vector<MessageEntry> entries;
  // Steps keep the order of the braces, which matters wherever one step has to come before
  // another, such as a prompt before its pause.
  const auto add = [&entries](int id, std::vector<MessageStep> steps) {
    entries.push_back({id, std::move(steps)});
  };

  // Main menu and status.
  add(10, {Dialogue(OptionList())});
  // StatusBlock is passed uncalled: calling it here would need a context, and would freeze the
  // mesh and beam values at the moment the table is built.
  add(11, {Dialogue(StatusBlock)});
  // Cancel is the default button, so an answer given without choosing does not go on to discard
  // the distribution. The entry only asks; acting on the answer is left to the code that shows it.
  add(800, {Tone(), Box("Warning", K::kOkCancelWarningCancelDefault,
                        "You are about to choose a new distribution for the beam's "
                        "cross-section. Upon completion, the distribution presently residing in "
                        "the mesh will be discarded. You may want to return to the main menu and "
                        "call the SAVE option before proceeding further.\n\n"
                        " Press OK to continue, CANCEL to return to main menu.")});
  add(830, {Tone(), Box("Warning", K::kOkCancelWarningCancelDefault,
                        "Presently the mesh is empty. You are advised to return to the main menu "
                        "and choose either the BEAM or the READ option to establish a "
                        "distribution within the mesh before proceeding further.\n\n"
                        "   Press OK to continue, CANCEL to return to the main menu.")});
  add(832, {Box("Warning", K::kOkWarning, "Presently the mesh is empty")});
  // The empty mesh has three forms: 830 asks whether to go on, 832 only tells, and this one writes
  // to the log without a box. The rule length 36 is that of the text after its indent.
  add(834, {Log(BetweenRules({"     Warning: Presently the mesh is empty"}, 36))});

  // Start-up and session.
  add(13, {Box("Note", K::kOkInformation,
               "All lengths are in units of wavelength.\n     All angles are in degrees.")});
  // The defaults are written out as plain text, so they do not follow the code: the 99999 for
  // JUMPS repeats kDefaultJumpLimit in engine_state.h, and a change to one needs a change to the
  // other.
  add(14, {Box("Warning", K::kOk,
               "The file SETTINGS.LOG could not be found within the current directory. You may "
               "continue for now, allowing LUMAVERT to use its default values for certain fixed "
               "parameters. To set them, create SETTINGS.LOG in the current directory with one "
               "line per key: the key (NDIM0, NDSP0, ITEMS, LAYER or JUMPS) in columns 60 to 64 "
               "and its whole number from column 67 (defaults 1024, 150, 99, 50 and 99999).")});
  // Showing this does not stop the run by itself; WidenDisplayArrays, for one, calls EndSession
  // straight after it.
  add(15, {Tone(), Box("Error", K::kOkWarning, "Unacceptable Array Dimensions")});
  // The log step stands before the box, so the reason is passed to the log before the box asks for
  // an answer.
  add(18, {Tone(),
           Log(Records({"", "     The file COMMAND.DAT does not exist. LUMAVERT needs this file",
                        "     in the non-interactive mode. The program is thus terminated."})),
           Box("File Unavailable", K::kOkStop,
               "The file COMMAND.DAT does not exist. LUMAVERT needs this file in the "
               "non-interactive mode.")});
  add(19, {Guidance(GuidanceText({
              "All data files of a session are written to and read from one working",
              "subdirectory. Give its name (up to 20 characters); the program creates",
              "it when it is new. In a subdirectory that exists already, older files",
              "of the same names may be moved to numbered backups (NAME.000 ...).",
              "",
              "Several names separated by blanks or commas are run one after the",
              "other, each as a session of its own with its own COMMAND.DAT. This",
              "suits batch runs in the ZOOM mode. An error that ends one session",
              "ends the run: the subdirectories after it are not run.",
          }))});
  add(36, {Box("Out of Bounds", K::kOkWarning, "NDIM is out of bounds. Try again.")});
  add(38, {Box("Out of Bounds", K::kOkWarning, "NDSP is out of bounds. Try again.")});
  add(210, {Guidance(GuidanceText({
               "LUMAVERT follows a coherent beam of light through an optical system.",
               "It holds the beam as three complex amplitudes (X, Y and Z components",
               "of the polarization) on a rectangular mesh, and computes diffraction",
               "by Fourier methods.",
               "",
               "Initial distributions: uniform, Gaussian, Laguerre- and Hermite-",
               "Gaussian beams, laser diodes, guided modes, or a stored distribution.",
               "Optical elements: lenses of seven types, gratings, flat mirrors,",
               "multilayer stacks, optical disks, polarizers, biprisms, masks and",
               "external objects; geometric-optical systems are traced with rays.",
               "",
               "The beam lives in the main array (NDIM x NDIM); plots and detectors",
               "use the display arrays (NDSP x NDSP). Distributions can be stored in",
               "files and retrieved later.",
               "",
               "Each main-menu option is a four-letter word: BEAM, PROP, LENS, PLOT,",
               "DTCT, SAVE, READ, ... and QUIT, which ends the session. HELP explains",
               "the options one by one.",
           }))});
  add(220, {Log(UnitsNote())});
  add(222, {Guidance(UnitsNote())});
  add(310, {Box("Note", K::kOkInformation, "This session has been recorded in SESSION.DAT")});

  // Answer checking.
  add(16, {Tone(), Box("Warning", K::kOkWarning, "Unacceptable character(s). Try again.")});
  // Built once and copied into both steps of message 17, so that the screen and the log carry the
  // same words.
  const MessageText unknownCharacters =
      BetweenRules({"     ABORT: Encountered unknown character(s) within COMMAND.DAT"}, 58);
  add(17, {Dialogue(unknownCharacters), Log(unknownCharacters)});

  // General purpose.
  add(40, {Dialogue(ProgressNote("Computation in progress..."))});
  add(45, {Dialogue(ProgressNote("Please stand by..."))});
  add(90, {Dialogue(ProgressNote("Plotting in progress..."))});
  // Pause comes last because the prompt has to be out before the wait for the key begins; message
  // 105 follows the same order.
  add(100, {Tone(), Dialogue(Prompt("Press RETURN to continue...")), Pause()});
  add(105, {Tone(), Dialogue(Prompt("Press RETURN to start over...")), Pause()});
  add(190, {Dialogue(ProgressNote("Fourier transformation...", false))});
  add(230, {Dialogue(ProgressNote("Reading in progress..."))});
  add(270, {Dialogue(ProgressNote("Trimming..."))});
  add(350, {Dialogue(ProgressNote("Translation/Rotation...", false))});
  add(490, {Dialogue(ProgressNote("Scaling in progress...", false))});
  // Only the box is wrapped in Attended. The log step stands outside it, so the record does not
  // depend on that condition.
  add(248,
      {Tone(), Attended(Box("Error", K::kOkWarning, "Array dimensions exceed upper bound NDIM")),
       Log(Underlined("ABORT: Array dimensions exceed upper bound NDIM"))});
  // The warning is logged before the question, and so whatever the answer is. This is the form
  // that offers a choice, with a Yes/No box; 942 reports the same condition with a plain OK box.
  add(940,
      {Log(BetweenRules({"     Warning: Mesh is too coarse for the curvature phase-factor"}, 58)),
       Attended(Box("Warning", K::kYesNoWarning,
                    "Mesh is too coarse for the curvature phase-factor.\n"
                    " Do you wish to continue?"))});
  add(942, {Log(BetweenRules({"     Note: Mesh is too coarse for the curvature phase-factor.",
                              "                Multiplication is not recommended."},
                             56)),
            Attended(Box("Note", K::kOkInformation,
                         "Mesh is too coarse for the curvature phase-factor.\n"
                         " Multiplication is not recommended."))});
  // The same function serves the dialogue and the log, and both read the beam from the context.
  // XC, YC and CR must therefore already hold the values to be reported when message 25 or 26 is
  // shown.
  add(25, {Attended(Tone()), Dialogue(CurvatureOutsideMesh), Log(CurvatureOutsideMesh)});
  add(26, {Dialogue(ConvergingBeam), Log(ConvergingBeam)});
  return entries;
}

}  // namespace

// The table is built on the first call and shared by later ones; the language makes that first
// build happen once even with several threads. The span stays valid because the vector is neither
// changed nor freed afterwards.
std::span<const MessageEntry> CoreMessageEntries() {
  // Kept to the end of the program: freeing it at exit would only cost time.
  static const std::vector<MessageEntry>& entries = *new std::vector<MessageEntry>(BuildEntries());
  return entries;
}

}  // namespace lumavert
