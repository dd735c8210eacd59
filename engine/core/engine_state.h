// The engine's shared state: the named records that several routines read and write, and the
// arrays and sizes owned by the main program. Everything lives in one EngineContext passed by
// reference, so two engines can run side by side in one process (the tests do).
//
// Lengths are in wavelengths of the light in the environment (index NVIRON) unless a field
// says otherwise. Every record starts zeroed, as at program start; the start-up and the session
// opener give the fields their first values.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/engine_arrays.h"
#include "engine/platform/message_box.h"
#include "engine/platform/park_miller.h"

namespace lumavert {

class Console;
class SessionLog;

inline constexpr float kVersion = 7.9f;  // printed F3.1 in every file header

// Mode of the run. Zoom mode is none of the first four flags.
struct MODES {
  bool INTERACTIVE = false;
  bool RECORDING = false;
  bool ATTENDED = false;
  bool STEP = false;
  bool MANUALSTART = false;
};

// Fixed unit numbers of the session files.
struct UNITS {
  int SESSUNIT = 0;  // 20 once the program starts
  int CMDUNIT = 0;   // 30
  int SIGUNIT = 0;   // 40
};

// Platform answer codes of message boxes (BoxAnswer: kBoxOk, kBoxCancel, ...) come with the
// message boxes of engine/platform/message_box.h.

struct DIALOG {
  int BOXANS = 0;        // answer code of the last message box
  bool DLGLINK = false;  // field-link flag of the dialogs that copy a field into its partner
};

// Control-line table, indexed by COMMAND.DAT label 10..99 and item 1..3.
struct CMDTAB {
  static constexpr int kFirstLabel = 10;
  static constexpr int kLastLabel = 99;
  std::array<std::array<bool, 3>, 90> flags{};
  std::array<std::array<float, 3>, 90> values{};
  // The $INCREMENT and $MULTIPLY lines (their line numbers) already noted for a step that left
  // their item as it was; each is noted once a session.
  std::set<int> unchangedNoted;

  static bool ValidLabel(int label) { return label >= kFirstLabel && label <= kLastLabel; }
  static bool ValidItem(int item) { return item >= 1 && item <= 3; }
  bool& LINEFLAG(int label, int item) { return flags[label - kFirstLabel][item - 1]; }
  float& LINEVAL(int label, int item) { return values[label - kFirstLabel][item - 1]; }
  bool LINEFLAG(int label, int item) const { return flags[label - kFirstLabel][item - 1]; }
  float LINEVAL(int label, int item) const { return values[label - kFirstLabel][item - 1]; }
};

struct LabelItem {
  int label = 0;
  int item = 0;
};

// The signal array and the bookkeeping of SIGNALS.DAT.
struct SIGTAB {
  std::array<float, 100> SIGNAL{};  // S(0) .. S(99)
  LabelItem TAG1;
  LabelItem TAG2;
  bool SIGEMPTY = false;
};

struct SESSDIR {
  std::string STARTDIR;  // directory current at program start; empty when unknown
  std::string HOME;      // working subdirectory of the session, relative to STARTDIR
};

// Screen layout, palettes (value = red + 256*green + 65536*blue) and the plot window.
struct GRAPHIC {
  std::array<std::int32_t, 256> COLORPAL{};
  std::array<std::int32_t, 256> GRAYPAL{};
  int PLOTGAP = 0;
  int PLOTBAND = 0;
  int PLOTSIZE = 0;
  std::int16_t FRAMEW = 0;
  std::int16_t FRAMEH = 0;
  std::int16_t TEXTROWS = 0;
  std::int16_t TEXTCOLS = 0;
  float XMIN = 0, XMAX = 0, YMIN = 0, YMAX = 0;
};

// The resident geometric-optical system, as far as the other subsystems use it.
struct GEOSYS {
  std::string SYSNAME = "    ";  // four blanks: no system resident
  float LAMBDA = 0;              // vacuum wavelength in the system's unit; set only by NSYS
  // Emergent frame, column by column: column k is emergent axis k in incident coordinates,
  // column 3 the Destination plane's normal.
  std::array<float, 9> EMROT{};
  // The lines of COMMAND.DAT whose GEOP block defined the resident system (0: none of this
  // session's file), for a TRAY whose rays all miss to name.
  int DEFFIRST = 0, DEFLAST = 0;
};

// The multilayer stack's own vacuum wavelength, in the unit of its layer thicknesses. It is kept
// apart from the system's so that a stack defined after a system never changes the unit in which
// the system's rays are reported.
struct STACKDEF {
  float LAMBDA = 0;
};

// Whether a mesh of these counts and lengths can no longer be sampled in single precision: its
// pixel area DX*DY or its whole area LMAX*LMAY lies outside [FLT_MIN, 1/FLT_MIN], so that the
// area or its reciprocal (the transforms' weights, the intensity of a beam of unit power in one
// pixel) overflows or vanishes. A length that is not positive degenerates too.
inline bool SamplingDegenerates(int nmax, int nmay, float lmax, float lmay) {
  if (nmax < 1 || nmay < 1 || !(lmax > 0.0f) || !(lmay > 0.0f)) return true;
  constexpr double kLeast = std::numeric_limits<float>::min();
  constexpr double kMost = 1.0 / kLeast;
  const double whole = static_cast<double>(lmax) * lmay;
  const double pixel = whole / (static_cast<double>(nmax) * nmay);
  return !(whole >= kLeast && whole <= kMost && pixel >= kLeast && pixel <= kMost);
}

// The mesh on which AX, AY and AZ are sampled. Pixel (j,k) lies at
// ((j-NMAXH-1)*DX, (k-NMAYH-1)*DY); after a transform the same formula gives (u, v).
struct MESH {
  int NMAX = 0;
  int NMAY = 0;
  float LMAX = 0;
  float LMAY = 0;
  int NMAXH = 0;
  int NMAYH = 0;
  float DX = 0;
  float DY = 0;

  // Keeps NMAXH, NMAYH, DX and DY in step with the four primary fields.
  void Set(int nmax, int nmay, float lmax, float lmay) {
    NMAX = nmax;
    NMAY = nmay;
    LMAX = lmax;
    LMAY = lmay;
    NMAXH = nmax / 2;
    NMAYH = nmay / 2;
    DX = nmax > 0 ? lmax / static_cast<float>(nmax) : 0.0f;
    DY = nmay > 0 ? lmay / static_cast<float>(nmay) : 0.0f;
  }
  bool Degenerate() const { return SamplingDegenerates(NMAX, NMAY, LMAX, LMAY); }
  float X(int j) const { return static_cast<float>(j - NMAXH - 1) * DX; }
  float Y(int k) const { return static_cast<float>(k - NMAYH - 1) * DY; }
};

struct BEAMST {
  bool AXON = false;
  bool AYON = false;
  bool AZON = false;
  bool RAYSON = false;
  float NVIRON = 0;
  float XC = 0;
  float YC = 0;
  double CR = 0;  // curvature of the phase factor carried beside the samples; 0 = none
  // The components already hold the vector field of their plane waves: a quasi-vector step has
  // mixed them, and a later free-space step only carries them. A new beam clears it.
  bool vectorField = false;
};

struct BSTATS {
  float XPOWER = 0, YPOWER = 0;
  float CENX = 0, CENY = 0;
  float DIAM = 0;
  float FLUX = 0;
  float ZPOWER = 0;
  float PEAK = 0, XPEAK = 0, YPEAK = 0;
};

struct PROPSTEP {
  float RA = 0;
  float DGUIDE = 0;
  float SMAX = 0;
  bool PROPZ = false;
  bool FRESNEL = false;
  bool XFRESNEL = false;
  bool FRAUNHOFER = false;
  bool LENSON = false;
  bool LENSQUAD = false;
  bool LENSFL = false;
  bool QUASIV = false;
  float ZPROP = 0;
  float FL = 0;
  float QWX = 0;
  float QWY = 0;
  float ZDIR = 0;
  bool SMAXGIVEN = false;  // the last regime's Smax was given (typed or read), not estimated
};

// Wavefront aberrations for the next beam or lens. Coefficients in the order
// C11 Phi11 C20 C22 Phi22 C31 Phi31 C33 Phi33 C40 C42 Phi42 C44 Phi44 C51 Phi51 C53 Phi53
// C55 Phi55 C60 C62 Phi62 C64 Phi64 C66 Phi66 C71 Phi71 C73 Phi73 C75 Phi75 C77 Phi77
// C80 C82 Phi82 C84 Phi84 C86 Phi86 C88 Phi88.
struct ABERR {
  std::string ABTYPE;  // "None", "Seidel" or "Zernike"
  std::array<float, 44> coefficients{};
};

// $JUMP lines a session may take before the run ends, unless SETTINGS.LOG sets another bound:
// the running count is shown in five digits, and a scan that needs more is not a scan but a loop
// that never ends.
inline constexpr int kDefaultJumpLimit = 99999;

// Sizes read from SETTINGS.LOG and settled at start-up.
struct EngineSizes {
  int NDIM = 0;
  int NDSP = 0;
  int NDIM0 = 0;
  int NDSP0 = 0;
  int ITEMS = 0;
  int LAYER = 0;
  int JUMPS = kDefaultJumpLimit;  // $JUMP lines a session may take
  bool RAYTRACE = false;
  int NDIMR = 0;
  int NWORK = 0;

  // The most rays TRAY lets cross a system: as many as the doubles TEMP holds.
  int RayLimit() const { return NDSP0 * NDSP0 / 2; }
};

// Values that a kernel keeps from one call to the next with the numbers they were made from, so
// that a call with the same numbers uses them again instead of making them anew, and their
// storage stays with the engine instead of being faulted in afresh on every call.
struct KeptTable {
  std::vector<double> madeFrom;  // empty while nothing is kept
  ComplexArray values;
};

// The intensity sums of one column of the beam: the power of each component and the first and
// second moments of their sum, all in double precision.
struct IntensitySums {
  double px = 0, py = 0, sx = 0, sy = 0, sxx = 0, syy = 0;

  IntensitySums& operator+=(const IntensitySums& o) {
    px += o.px;
    py += o.py;
    sx += o.sx;
    sy += o.sy;
    sxx += o.sxx;
    syy += o.syy;
    return *this;
  }
};

// The column sums of the beam made by the pass that wrote its last bits, while each column was in
// cache, so that the statistics that follow need not read the arrays again. They hold only for
// the arrays (by their samples' address), the mesh and the components they were made for, and
// only within the option that made them: the main menu clears them before every option.
struct FreshColumnSums {
  const Complex* ax = nullptr;
  const Complex* ay = nullptr;
  MESH mesh;
  bool axon = false, ayon = false;
  std::vector<IntensitySums> columns;  // one per column of the mesh; empty: none
};

// The work arrays of the band-limited spectrum and of the landing mesh
// (engine/waveoptics/band_limited_sampler.h), kept from call to call: fresh arrays of their size
// cost the system's clearing of every page on every call, most of a tilt's or a far field's time.
// A user takes them by exchange and hands them back the same way, so that a second user at the
// same time simply finds none and makes its own.
struct FineSpectrumWork {
  ComplexArray x, y;
  // What the last use left beyond its field's block (a quarter of the array, at its centre), which
  // must read zero at the next: the block's columns whole in each array written (x, y), and the
  // lines along Y marked in `lit` (1-based) whole. `known` false: anything may have been written,
  // and the arrays are made again.
  bool xWritten = false, yWritten = false, known = true;
  std::vector<unsigned char> lit;
};

struct SpectrumWork {
  FineSpectrumWork fine;
  // The landing mesh: every sample is written by its user before it is read.
  ComplexArray landX, landY;
  // Whether the field that the plane-wave passes last took into its spectrum (EnterSpectrum)
  // had light on the mesh's outermost rows or columns: a beam the mesh's edge cuts, whose
  // emergent light is landed on a longer mesh.
  bool edgeLit = false;
  // Along which axes (X, Y) the mesh's edge cut that field (FieldCutAlongAxes).
  std::array<bool, 2> edgeCutAlong = {false, false};
  // Whether light lies within kNearEdgePixels of the mesh's edge (FieldNearMeshEdge), or the
  // spectrum reaches the band's edge (SpectrumNearBandEdge): a sharp field sends its band-limited
  // tail past the edge once the element changes its spectrum.
  bool edgeNear = false;
  // The curvature kept beside the mesh that EnterSpectrum folded into the field (0 for none): the
  // emergent beam carries it into a step that follows.
  double foldedCurvature = 0.0;
};

struct EngineArrays {
  // The display arrays are NDSP x NDSP, widened to NDSP0 x NDSP0 by the few users whose window
  // is that large (see display_arrays.h).
  RealArray TEMP, TEMPY, TEMPZ;           // NDSP x NDSP
  Array2D<double> SYSTAB;                 // ITEMS x 55
  Array2D<std::uint8_t> IMGBUF;           // NDSP x NDSP
  Array1D<std::uint8_t> ROWBUF;           // 14*NDSP
  Array1D<int> IWORK;                     // NWORK
  Array1D<float> WORK;                    // NWORK
  ComplexArray AX, AY, BX, BY, AZ, WRKY;  // NDIM (BX, BY: NDIMR) square
  Array1D<Complex> LINEBUF;               // NDIM
  // The split lens's copies of the incident beam, made at its first use and kept, so that later
  // split lenses exchange them with AX, AY instead of allocating them again.
  ComplexArray HELDX, HELDY;
  KeptTable spectralPhase;  // the phase factors of the last angular-spectrum step
  FreshColumnSums columnSums;
  SpectrumWork spectrumWork;
};

// The lines of COMMAND.DAT that one option's block spans.
struct BlockLines {
  std::string word;
  int first = 0;
  int last = 0;
};

// Where a command-file session's mesh went empty, kept so that the run tells it once: the option
// that emptied it and its block, the block that had put the light there, and why when the option
// knows (TRAY: no ray crossed the system).
struct EmptyMeshOrigin {
  BlockLines emptiedBy;
  std::vector<BlockLines> litBy;  // BEAM or READ, and a GEOP that rebuilt the beam after it
  std::string why;
};

// Variables of the main program.
struct MainVariables {
  std::string OPTION;                   // option word of the current menu turn
  std::string CMDREC;                   // last COMMAND.DAT record read by the menu loop
  std::array<std::string, 20> DIRLIST;  // working subdirectories, unused entries blank
  int DIRINDEX = 0;
  int JUMPCOUNT = 0;
  int OPTIONLINE = 0;  // the line of COMMAND.DAT that holds the current option's word
  // The command-file session's empty mesh: the blocks that put the light on the mesh, where the
  // mesh went empty, why (set by the option that empties it, when it knows), the options that
  // ran on it since.
  std::vector<BlockLines> LITBY;
  std::optional<EmptyMeshOrigin> EMPTIED;
  std::string EMPTYWHY;
  std::vector<std::string> RANEMPTY;
  // The command-file session's warnings for stderr, with the line each concerns ("line 44 of
  // COMMAND.DAT", or empty when the text names its lines): told at the session's end when it ends
  // well, folded into the failure's one line when it does not.
  std::vector<std::pair<std::string, std::string>> HELDWARNINGS;
};

// HELP's browsing state, kept for the whole run across HELP calls: the last topic asked for and
// the keywords of the last 10 topics shown, the most recent first (empty: no topic).
struct HelpState {
  std::string TOPIC;
  std::array<std::string, 10> history;
};

// Where the engine speaks, not owned: the console of the run (windows, keyboard, boxes,
// dialogs) and SESSION.DAT while a session is open (null before the first and between
// sessions, when log lines have nowhere to go).
struct SessionFiles;

struct EngineIo {
  Console* console = nullptr;
  SessionLog* sessionLog = nullptr;
  SessionFiles* files = nullptr;  // the open files of the current session
};

// The plotting option's settings and its save step's memory, kept for the whole run (zero or
// blank at program start, never reset between sessions).
struct PlotSaveMemory {
  int identifier = 0;  // the last file identifier used (0 at first)
  char answer = ' ';   // the last save answer
};

struct PlotState {
  int PLOTTYPE = 0;                             // 0 no type yet; 1 intensity .. 5 ray distribution
  float SCALE = 0;                              // lower end, in decades, of the logarithmic display
  char PLOTCOLOR = ' ';                         // 'C' rainbow, 'G' gray scale
  char ZCOMP = ' ';                             // 'N' no Z component wanted
  std::string CAPTION;                          // the colour-scale caption of the last panel drawn
  std::map<std::string, PlotSaveMemory> saves;  // by the routine's dump prefix
};

struct EngineContext {
  EngineIo io;
  MODES modes;
  UNITS units;
  DIALOG dialog;
  CMDTAB cmdtab;
  SIGTAB sigtab;
  SESSDIR sessdir;
  GRAPHIC graphic;
  GEOSYS geosys;
  STACKDEF stack;
  MESH mesh;
  BEAMST beamst;
  BSTATS bstats;
  PROPSTEP propstep;
  ABERR aberr;
  EngineSizes sizes;
  EngineArrays arrays;
  MainVariables main;
  HelpState help;
  PlotState plot;
  // The run's one random sequence, seeded once at program start and never reseeded, so that the
  // same command file draws the same numbers on every run.
  ParkMiller random;
};

}  // namespace lumavert
