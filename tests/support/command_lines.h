// COMMAND.DAT records for tests that write a command file by hand: key lines with the name
// right-justified to column 24, the value from column 27, "#" in column 75 and the label after
// it, and the two records that head an option's block.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "common/numbers.h"

namespace lumavert::testing {

// Every record of the layout: `text` cut or padded with blanks to column 74, "#" in column 75,
// then the label; no line end.
inline std::string HashColumnRecord(std::string text, const std::string& label = "") {
  text.resize(74, ' ');
  return text + "#" + label;
}

// A value line: the name right-justified to column 24, ":" in column 25, the value from column
// 27, "#" in column 75 and the label in columns 76-77.
inline std::string KeyLine(const std::string& name, const std::string& value,
                           const std::string& label = "") {
  return HashColumnRecord(std::string(24 - name.size(), ' ') + name + ": " + value, label) + "\n";
}

// A control line: its text in columns 1-24 (starting with "$"), ":" in column 25, the value,
// "#" in column 75 and the label after it.
inline std::string ControlRecord(const std::string& head, const std::string& value = "",
                                 const std::string& label = "") {
  std::string line = head;
  line.resize(24, ' ');
  return HashColumnRecord(line + ": " + value, label) + "\n";
}

// The "$" record that opens a block.
inline std::string BlockStart() { return HashColumnRecord("$") + "\n"; }

inline std::string Block(const std::string& heading, const std::string& word) {
  return BlockStart() + KeyLine(heading, word);
}

// An angle given in degrees, in radians.
inline double Radians(double degrees) { return degrees * kPi / 180; }

// How often `part` occurs in `text`, overlapping occurrences included.
inline int Occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// The block that ends the session.
inline std::string Quit() { return Block("End of session", "QUIT"); }

// A block with its parameter lines, each a (name, value) pair.
using KeyLines = std::vector<std::pair<std::string, std::string>>;
inline std::string Block(const std::string& heading, const std::string& word,
                         const KeyLines& lines) {
  std::string text = Block(heading, word);
  for (const auto& [name, value] : lines) text += KeyLine(name, value);
  return text;
}

// CSYS of one kind (`letter`: S, R or T) with its values line.
inline std::string Csys(const std::string& letter, const std::string& name,
                        const std::string& values) {
  return Block("Change coordinate system", "CSYS", {{"Shift/Rotate/Tilt", letter}, {name, values}});
}

// PLOT's intensity over -50..50 in both directions, its data saved as IX<identifier>.DAT.
inline std::string SavedIntensityPlotBlock(const std::string& identifier = "1") {
  return Block("Plot distribution", "PLOT",
               {{"Type", "Intensity"},
                {"Logarithmic SCALE", "4"},
                {"Xmin,Xmax", "-50 50"},
                {"Ymin,Ymax", "-50 50"},
                {"Color or Gray-scale", "C"},
                {"Z-component (Y/N)", "N"},
                {"Save data files (Y/N)", "Y"},
                {"File identifier", identifier}});
}

// LENS's perfect focusing lens of the reference (NA 0.1, FL 4000, centred), up to its
// propagation distance line, which the caller writes.
inline std::string PerfectLensBlock() {
  return Block("Lens", "LENS",
               {{"Type", "PFOC"},
                {"LCX,LCY", "0 0"},
                {"NA,FL", "0.1 4000"},
                {"Aberrations", "N"},
                {"Scalar/Quasi-vector", "SC"},
                {"Calculation method", "APRX"}});
}

// DTCT's differential module with its axis along X: XPOWER and YPOWER into signals first and
// first + 1.
inline std::string PowerDetector(int first) {
  return Block("Detector", "DTCT",
               {{"Quad/Split/Phi/Diff", "D"},
                {"THETA", "0"},
                {"ID numbers for S1,S2", std::to_string(first) + " " + std::to_string(first + 1)}});
}

// BEAM's uniform disc of radius 40, polarised at 45 degrees, on 100 points over 500 (eight
// pixels per radius), centred at `centre`: on a sample, its spectrum fills the Nyquist row and
// column; half a pixel off, they are dark.
inline std::string UniformDiscBlock(const std::string& centre) {
  return Block("Initial distribution", "BEAM",
               {{"Type: UB/SG/GG/LG/HG/LD", "UB"},
                {"Index of environment", "1.0"},
                {"BCX,BCY", centre},
                {"Radius of aperture", "40"},
                {"Aberrations", "N"},
                {"Polarization RHO,ETA", "45 0"},
                {"NMAX,NMAY", "100 100"},
                {"LMAX,LMAY", "500 500"}});
}

// BEAM's Gaussian of 1/e radius 10 at (0, -45) on 256 points over 100 (a mesh finer than half a
// wavelength), polarised at 45 degrees: the mesh's lower edge cuts it where its amplitude is 0.78
// of the peak.
inline std::string CutGaussianBlock() {
  return Block("Initial distribution", "BEAM",
               {{"Type: UB/SG/GG/LG/HG/LD", "SG"},
                {"Index of environment", "1.0"},
                {"BCX,BCY", "0 -45"},
                {"1/e radii Rmin,Rmax", "10 10"},
                {"RA,THETA", "40 0"},
                {"Aberrations", "N"},
                {"Polarization RHO,ETA", "45 0"},
                {"NMAX,NMAY", "256 256"},
                {"LMAX,LMAY", "100 100"}});
}

// DTCT's split detector about the origin, its line along X: the power at y < -gap/2 into
// `first`, at y > gap/2 into first + 1.
inline std::string SplitDetector(int first, const std::string& gap) {
  return Block("Detector", "DTCT",
               {{"Quad/Split/Phi/Diff", "S"},
                {"DCX,DCY,THETA", "0 0 0"},
                {"LX,LY,GW", "100000 100000 " + gap},
                {"ID numbers for S1,S2", std::to_string(first) + " " + std::to_string(first + 1)}});
}

// PSIG printing the signals `ids` (each to SIGNALS.DAT), then ending.
inline std::string PrintSignalsBlock(const std::vector<int>& ids) {
  KeyLines lines;
  for (const int id : ids) {
    lines.push_back({"Action", "P"});
    lines.push_back({"Print S(i)            i", std::to_string(id)});
  }
  lines.push_back({"Action", "E"});
  return Block("Process signals", "PSIG", lines);
}

// PSIG printing signals 1 to `last`, so that SIGNALS.DAT holds them.
inline std::string PrintSignals(int last) {
  std::vector<int> ids;
  for (int id = 1; id <= last; ++id) ids.push_back(id);
  return PrintSignalsBlock(ids);
}

// PROP over `distance` in `regime` with `smax`, scalar, the beam neither repositioned nor its
// curvature multiplied in.
inline std::string PropBlock(const std::string& distance, const std::string& regime,
                             const std::string& smax = "0.5") {
  return Block("Propagate in environment", "PROP",
               {{"Propagation distance", distance},
                {"Multiply curvature (Y/N)", "N"},
                {"Reposition beam (Y/N)", "N"},
                {"Propagation regime", regime},
                {"Smax", smax},
                {"Scalar/Quasi-vector", "SC"}});
}

// PROP over `distance` into the far field (FRNHF), scalar, the beam neither repositioned nor its
// curvature multiplied in.
inline std::string FarFieldPropBlock(const std::string& distance) {
  return PropBlock(distance, "FRNHF");
}

// BEAM's simple Gaussian: the option word and its parameter lines in the order the engine reads
// them. Values are the text of each line, as a user types them.
struct SimpleGaussian {
  std::string word = "BEAM";
  std::string index = "1.0";
  std::string centre = "0 0";
  std::string radii;     // 1/e radii Rmin, Rmax
  std::string aperture;  // RA, THETA
  std::string aberrations = "N";
  std::string polarization = "0 0";  // RHO, ETA
  std::string points;                // NMAX, NMAY
  std::string lengths;               // LMAX, LMAY
};

inline std::string SimpleGaussianBlock(const SimpleGaussian& g) {
  return Block("Initial distribution", g.word) + KeyLine("Type: UB/SG/GG/LG/HG/LD", "SG") +
         KeyLine("Index of environment", g.index) + KeyLine("BCX,BCY", g.centre) +
         KeyLine("1/e radii Rmin,Rmax", g.radii) + KeyLine("RA,THETA", g.aperture) +
         KeyLine("Aberrations", g.aberrations) + KeyLine("Polarization RHO,ETA", g.polarization) +
         KeyLine("NMAX,NMAY", g.points) + KeyLine("LMAX,LMAY", g.lengths);
}

// The reference's PROP beam (a Gaussian of 1/e radius 50 on 256 points over 1280) carried
// `distance` by PROP in `regime` with `smax`, then QUIT.
inline std::string ReferenceBeamCarried(const std::string& distance, const std::string& regime,
                                        const std::string& smax) {
  return "! PROP\n!!!!!\n" +
         SimpleGaussianBlock(
             {.radii = "50 50", .aperture = "300 0", .points = "256 256", .lengths = "1280 1280"}) +
         PropBlock(distance, regime, smax) + Quit();
}

// BEAM's uniform disc (UB) of `radius` about the origin, polarized along X, on a square mesh of
// `points` over `length`.
inline std::string UniformDiscBlock(const std::string& radius, const std::string& points,
                                    const std::string& length) {
  return Block("Initial distribution", "BEAM") + KeyLine("Type: UB/SG/GG/LG/HG/LD", "UB") +
         KeyLine("Index of environment", "1.0") + KeyLine("BCX,BCY", "0 0") +
         KeyLine("Radius of aperture", radius) + KeyLine("Aberrations", "N") +
         KeyLine("Polarization RHO,ETA", "0 0") + KeyLine("NMAX,NMAY", points + " " + points) +
         KeyLine("LMAX,LMAY", length + " " + length);
}

}  // namespace lumavert::testing
