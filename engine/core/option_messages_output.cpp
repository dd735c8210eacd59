// Messages of geometric optics (RAYS, GEOP) and of analysis and output (PLOT, DTCT, PSIG, MEAS,
// SAVE, READ, FMAN, WAVE, FDTD). Guidance texts speak in the engine's units: lengths in
// wavelengths of the light in the present environment (in a geometric-optical system, the
// units of the vacuum wavelength LAMBDA), angles in degrees.
#include <string>
#include <utility>

#include "engine/core/option_message_tables.h"
#include "engine/platform/fortran_format.h"

namespace lumavert {
namespace {

std::string Blanks(int n) { return Run(n, ' '); }

// The operations of signal processing: name from column 16, formula from column 45.
struct Operation {
  // Both members are views of string literals, which last for the whole run, so the table owns no
  // text. An empty formula marks an operation that has none, and OperationLines tests for it.
  std::string_view name, formula;
};
constexpr Operation kOperations[] = {
    {"(+) Addition:", "S(i) = S(j) + S(k)"},
    {"(-) Subtraction:", "S(i) = S(j) - S(k)"},
    {"(*) Multiplication:", "S(i) = S(j) * S(k)"},
    {"(/) Division:", "S(i) = S(j) / S(k)"},
    {"(=) Assignment:", "S(i) = C"},
    {"(A) Amplification:", "S(i) = G * S(j)"},
    {"(P) Printing S(i) to monitor and to SIGNALS.DAT", ""},
    {"(E) End processing and return to main menu", ""},
};

// Turns the table into one line per operation, shifted right by indent. OperationList asks for 15
// so that the list stands under its title, OperationGuidance asks for 0, and both therefore follow
// any change to the table.
std::vector<std::string> OperationLines(int indent) {
  std::vector<std::string> lines;
  for (const Operation& op : kOperations) {
    std::string line = Blanks(indent) + std::string(op.name);
    // The padding below must be skipped for a line without a formula, because resize also
    // shortens. At indent 0 the 47 characters of the (P) line would be cut to 29.
    if (!op.formula.empty()) {
      // Pads the name so that the formula starts 29 characters after the indent: with indent 15
      // the line grows to 44 characters and the formula begins in column 45. A name that has a
      // formula must stay shorter than 29 characters; the longest now, "(*) Multiplication:", has
      // 19.
      line.resize(static_cast<std::size_t>(indent + 29), ' ');
      line += op.formula;
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

// Builds the on-screen list: an empty record, the title, a rule, the eight operations and the same
// rule again, twelve records in all.
MessageText OperationList() {
  // 47 stars match the widest lines below them. The (P) line has 47 characters, and a formula line
  // reaches 29 + 18 = 47 with "S(i) = S(j) + S(k)". A longer entry in the table needs a longer
  // rule.
  const std::string rule = Blanks(15) + Run(47, '*');
  MessageText text{{"", Blanks(15) + "Choose from the following list of operations:", rule}};
  // The temporary vector lives until the loop ends, so its strings can be moved out instead of
  // copied.
  for (std::string& line : OperationLines(15)) text.records.push_back(std::move(line));
  text.records.push_back(rule);
  return text;
}

// Sets the same operations, without the indent, between an opening and a closing remark and passes
// all the lines on to GuidanceText in one go. The remark on division by zero goes with the warning
// of message 796.
MessageText OperationGuidance() {
  std::vector<std::string> lines = {"Signal processing offers these operations on the SIGNAL",
                                    "array S(0) to S(99):", ""};
  for (std::string& line : OperationLines(0)) lines.push_back(std::move(line));
  lines.insert(lines.end(), {"", "i, j and k are signal IDs from 0 to 99; C is a constant and",
                             "G a gain factor. Division by zero is refused."});
  return GuidanceText(lines);
}

// One table feeds both the menu (message 974) and its guidance (975), so a choice added or
// reworded here changes in both. The letter is part of the text, and nothing in this table checks
// that it is unique.
constexpr std::string_view kFmanChoices[] = {
    "S) Switch to DOS environment to observe/manage graphic files",
    "L) Clear temporary array TEMP, then load a data-file into it",
    "A) Load-and-Add (pixel by pixel) a data-file into TEMP array",
    "B) Save contents of Graphics Window to bitmap file XXXX.BMP",
    "C) Compute logarithm (base=10) of the normalized TEMP array",
    "D) Display the current contents of TEMP array on the monitor",
    "F) Save TEMP array in a hard disk data-file called XXXX.DAT",
    "T) Save TIFF version of TEMP array in a file called XXXX.TIF",
    "Q) Return to LUMAVERT's main menu after clearing TEMP array",
};

MessageText FmanMenu() {
  MessageText text = Heading("FILE MANAGEMENT/GRAPHICS");
  text.records.push_back("");
  for (std::string_view choice : kFmanChoices) {
    // The view has to be made into a string explicitly, since a string and a string_view cannot be
    // joined with + in the usual language standards.
    text.records.push_back(Blanks(kTextIndent) + std::string(choice));
  }
  text.records.push_back("");
  return text;
}

MessageText FmanGuidance() {
  std::vector<std::string> lines = {"File management offers these choices:", ""};
  // The range insert constructs each string directly from its view, so no cast is needed here,
  // unlike in FmanMenu.
  lines.insert(lines.end(), std::begin(kFmanChoices), std::end(kFmanChoices));
  return GuidanceText(lines);
}

// Shared by the box of message 976 and the guidance of 977, which keeps their wording the same.
// The pieces are joined by the language with nothing between them, so each piece but the last must
// end in a space.
constexpr std::string_view kShellNote =
    "You are now in the operating system's command shell. You may type its commands, for "
    "instance ls to see the .DAT plot files in the working directory. Type exit to return "
    "to LUMAVERT, where the files can be loaded into the TEMP array, viewed, combined and "
    "converted.";

// Used twice as well, for the box of message 1186 and the guidance of 1187. It warns that
// coordinates read before and after this point belong to different frames.
constexpr std::string_view kEmergentFrameNote =
    "Starting at this point, the XYZ coordinate system will be redefined for the emergent "
    "beam. The Destination plane will become the new XY plane, its vertex becoming the new "
    "origin, and its surface normal becoming the new optical axis for the emergent beam.";

// The code in parentheses is the short form of the action. InspectionActions and
// InspectionGuidance both read this table, so the list of actions is kept in one place.
constexpr std::string_view kInspectionActions[] = {
    "Define a test ray (TR)",
    "Define a new reference ray (NR)",
    "Replace the reference ray with the latest test ray (RR)",
    "Modify the Destination plane of the system being inspected (MD)",
    "Quit inspecting the system (QT)",
};

// Needs no engine context, since its text holds no live value. Build can therefore call it at once
// and store the finished text.
MessageText InspectionActions() {
  MessageText text{{Blanks(kTextIndent) + "Proceed with one of the following actions:", ""}};
  for (std::string_view action : kInspectionActions) {
    text.records.push_back(Blanks(7) + std::string(action));
  }
  return text;
}

MessageText InspectionGuidance() {
  std::vector<std::string> lines = {"While inspecting a system you may:", ""};
  lines.insert(lines.end(), std::begin(kInspectionActions), std::end(kInspectionActions));
  lines.insert(lines.end(), {"", "A test ray is traced and compared with the reference ray;",
                             "the Destination plane may be moved to watch where they cross."});
  return GuidanceText(lines);
}

// One of the functions that take the engine context because they quote live values. Build hands
// over the function itself, not its result, so the numbers are read when a context is supplied and
// not when the table is built.
MessageText PlotMesh(const EngineContext& c) {
  // The raw strings use the delimiter f because the format itself ends in a quoted closing
  // parenthesis. With a plain R"( )" the characters )" inside the format would end the literal too
  // early.
  return Records({FormatRecord(R"f(23X, "(LMAX=", F10.1, 2X, "LMAY=", F10.1, ")")f",
                               {c.mesh.LMAX, c.mesh.LMAY})});
}

// CR is printed with E11.4. By Fortran's rules 25000 becomes 0.2500E+05, ten characters, which
// leaves one column for a minus sign. The first line is then 5 + 54 + 11 = 70 characters long, and
// the rule width of 65 equals its length without the five leading blanks.
MessageText CurvatureExcluded(const EngineContext& c) {
  return BetweenRules(
      {FormatRecord(R"f(5X, "WARNING: The beam carries a curvature phase factor CR=", E11.4)f",
                    {c.beamst.CR}),
       "     outside the mesh.   This curvature is excluded from the following",
       "     effective_wavefront_error calculations."},
      65, true);
}

// The six records form one running sentence, broken by hand, so a change of wording in one line
// may need new breaks in the next ones.
MessageText SystemResident(const EngineContext& c) {
  // The name is copied once because two of the records quote it. Each does so in an A4 field:
  // under Fortran's rules a longer name shows its first four characters and a shorter one is
  // padded with blanks on the left.
  const std::string name = c.geosys.SYSNAME;
  return Records(
      {"",
       FormatRecord(
           R"f(5X, "The system ", A4, " is presently resident in LUMAVERT's memory. You may")f",
           {name}),
       "     inspect this system by selective ray tracing (INSP);  trace all the",
       "     incident rays through the system in order to construct the emergent",
       FormatRecord(
           R"f(5X, "wavefront (TRAY);  discard ", A4, " and define a new geometric-optical")f",
           {name}),
       "     system (NSYS); quit this option and return to the main menu (QUIT)."});
}

// The box version holds the whole notice as a single record, while StandardModeLog breaks the same
// notice into lines by hand. Both read the index from NVIRON, and a change of wording has to be
// made in both.
MessageText StandardModeBox(const EngineContext& c) {
  return {
      {"LUMAVERT now returns to its standard mode, where all lengths are normalized by the "
       "wavelength of the light within its present environment.      (Refractive index=" +
       FormatRecord("F7.4", {c.beamst.NVIRON}) + ")"}};
}

MessageText StandardModeLog(const EngineContext& c) {
  return BetweenRules(
      {"     LUMAVERT now returns to its standard mode, where all lengths",
       "     are normalized by the wavelength (LAMBDA) of the light within",
       FormatRecord(R"f(5X, "its present environment.", 11X, "(Refractive index=", F7.4, ")")f",
                    {c.beamst.NVIRON})},
      62, true, kTextIndent, '_');
}

// The ray bound, where it comes from, and the two ways to stay within it: fewer rays from a
// coarser incident mesh, or a larger bound.
MessageText RaysTruncated(const EngineContext& c) {
  // The text spells out the formula while the number comes from RayLimit, so the two must be kept
  // in step. By that formula NDSP0 = 1024 gives 524288 rays. The I7 field has room for bounds up
  // to 9999999, which NDSP0 = 4472 (9999392) still meets and 4473 (10003864) does not.
  return BetweenRules(
      {"     WARNING: More rays qualify than the program's upper bound allows.",
       "     Parts of the beam at the Destination plane are therefore missing.",
       FormatRecord(R"f(5X, "The bound is NDSP0**2/2 =", I7, " rays, with NDSP0 =", I5)f",
                    {c.sizes.RayLimit(), c.sizes.NDSP0}),
       "     from SETTINGS.LOG. To avoid the truncation, trace fewer rays from a",
       "     coarser incident mesh (fewer points NMAX,NMAY over the same LMAX,LMAY",
       "     before RAYS), or set a larger NDSP0 in SETTINGS.LOG and start again."},
      68, true);
}

// E11.6 leaves five columns beside the six digits: the point and a four-character exponent. By
// Fortran's rules 0.6328 prints as .632800E+00 and fills the field exactly, without a leading
// zero, so the format suits positive wavelengths.
MessageText VacuumUnitsBox(const EngineContext& c) {
  return {{"Presently all lengths are in the same units as the vacuum wavelength.  (LAMBDA=" +
           FormatRecord("E11.6", {c.geosys.LAMBDA}) + ")"}};
}

// Log form of the notice in VacuumUnitsBox. The rule width of 63 is the length of the first line
// without its five leading blanks, and the rule is drawn with underscores, as in StandardModeLog.
MessageText VacuumUnitsLog(const EngineContext& c) {
  return BetweenRules(
      {"     Note: Presently all lengths are in the same units as the vacuum",
       FormatRecord(R"f(10X, "wavelength.", 26X, "(LAMBDA=", E11.6, ")")f", {c.geosys.LAMBDA})},
      63, true, kTextIndent, '_');
}

MessageText WavelengthForSystem(const EngineContext& c) {
  return Records(
      {"", "     Vacuum wavelength of the incident light (LAMBDA) in the same",
       FormatRecord(R"f(5X, "units as used below to specify system parameters: ", E11.6)f",
                    {c.geosys.LAMBDA})});
}

// NonStandardUnitsOpening supplies the start of the sentence and the text here goes on with a
// comma, so that opening must not end in a full stop.
MessageText SystemUnitsNote(const EngineContext& c) {
  return {{NonStandardUnitsOpening(c.geosys.LAMBDA) +
           ", until further notice, all lengths will have to have the same units as this "
           "LAMBDA. For instance, if LAMBDA is in millimeters, all subsequent input/output "
           "lengths will also be in millimeters."}};
}

// Registers every message of this table under its number, with the list of parts that make it up:
// tones, boxes, dialogue, log and guidance texts. Entries are grouped by subject, not sorted by
// number, and no number is used twice. Fixed texts are built here, while texts that depend on the
// engine's state are passed as functions of the context.
MessageEntries Build() {
  using K = BoxKind;
  EntryTable add;

  // Geometric optics.
  add(85,
      {Tone(),
       Box("Feature Unavailable", K::kOkWarning,
           "The ray distribution is presently unavailable. You must return to the main "
           "menu, compute the rays, then choose this option again."),
       Log(Records({"", "     The ray distribution is presently unavailable. You must return to",
                    "     the main menu, compute the rays, then choose this option again."}))});
  add(715,
      {Tone(),
       Box("Feature Unavailable", K::kOkWarning,
           "Ray_tracing features have been disabled at the start of the program. To "
           "reinstate these features, quit the program, then restart it and choose the "
           "\"Enable Ray Tracing\" option."),
       Log(BetweenRules({"     FEATURE UNAVAILABLE:  Ray_tracing features have been disabled at",
                         "     the start of the program. To reinstate these features, quit the",
                         "     program, then restart it and choose the Enable Ray Tracing option."},
                        66, true))});
  // ShownAndLogged yields the whole list of parts for an entry, which is why it stands without
  // braces. Dialogue, Log, Box and Guidance each yield a single part and have to be put in a
  // braced list.
  add(1150, ShownAndLogged(Heading("CONVERSION TO RAYS")));
  add(1152, ShownAndLogged(Note("Curvature phase factor incorporated into AX,AY")));
  // Three real components fit into two complex arrays because BX holds RX + iRY and BY holds RZ. A
  // ray along (0.6, 0, 0.8) is kept as BX = 0.6 + 0i and BY = 0.8. The former contents of BX and
  // BY do not survive this.
  add(1154, ShownAndLogged(Note("Ray components RX,RY,RZ are computed and stored in BX and BY")));
  // The newline inside the text starts a new paragraph, while the line breaks of the source add
  // nothing. The other long guidance texts use the same device.
  add(1160, {Guidance(WrappedGuidance(
                "RAYS converts the beam into rays: at each pixel the ray is the direction "
                "of the Poynting vector, the flow of energy. RX + iRY is stored in BX and "
                "RZ in BY; the Z-component of the field and the total intensity come out "
                "as by-products.\n"
                "A curvature phase factor carried beside the mesh may be incorporated into "
                "AX,AY first, or kept out of the rays and added back as the curvature of "
                "the ray bundle."))});
  add(1170, {Dialogue(Heading("GEOMETRIC-OPTICAL SYSTEM: DEFINITION/INSPECTION/RAY_TRACING"))});
  add(1171, {Dialogue(SystemResident)});
  add(1172, ShownAndLogged(Heading("GEOMETRIC-OPTICAL SYSTEM DEFINITION")));
  add(1173, {Guidance(WrappedGuidance(
                "A geometric-optical system is a sequence of surfaces: Glass (a refracting "
                "surface into a new medium: homogeneous glass, gradient-index glass or "
                "free space), Mirror (a reflecting surface of complex index (n,k)) and "
                "Aperture (an annular stop of radii Rmin, Rmax). Glass and mirror surfaces "
                "may be Flat, Spherical, Conical, Aspherical, CyLindrical or aXicons, and "
                "may be antireflection coated. The Destination plane ends the system: the "
                "emergent wavefront is constructed there.\n"
                "Lengths are in the units of the vacuum wavelength LAMBDA given first."))});
  // With THETA = 0 the normal lies along Z whatever PHI is; THETA = 90 with PHI = 0 puts it along
  // X. The signs of RC and of the half-angle are read along this normal, so turning the normal
  // round also reverses the side to which the surface bends.
  add(1174, {Guidance(WrappedGuidance(
                "Each surface is placed by its vertex (VX,VY,VZ) and the direction of its "
                "normal at the vertex, THETA (0:180 deg) from Z and PHI (0:360 deg) from "
                "X; a vertex may not lie behind the previous one along the beam. The "
                "radius of curvature RC is entered with its sign, which tells to which "
                "side of the vertex, along the normal, the surface bends; so is the "
                "axicon's half-angle (-90:90 deg). Conic and aspheric surfaces add the conic "
                "constant K and the departure coefficients A4 to A10; a cylinder adds its "
                "axis angle and half-length. The aperture radius RA (> 0) limits each "
                "surface; rays outside it are lost."))});
  // The fatal form of the message: it sounds a tone and says that the user goes back to the main
  // menu. Message 1176 reports the same condition as a mere warning. The rule width of 41 is the
  // length of the log line without its indent.
  add(1175, {Tone(),
             Box("Abort", K::kOkWarning,
                 "No qualified rays cross the system. You will be returned to the main menu to "
                 "try other options."),
             Log(BetweenRules({"     ABORT: No qualified rays cross the system"}, 41))});
  add(1176, {StepOnly(Box("Warning", K::kOkWarning, "No qualified rays cross the system")),
             Log(Underlined("WARNING: No qualified rays cross the system"))});
  add(1178, {Tone(), Box("Warning", K::kOkWarning,
                         "You have not yet identified an exit surface to allow the beam to leave "
                         "the last GRIN medium it entered. (The Destination plane may be in free "
                         "space or in a homogeneous glass, but not in a GRIN medium.) Please "
                         "specify an exit surface before selecting the Destination plane.")});
  add(1179, ShownAndLogged(Underlined("ABORT: Destination plane cannot be inside a GRIN medium")));
  // Both profiles are nested polynomials in squared or scaled distance, so u runs from 0 on the
  // axis to 1 at the radius R0. With N0 = 1.5, Q1 = -0.1 and the other coefficients zero, halfway
  // out u = 0.25, fr = 0.975 and n = 1.4625. Z0 divides the axial distance, so zero cannot be a
  // length there and is free to serve as the switch.
  add(1180, {Guidance(WrappedGuidance(
                "A GRIN medium fills a cylinder of radius R0 whose axis passes through the "
                "origin (Ox,Oy,Oz) in the direction (THETA,PHI); its end facets are shaped "
                "like any other surface. The index is n = N0 fr fz, with N0 (>= 1) the "
                "index on the axis at the origin, fr = 1 + u(Q1 + u(Q2 + ... + u Q6)) "
                "where u is the squared distance from the axis over R0^2, and fz = 1 + "
                "v(W1 + v(W2 + ... + v W12)) where v is the distance along the axis over "
                "Z0. Z0 = 0 switches the axial profile off."))});
  add(1181, {Dialogue(Note("Enter characteristic parameters of the GRIN medium:"))});
  add(1182, {Tone(), Dialogue(Underlined("Unacceptable position of the surface"))});
  // The same function serves screen and log, so both quote the same bound and the same advice.
  add(1183, {Dialogue(RaysTruncated), Log(RaysTruncated)});
  add(1184, {Tone(), Dialogue(Underlined("Unacceptable surface-normal"))});
  add(1185, ShownAndLogged(Heading("GEOMETRIC-OPTICAL RAY TRACING")));
  // Messages 1186 and 1187 carry one text in two forms, a box and a guidance text, under separate
  // numbers. Raising one does not bring up the other.
  add(1186, {Box("Emergent Coordinate System", K::kOkInformation, kEmergentFrameNote)});
  add(1187, {Guidance(WrappedGuidance(kEmergentFrameNote))});
  add(1188, {Tone(), Dialogue(Underlined("Unacceptable radius of aperture"))});
  add(1190, {Tone(), Dialogue(Underlined("Unacceptable radii of aperture"))});
  add(1192, {Guidance(WrappedGuidance(
                "The program now searches for the centre of curvature (Xc,Yc) and the "
                "radius Zc of the emergent beam by fitting the optical path lengths of the "
                "emergent rays to those of a converging or diverging spherical wave."))});
  // An example of the sampling: a sphere of radius 50000 wavelengths has a slope of 1000/50000 =
  // 0.02 at 1000 wavelengths from the axis. The phase there turns by one cycle every 50
  // wavelengths, so samples must lie closer than 25 wavelengths. With the curvature taken out,
  // that limit no longer binds the mesh.
  add(1194, {Guidance(WrappedGuidance(
                "A significant curvature of the emergent wavefront needs a fine mesh to be "
                "sampled. Stripping it from the wavefront and carrying it beside the mesh "
                "as a curvature phase factor keeps the sampled phase smooth; later options "
                "add it back where needed."))});
  // Box and log have one number here, and the Attended wrapper covers the box alone. For the
  // opposite change of units they are split into 1204 and 1205, so a caller that wants both must
  // raise both.
  add(1195, {Attended(Box("Note", K::kOkInformation, StandardModeBox)), Log(StandardModeLog)});
  add(1196,
      ShownAndLogged(
          BetweenRules({"     Warning: Complex amplitude of the emergent ray is not sufficiently",
                        "     strong to allow reliable computation of its state of polarization."},
                       66, true),
          true));
  add(1200,
      ShownAndLogged(Heading("GEOMETRIC-OPTICAL SYSTEM INSPECTION BY SELECTIVE RAY TRACING")));
  add(1202, {Guidance(WrappedGuidance(
                "Selective ray tracing: choose a reference ray and a test ray and watch "
                "where each leaves the system and where they cross. A ray enters at a "
                "point of the incident plane in the direction given by THETA (from Z) and "
                "PHI (from X), in degrees; its polarization ellipse by RHO and ETA. "
                "Emergent rays are given in the frame of the Destination plane."))});
  add(1204, {Box("Note", K::kOkInformation, VacuumUnitsBox)});
  add(1205, {Log(VacuumUnitsLog)});
  add(1206, ShownAndLogged(Underlined("Warning: Destination plane cannot be found"), true));
  // The call parentheses matter: this passes a finished text, whereas message 1171 passes the
  // function SystemResident itself because its text depends on the context.
  add(1208, {Dialogue(InspectionActions())});
  add(1209, {Guidance(InspectionGuidance())});
  add(1212, ShownAndLogged(Underlined(
                "Only NSYS and TRAY are acceptable actions in the non-interactive mode")));
  add(1214, ShownAndLogged(Underlined(
                "A Geometric-optical system must be defined before proceeding further")));
  add(1220, {Log(WavelengthForSystem)});
  add(1222, {Box("Note", K::kOkInformation, SystemUnitsNote)});

  // Plotting.
  add(80, {Dialogue(Heading("PLOTTING ROUTINE")), Log(Heading("PLOTTING ROUTINE")),
           Dialogue(PlotMesh)});
  add(88, {Tone(),
           Box("Feature Unavailable", K::kOkWarning, "Ray distribution is presently unavailable"),
           Log(Note("Program cannot proceed since ray distribution is unavailable."))});

  // Detectors.
  add(120, ShownAndLogged(Heading("PHOTODETECTOR")));
  add(122, {Guidance(WrappedGuidance(
               "Four detectors are available: Quad (four elements around a centre), Split "
               "(two elements on either side of a line), Phi (four segments cut by a "
               "circle and a line) and Differential (a polarizing beam splitter with two "
               "detectors). Detectors only measure; the beam is not changed.\n"
               "Each element's signal, the power it receives, is stored in the SIGNAL "
               "array S(0) to S(99) under an ID you choose, for later use by PSIG."))});
  add(290, {Dialogue(Heading("QUAD DETECTOR"))});
  // The three differences compare halves of the detector. With THETA = 0 the first is upper minus
  // lower, the second one diagonal pair minus the other, and the third right minus left. Signals
  // 4, 3, 2 and 1 have the sum 10 and give 0.4, 0.2 and 0.
  add(300, {Guidance(WrappedGuidance(
               "Quad detector: four equal rectangular elements, each LX by LY (in "
               "wavelengths), around the centre (DCX,DCY), separated by a dead gap of "
               "width GW. THETA (-90:90 deg) turns the detector about its centre; with "
               "THETA = 0 elements 1 to 4 lie in the first to fourth quadrants.\n"
               "Besides S1 to S4 the program prints their sum and the normalized "
               "differences (S1+S2-S3-S4)/SUM, (S1+S3-S2-S4)/SUM and (S1+S4-S2-S3)/SUM."))});
  add(480, {Box("Note", K::kOkInformation,
                "Detectors do not modify the distribution; they merely compute the integrated "
                "intensity on various segments of the XY-plane. The beam may thus continue to "
                "propagate beyond the present detector.")});
  add(610, {Dialogue(Heading("PHI DETECTOR"))});
  // The first difference sets the inside of the circle against the outside, the second the part
  // below the line against the part above. The limit on R keeps the inner edge of the dead band,
  // at R - GW/2, from going below zero: GW = 4 needs R of at least 2.
  add(620, {Guidance(WrappedGuidance(
               "Phi detector: the plane is cut by a circle of radius R about the centre "
               "(DCX,DCY) and by a line through the centre at the angle THETA (0:180 deg) "
               "to X. Dead bands of width GW run along both. Segment 1 is inside the "
               "circle below the line, 2 inside above, 3 outside below and 4 outside "
               "above; outside the circle the segments extend without limit. R must be "
               "at least GW/2; lengths are in wavelengths.\n"
               "Besides S1 to S4 the program prints their sum and the normalized "
               "differences (S1+S2-S3-S4)/SUM and (S1-S2+S3-S4)/SUM."))});
  add(630, {Dialogue(Heading("SPLIT DETECTOR"))});
  // Dividing by the sum makes the result independent of the total power: signals 6 and 4 give 0.2,
  // and so do 60 and 40. The numbering fixes the sign, which is positive at THETA = 0 when more
  // light falls on the negative-Y side.
  add(640, {Guidance(WrappedGuidance(
               "Split detector: two equal rectangular elements, each LX by LY (in "
               "wavelengths), LX along the splitting line, on either side of it with a "
               "dead gap of width GW. The line passes through the centre (DCX,DCY) at the "
               "angle THETA (-90:90 deg) to X; with THETA = 0 element 1 lies on the "
               "negative-Y side.\n"
               "Besides S1 and S2 the program prints their sum and the normalized "
               "difference (S1-S2)/SUM."))});
  add(950, {Dialogue(Heading("DIFFERENTIAL DETECTION MODULE"))});
  // With THETA = 0 detector 1 receives the X-component and detector 2 the Y-component. A beam
  // polarized linearly along X gives equal signals at THETA = 45, so S1-S2 is zero there. The
  // difference is not divided by the sum, unlike in the other detectors.
  add(960, {Guidance(WrappedGuidance(
               "Differential detection module: a polarizing beam splitter whose "
               "transmission axis makes the angle THETA (-180:180 deg) with X, followed "
               "by two ideal detectors of infinite area. Detector 1 receives the field "
               "component along the transmission axis, detector 2 the perpendicular one. "
               "The program prints S1, S2, their sum and their difference S1-S2."))});

  // Stored beams.
  add(595, ShownAndLogged(Heading("STORE DISTRIBUTION")));
  add(596, {Guidance(WrappedGuidance(
               "SAVE stores the present beam in the binary file XXXX.DST of the working "
               "directory: the presence flags, the mesh (NMAX, NMAY, LMAX, LMAY), the "
               "environment's index, the curvature phase factor carried beside the mesh, "
               "and the components AX and AY, with the Z-component and the rays when "
               "they are present. READ or INTF can retrieve it later."))});
  add(600, {Dialogue(ProgressNote("Storing in progress..."))});
  add(1090, ShownAndLogged(Heading("RETRIEVE DISTRIBUTION")));
  add(1100, {Guidance(WrappedGuidance(
                "READ retrieves a beam stored earlier in the file XXXX.DST of the working "
                "directory and places it in the mesh. The present contents of the mesh "
                "are discarded."))});

  // Signal processing.
  add(790, ShownAndLogged(Heading("SIGNAL PROCESSING")));
  // Messages 792 and 793 both draw on the table of operations, the first as a ruled list for the
  // dialogue, the second as guidance with the ranges of i, j and k.
  add(792, {Dialogue(OperationList())});
  add(793, {Guidance(OperationGuidance())});
  add(794, {Guidance(WrappedGuidance(
               "The SIGNAL array has 100 elements, S00 to S99. Detectors (DTCT) store "
               "their outputs there under the IDs you give them; PSIG combines the "
               "signals, prints them and writes them to SIGNALS.DAT."))});
  add(796, {Tone(), Box("Warning", K::kOkWarning, "Division by zero is not allowed.")});

  // Peak and FWHM.
  add(1130, ShownAndLogged(Heading("PEAK INTENSITY AND FWHM")));
  add(1132, {Dialogue(Note("Z-component of polarization is presently available"))});
  add(1134, {Dialogue(Note(
                "Z-component of polarization is unavailable but may be computed if necessary"))});
  add(1140, {Guidance(WrappedGuidance(
                "MEAS finds the intensity peak of the beam and measures the full width at "
                "half maximum (FWHM), in wavelengths, along any number of straight lines "
                "through the peak, each at an angle THETA (deg) to the X-axis. The total "
                "intensity includes the Z-component of polarization when it is available "
                "or computed; you may choose to exclude it. The peak value, its position "
                "and every FWHM go to the SIGNAL array under the IDs you give."))});
  add(1143, {Dialogue(Note("Z-component excluded from PEAK and FWHM measurements"))});
  add(1144, {Dialogue(ProgressNote("Storing array in scratch file..."))});
  add(1146, {Dialogue(ProgressNote("Restoring array from scratch file..."))});
  // The log has its own pair of notes on whether the Z-component was counted, 1148 and 1149.
  // Message 1143 tells the user about the exclusion in the dialogue but writes nothing to the log.
  add(1148, {Log(Note("Z-component of polarization included in PEAK & FWHM measurement"))});
  add(1149, {Log(Note("Z-component of polarization excluded from PEAK & FWHM measurement"))});

  // File management.
  add(970, {Guidance(WrappedGuidance(
               "FMAN manages the plot data files and pictures through the TEMP array: "
               "load a data file into TEMP, add others to it pixel by pixel with a "
               "weight, take its logarithm, display it, save it as a data file or a TIFF "
               "picture, and save the Graphics Window as a bitmap. You may also switch "
               "to the operating system's command shell to look at and manage the "
               "files."))});
  // Logged only, because the menu of message 974 already begins with this heading on the screen.
  add(972, {Log(Heading("FILE MANAGEMENT/GRAPHICS"))});
  add(974, {Dialogue(FmanMenu())});
  add(975, {Guidance(FmanGuidance())});
  add(976, {Box("Entering Command Shell", K::kOkInformation, kShellNote)});
  add(977, {Guidance(WrappedGuidance(kShellNote))});
  // The text names both buttons, so the kind of box must offer both OK and CANCEL. A change of
  // kind here would have to go with a change of the last sentence.
  add(978, {Tone(), Box("Warning", K::kOkCancelWarning,
                        "The TEMP array is not empty. It will be overwritten if you proceed with "
                        "loading the file.\n\n Press OK to continue, CANCEL to return to the "
                        "menu.")});
  add(980, ShownAndLogged(Underlined("WARNING: Content of TEMP array is uniform")));
  add(982, {Tone(), Box("Warning", K::kOkCancelWarning,
                        "TEMP array is empty. You may load a data-file into it, but there is "
                        "nothing there to be added to the data-file")});
  add(984, {Tone(), Box("Warning", K::kOk, "TEMP array is empty")});
  // The result is TEMP + weight * file for each pixel. With 5 in TEMP and 2 in the file, weight 1
  // gives 7, weight 0 leaves 5 and weight -1 gives 3.
  add(986, {Guidance(WrappedGuidance(
               "Load-and-Add multiplies the data file by a weight factor before adding it "
               "to TEMP pixel by pixel. The factor may be positive (a sum), zero (TEMP "
               "unchanged) or negative (a difference of two patterns)."))});

  // Wavefront analysis.
  add(990, ShownAndLogged(Heading("Wavefront Analysis")));
  // A uniform phase gives |An| = 1 and WFE = 0, and WFE can never exceed 1/(2 pi), about 0.159,
  // which it reaches when An is zero. For |An| = 0.98, WFE = sqrt(0.0396)/(2 pi), about 0.0317
  // waves. Putting that into the Strehl formula gives back |An|^2 = 0.9604.
  add(992, {Guidance(WrappedGuidance(
               "WAVE gives, for each polarization component, its effective wavefront "
               "error WFE in waves: with An the integral of the complex amplitude over "
               "the mesh divided by the integral of its magnitude, WFE = sqrt(1 - "
               "|An|^2)/(2 pi). For small aberrations WFE approaches the rms wavefront "
               "error, and 1 - (2 pi WFE)^2 approximates the Strehl ratio of the focused "
               "beam. WFEX, WFEY and WFEZ go to the SIGNAL array under the IDs you "
               "give."))});
  // Screen and log get the same text, so the record shows that the printed WFE values leave out
  // the curvature CR carried beside the mesh.
  add(994, {Dialogue(CurvatureExcluded), Log(CurvatureExcluded)});
  add(996, ShownAndLogged(BetweenRules(
               {"     NOTE: The Z-component of polarization is unavailable; its",
                "     wavefront error WFEZ is set to zero. Plot the Z-component first,",
                "     then repeat the analysis."},
               66, true)));

  // FDTD interface.
  add(1230, ShownAndLogged(Heading("Interface to External FDTD Program")));
  add(1232, {Guidance(WrappedGuidance(
                "FDTD connects LUMAVERT with an external finite-difference time-domain "
                "program. Export (E) samples the six field components Ex, Ey, Ez, Bx, By "
                "and Bz of the present cross-section on a grid of your choice and writes "
                "them to a file, ASCII or binary; the beam is left unchanged. Import (I) "
                "reads Ex and Ey on a new mesh from such a file, typically the output of "
                "the FDTD program, and makes them the present beam."))});
  // Explains why an export can depend on the ray-tracing features: the file must hold Bx, By and
  // Bz, and the B-field is computed with their help. The quotation marks around the option's name
  // are escaped because these are ordinary literals, not raw ones.
  add(1234, {Attended(Tone()),
             Attended(Box("Feature Unavailable", K::kOkWarning,
                          "Ray_tracing features, which have been disabled at the start of this "
                          "session, are needed to compute the B-field distribution for exporting "
                          "to the external FDTD program. To reinstate these features, quit the "
                          "program, then restart it and select the \"Enable Ray Tracing\" "
                          "option.")),
             Log(Records({"", "     Ray_tracing features, which have been disabled at the start of",
                          "     this session, are needed to compute the B-field distribution",
                          "     for exporting to the external FDTD program. To reinstate these",
                          "     features, quit the program, then restart it and select the",
                          "     \"Enable Ray Tracing\" option."}))});
  add(1235, {Attended(Tone()),
             Attended(Box("Empty Mesh", K::kOkWarning,
                          "The mesh is presently empty. You will be returned to the main menu, "
                          "so you can specify a beam.")),
             Log(Underlined("Warning: Mesh is empty"))});
  // The half-step shift follows the sign of DeltaZ: a step of 0.1 puts Ez and the B-field 0.05
  // wavelengths from the plane of Ex and Ey. The limit NDIM on NX and NY is the one reported by
  // messages 1238 and 1239.
  add(1236, {Guidance(WrappedGuidance(
                "Export parameters: the FDTD grid has NX by NY points (1 to NDIM) over LX "
                "by LY wavelengths, centred at the origin. DeltaZ is the grid step along "
                "Z (positive or negative); Ez and the B-field are sampled half a step "
                "downstream. A staggered grid shifts the components by half a cell as in "
                "the Yee cell. The file holds NVIRON, the grid sizes and lengths, and the "
                "samples of each component in turn."))});
  // The box and the log line for this error have separate numbers, 1238 and 1239, so raising the
  // first alone leaves no trace in the log.
  add(1238, {Tone(), Box("Warning", K::kOkWarning, "NX and/or NY cannot exceed NDIM")});
  add(1239, {Log(Underlined("Error: NX and/or NY cannot exceed NDIM"))});
  // The order of the items matters because nothing in the file names them: five header values,
  // then all of Ex, then all of Ey. A mesh of 64 by 64 needs 4096 complex values for each, 8192
  // together. NVIRON comes first, and the lengths after it are measured in wavelengths of that
  // medium.
  add(1240, {Guidance(WrappedGuidance(
                "Import: the file XXXX.DAT of the working directory holds, in order, the "
                "refractive index NVIRON; NMAX, NMAY, LMAX and LMAY of the new mesh "
                "(lengths in wavelengths of that medium); then the NMAX*NMAY complex "
                "values of Ex and of Ey. In ASCII form the values are free-format text, "
                "complex values as (real,imaginary); in binary form each item is one "
                "record. The imported field replaces the distribution in the mesh."))});
  add(1242, {Dialogue(ProgressNote("Storing the mesh in temporary file..."))});
  add(1244, {Dialogue(ProgressNote("Restoring the mesh from temporary file..."))});
  add(1246, {Dialogue(ProgressNote("Transferring E-field distribution to disk file..."))});
  add(1248, {Dialogue(ProgressNote("Transferring B-field distribution to disk file..."))});
  add(1250, {Attended(Box("Note", K::kOkInformation,
                          "Cross-section of the beam has been transferred to an external file.")),
             Log(Note("Beam's cross-section successfully transferred to external file."))});
  add(1252, {Dialogue(ProgressNote("Importing beam's cross-section..."))});
  add(1254,
      {Attended(Box("Note", K::kOkInformation,
                    "Cross-section of the beam has been imported from external file and "
                    "placed in the mesh.")),
       Log(Note("Beam's cross-section imported from external file and placed in the mesh."))});
  // Hands over the collected entries, so it must come after the last add.
  return add.Take();
}

}  // namespace

// The one function of this table with external linkage; the helpers above sit in an unnamed
// namespace. Nothing is cached, so each call builds the full table anew.
MessageEntries RayAndOutputMessageEntries() { return Build(); }

}  // namespace lumavert
