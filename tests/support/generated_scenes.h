// Whole scenes drawn for the properties of the options that move light between meshes: a beam
// (a Gaussian, a uniform disc, or a Gaussian cut by the mesh's edge) anywhere on a mesh of any
// size, even or odd, square or not, tilted within the band, and one option (a lens, a change of
// frame, a plane-wave element, a propagation) placed anywhere, off the beam. A scene is written as
// the command file a user would write for it, so that a shrunk counterexample reads as one, and
// the same text runs in-process (the options' functions on an engine context) or through the
// engine binary. The closed forms come with it: the share of the power the option passes, and
// where the result goes when the whole scene moves.
//
// Lengths in wavelengths, angles in degrees.
#pragma once

#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "common/numbers.h"
#include "tests/support/command_lines.h"
#include "tests/support/open_rows.h"

namespace lumavert::testing {

enum class SceneOption {
  kPfocAprx,
  kPfocExct,
  kTrng,
  kSpln,
  kDisk,
  kCyln,
  kAstg,
  kColl,
  kGenl,
  kCsysS,
  kCsysT,
  kCsysR,
  kRscl,
  kMlyrT,
  kMlyrR,
  kGrat,
  kGratR,  // GRAT in reflection: a perfect mirror
  kMirr,
  kPropDfrnl,
  kPropXfrnl,
  kPropFrnhf,
  kPropAfterGenl,  // GENL with its curvature kept beside the mesh, then PROP DFRNL
};

inline const char* SceneOptionName(SceneOption o) {
  switch (o) {
    case SceneOption::kPfocAprx:
      return "LENS PFOC APRX";
    case SceneOption::kPfocExct:
      return "LENS PFOC EXCT";
    case SceneOption::kTrng:
      return "LENS TRNG";
    case SceneOption::kSpln:
      return "LENS SPLN";
    case SceneOption::kDisk:
      return "DISK";
    case SceneOption::kCyln:
      return "LENS CYLN";
    case SceneOption::kAstg:
      return "LENS ASTG";
    case SceneOption::kColl:
      return "LENS COLL";
    case SceneOption::kGenl:
      return "LENS GENL";
    case SceneOption::kCsysS:
      return "CSYS S";
    case SceneOption::kCsysT:
      return "CSYS T";
    case SceneOption::kCsysR:
      return "CSYS R";
    case SceneOption::kRscl:
      return "RSCL";
    case SceneOption::kMlyrT:
      return "MLYR T";
    case SceneOption::kMlyrR:
      return "MLYR R";
    case SceneOption::kGrat:
      return "GRAT";
    case SceneOption::kGratR:
      return "GRAT R";
    case SceneOption::kMirr:
      return "MIRR";
    case SceneOption::kPropDfrnl:
      return "PROP DFRNL";
    case SceneOption::kPropXfrnl:
      return "PROP XFRNL";
    case SceneOption::kPropFrnhf:
      return "PROP FRNHF";
    case SceneOption::kPropAfterGenl:
      return "GENL + PROP";
  }
  return "?";
}

inline const std::vector<SceneOption>& AllSceneOptions() {
  static const std::vector<SceneOption> all = {
      SceneOption::kPfocAprx,  SceneOption::kPfocExct,  SceneOption::kTrng,
      SceneOption::kSpln,      SceneOption::kDisk,      SceneOption::kCyln,
      SceneOption::kAstg,      SceneOption::kColl,      SceneOption::kGenl,
      SceneOption::kCsysS,     SceneOption::kCsysT,     SceneOption::kCsysR,
      SceneOption::kRscl,      SceneOption::kMlyrT,     SceneOption::kMlyrR,
      SceneOption::kGrat,      SceneOption::kMirr,      SceneOption::kPropDfrnl,
      SceneOption::kPropXfrnl, SceneOption::kPropFrnhf, SceneOption::kPropAfterGenl,
      SceneOption::kGratR};
  return all;
}

inline bool IsLens(SceneOption o) { return o <= SceneOption::kGenl && o != SceneOption::kDisk; }
// The lenses that leave the field on a focal mesh of their own, about their axis.
inline bool Focuses(SceneOption o) { return o <= SceneOption::kAstg && o != SceneOption::kDisk; }
inline bool MapsPlaneWaves(SceneOption o) {
  return o == SceneOption::kMlyrT || o == SceneOption::kMlyrR || o == SceneOption::kGrat ||
         o == SceneOption::kGratR || o == SceneOption::kMirr;
}
// The paths that resample bilinearly by design, whose loss depends on the beam's sharpness.
inline bool Bilinear(SceneOption o) { return o == SceneOption::kCsysR || o == SceneOption::kRscl; }

enum class BeamKind { kGaussian, kDisc, kCutGaussian };

// GRAT's trapezoidal grooves as a user types them: corners (A, 0), (B, Zeta), (C, Zeta), (D, 0)
// across the grooves, the period (vacuum wavelengths), the depth Zeta and the land's and the
// groove bottom's amplitudes. The defaults are rectangular grooves of no depth passing all the
// light: every order but the zeroth is empty.
struct SceneGrooves {
  double a = 0, b = 0, c = 10, d = 10, period = 20, zeta = 0, al = 1, ag = 1;

  bool Plain() const { return zeta == 0 && al == 1 && ag == 1; }
};

struct GeneratedScene {
  SceneOption option = SceneOption::kCsysS;
  int nx = 128, ny = 128;
  double dx = 4;  // the pixel, the same along X and Y
  BeamKind beam = BeamKind::kGaussian;
  double w = 50;  // the Gaussian's 1/e amplitude radius, or the disc's radius
  double bx = 0, by = 0;
  double tilt = 0, azimuth = 0;  // the direction sine and its azimuth from X
  char polarization = 'p';       // X (p) or Y (s)
  double ex = 0, ey = 0;         // the element's centre: lens axis, spot, new mesh, origin
  double theta = 0;  // a lens's turn, CSYS R's turn, CSYS T's tilt, the incidence on MLYR/GRAT/MIRR
  double fl = 2000, na = 0.2;
  double ra = 400;  // an aperture radius (TRNG, CYLN, DISK) that holds the beam
  double z = 0;     // the distance after the element (PROP, DISK, MIRR, MLYR, GRAT)
  bool multiply = false;
  int nx0 = 128, ny0 = 128;  // RSCL's new mesh
  double lx0 = 500, ly0 = 500;
  double sx = 0, sy = 0;  // the move of the whole scene
  SceneGrooves grooves;   // GRAT's

  double Lx() const { return nx * dx; }
  double Ly() const { return ny * dx; }
  // The radius beyond which the beam holds nothing worth counting: its aperture.
  double Ra() const { return beam == BeamKind::kDisc ? w : 3 * w; }
};

inline std::string SceneNumber(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.7g", v);
  return text;
}

inline std::string ScenePair(double a, double b) { return SceneNumber(a) + " " + SceneNumber(b); }

// The BEAM block of the scene moved by (mx, my).
inline std::string SceneBeamBlock(const GeneratedScene& s, double mx, double my) {
  const bool disc = s.beam == BeamKind::kDisc;
  std::string text = Block("Initial distribution", "BEAM") +
                     KeyLine("Type: UB/SG/GG/LG/HG/LD", disc ? "UB" : "SG") +
                     KeyLine("Index of environment", "1.0") +
                     KeyLine("BCX,BCY", ScenePair(s.bx + mx, s.by + my));
  if (disc) {
    text += KeyLine("Radius of aperture", SceneNumber(s.w));
  } else {
    text += KeyLine("1/e radii Rmin,Rmax", ScenePair(s.w, s.w)) +
            KeyLine("RA,THETA", SceneNumber(s.Ra()) + " 0");
  }
  if (s.tilt == 0) {
    text += KeyLine("Aberrations", "N");
  } else {
    text += KeyLine("Aberrations", "S") + KeyLine("Spherical C40", "0") +
            KeyLine("Coma C31,Phi31", "0 0") + KeyLine("Astigmatism C22,Phi22", "0 0") +
            KeyLine("Curvature C20", "0") +
            KeyLine("Distortion C11,Phi11", ScenePair(s.tilt * s.Ra(), s.azimuth));
  }
  return text + KeyLine("Polarization RHO,ETA", s.polarization == 's' ? "90 0" : "0 0") +
         KeyLine("NMAX,NMAY", std::to_string(s.nx) + " " + std::to_string(s.ny)) +
         KeyLine("LMAX,LMAY", ScenePair(s.Lx(), s.Ly()));
}

// From air into glass of this index.
constexpr double kSceneGlass = 1.5;
const std::complex<double> kSceneMirrorIndex(1.2, 7);
// A perfect conductor's, for the exact sums: what GRAT R's grooves of no depth make.
const std::complex<double> kScenePerfectMirrorIndex(0, 1e5);

// The angle of refraction into the glass at incidence a (degrees).
inline double SceneRefracted(double a) {
  return std::asin(std::sin(Radians(a)) / kSceneGlass) * 180 / kPi;
}

inline KeyLines SceneDistanceLines(double z) {
  if (z == 0) return {{"Propagation distance", "0"}};
  return {
      {"Propagation distance", SceneNumber(z)}, {"Propagation regime", "DFRNL"}, {"Smax", "0.5"}};
}

inline KeyLines& operator+=(KeyLines& lines, const KeyLines& more) {
  lines.insert(lines.end(), more.begin(), more.end());
  return lines;
}

inline std::string SceneLens(const std::string& type, const KeyLines& lines) {
  KeyLines all = {{"Type", type}};
  all += lines;
  return Block("Lens", "LENS", all);
}

inline std::string ScenePropBlock(const std::string& regime, double z, bool multiply) {
  return Block("Propagate in environment", "PROP",
               {{"Propagation distance", SceneNumber(z)},
                {"Multiply curvature (Y/N)", multiply ? "Y" : "N"},
                {"Reposition beam (Y/N)", "N"},
                {"Propagation regime", regime},
                {"Smax", "0.5"},
                {"Scalar/Quasi-vector", "SC"}});
}

// DISK: a read-only surface reflecting all the light (R = 1, no marks) within the aperture of
// "SCX SCY RA", the reflected beam carried over the distance (by the direct Fresnel regime unless
// another is given).
inline std::string ReflectingDiskBlock(const std::string& spotAndAperture,
                                       const std::string& distance,
                                       const std::string& regime = "DFRNL",
                                       const std::string& smax = "0.5") {
  return Block("Optical disk surface", "DISK",
               {{"Type of medium", "RO"},
                {"SCX,SCY,RA", spotAndAperture},
                {"(Incidence medium) Ninc", "1"},
                {"Reflection coefficient", "1"},
                {"Number of marks", "0"},
                {"Inspect surface pattern", "N"},
                {"Xmin,Xmax", "0 0"},
                {"Ymin,Ymax", "0 0"},
                {"Color or Gray-scale", "C"},
                {"Save data file (Y/N)", "N"},
                {"File identifier", "0"},
                {"Propagation distance", distance},
                {"Propagation regime", regime},
                {"Smax", smax}});
}

// The option's blocks of the scene moved by (mx, my): an element with a place of its own moves
// with the scene; a change of frame (CSYS) keeps its numbers.
inline std::string SceneOptionBlocks(const GeneratedScene& s, double mx, double my) {
  const std::string centre = ScenePair(s.ex + mx, s.ey + my);
  const std::string fl = SceneNumber(s.fl), na = SceneNumber(s.na);
  switch (s.option) {
    case SceneOption::kPfocAprx:
    case SceneOption::kPfocExct:
      return SceneLens(
          "PFOC", {{"LCX,LCY", centre},
                   {"NA,FL", na + " " + fl},
                   {"Aberrations", "N"},
                   {"Scalar/Quasi-vector", "SC"},
                   {"Calculation method", s.option == SceneOption::kPfocAprx ? "APRX" : "EXCT"},
                   {"Propagation distance", fl}});
    case SceneOption::kTrng:
      return SceneLens("TRNG", {{"LCX,LCY", centre},
                                {"R0,RING,RA", "0 0 " + SceneNumber(s.ra)},
                                {"FL", fl},
                                {"Calculation method", "XPHOB"},
                                {"Propagation distance", fl},
                                {"Scalar/Quasi-vector", "SC"}});
    case SceneOption::kSpln:
      return SceneLens("SPLN", {{"THETA", SceneNumber(s.theta)},
                                {"NA,FL", na + " " + fl},
                                {"Upper half:  LCX,LCY", centre},
                                {"Lower half:  LCX,LCY", centre},
                                {"Propagation distance", fl},
                                {"Scalar/Quasi-vector", "SC"}});
    case SceneOption::kCyln:
      return SceneLens("CYLN", {{"LCX,LCY,THETA", centre + " " + SceneNumber(s.theta)},
                                {"RA,FL", SceneNumber(s.ra) + " " + fl},
                                {"Propagation distance", fl},
                                {"Scalar/Quasi-vector", "SC"}});
    case SceneOption::kAstg:
      return SceneLens("ASTG", {{"LCX,LCY,THETA", centre + " " + SceneNumber(s.theta)},
                                {"NA,FL1,FL2", na + " " + SceneNumber(1.2 * s.fl) + " " + fl},
                                {"Propagation distance", fl},
                                {"Scalar/Quasi-vector", "SC"}});
    case SceneOption::kColl:
      return SceneLens("COLL", {{"LCX,LCY", centre},
                                {"NA,FL", na + " " + fl},
                                {"Aberrations", "N"},
                                {"Scalar/Quasi-vector", "SC"}});
    case SceneOption::kGenl:
    case SceneOption::kPropAfterGenl: {
      const std::string lens = SceneLens("GENL", {{"LCX,LCY", centre},
                                                  {"NA1,NA2,FL", "0 " + na + " " + fl},
                                                  {"Aberrations", "N"},
                                                  {"Scalar/Quasi-vector", "SC"},
                                                  {"Multiply curvature (Y/N)", "N"}});
      if (s.option == SceneOption::kGenl) return lens;
      return lens + ScenePropBlock("DFRNL", s.z, s.multiply);
    }
    case SceneOption::kDisk:
      return ReflectingDiskBlock(centre + " " + SceneNumber(s.ra), SceneNumber(s.z));
    case SceneOption::kCsysS:
      return Csys("S", "Xc,Yc", ScenePair(s.ex, s.ey));
    case SceneOption::kCsysT:
      return Csys("T", "Theta0,Phi0,Psi0", SceneNumber(s.theta) + " 0 0");
    case SceneOption::kCsysR:
      return Csys("R", "Theta", SceneNumber(s.theta));
    case SceneOption::kRscl:
      return Block("Rescale the mesh", "RSCL",
                   {{"Xc,Yc,Theta", centre + " " + SceneNumber(s.theta)},
                    {"NMAX0,NMAY0", std::to_string(s.nx0) + " " + std::to_string(s.ny0)},
                    {"LMAX0,LMAY0", ScenePair(s.lx0, s.ly0)}});
    case SceneOption::kMlyrT:
    case SceneOption::kMlyrR: {
      const bool reflect = s.option == SceneOption::kMlyrR;
      const double out = reflect ? 180 - 2 * s.theta : s.theta - SceneRefracted(s.theta);
      KeyLines lines = {{"Normalize by LAMBDA", "1.0"},
                        {"Nsub", SceneNumber(kSceneGlass)},
                        {"Number of layers", "0"},
                        {"Ninc", "1.0"},
                        {"Compress incident", "NONE"},
                        {"Entrance surface", "BARE"},
                        {"Reflect or Transmit", reflect ? "R" : "T"}};
      // In reflection the emergent medium's lines are read past (the incidence medium's index
      // is 1), and the emergent frame turns about by Phi1 = 180 off normal incidence.
      lines += {{"Emergent environment's n", reflect ? "1.0" : SceneNumber(kSceneGlass)},
                {"Decompress emergent", "NONE"},
                {"Exit surface", "BARE"},
                {"Stack's Theta,Phi,Psi", SceneNumber(s.theta) + " 0 0"},
                {"Emergent Theta,Phi,Psi",
                 SceneNumber(out) + (reflect && s.theta != 0 ? " 180 0" : " 0 0")}};
      lines += SceneDistanceLines(s.z);
      return Block("Multilayer structure", "MLYR", lines);
    }
    case SceneOption::kGrat:
    case SceneOption::kGratR: {
      // Grooves of no depth whose land and groove both pass the light (the plain grooves): all
      // of it goes into the zeroth order, refracted into the glass. In reflection land and groove
      // both reflect it whole: a perfect mirror, whose emergent frame turns about by Phi1 = 180
      // off normal incidence as MLYR R's.
      // Drawn grooves of another shape, depth and amplitudes split the light into orders
      // (SceneGratingShare). The grooves run along X' (in the plane of incidence), across Y, so
      // the scene's move along Y moves them along with it.
      const bool reflect = s.option == SceneOption::kGratR;
      const std::string emergent =
          reflect ? SceneNumber(180 - 2 * s.theta) + (s.theta != 0 ? " 180 0" : " 0 0")
                  : SceneNumber(s.theta - SceneRefracted(s.theta)) + " 0 0";
      const SceneGrooves& g = s.grooves;
      KeyLines lines = {{"Reflection/Transmission", reflect ? "R" : "T"},
                        {"Parameters: A,B,C", SceneNumber(g.a + my) + " " + SceneNumber(g.b + my) +
                                                  " " + SceneNumber(g.c + my)},
                        {"D,Period,Zeta", SceneNumber(g.d + my) + " " + SceneNumber(g.period) +
                                              " " + SceneNumber(g.zeta)},
                        {"AL,AG", ScenePair(g.al, g.ag)},
                        {"Nsub,Ninc", SceneNumber(kSceneGlass) + " 1"},
                        {"Compress incident", "NONE"},
                        {"Entrance surface", "BARE"},
                        {"Emergent environment's n", reflect ? "1.0" : SceneNumber(kSceneGlass)},
                        {"Decompress emergent", "NONE"},
                        {"Exit surface", "BARE"},
                        {"Grating Theta,Phi,Psi", SceneNumber(s.theta) + " 0 0"},
                        {"Emergent Theta,Phi,Psi", emergent}};
      lines += SceneDistanceLines(s.z);
      return Block("Diffraction grating", "GRAT", lines);
    }
    case SceneOption::kMirr:
      return Block("Flat mirror", "MIRR",
                   {{"Complex index (n,k)", "1.2 7"},
                    {"Normal Theta0,Phi0", SceneNumber(180 - s.theta) + " 0"},
                    {"Emergent Theta,Phi,Psi", SceneNumber(180 - 2 * s.theta) + " 0 0"},
                    {"Propagation distance", SceneNumber(s.z)},
                    {"Propagation regime", "DFRNL"},
                    {"Smax", "0.5"}});
    case SceneOption::kPropDfrnl:
      return ScenePropBlock("DFRNL", s.z, s.multiply);
    case SceneOption::kPropXfrnl:
      return ScenePropBlock("XFRNL", s.z, s.multiply);
    case SceneOption::kPropFrnhf:
      return ScenePropBlock("FRNHF", s.z, s.multiply);
  }
  return "";
}

// The scene moved by (mx, my) as a user writes it, without its QUIT.
inline std::string SceneCommands(const GeneratedScene& s, double mx = 0, double my = 0) {
  return SceneBeamBlock(s, mx, my) + SceneOptionBlocks(s, mx, my);
}

// The whole command file of the scene and of its moved twin, for the log of a drawn case.
inline std::string SceneCommandFile(const GeneratedScene& s) {
  return "! " + std::string(SceneOptionName(s.option)) + "; the twin moved by " +
         ScenePair(s.sx, s.sy) + "\n!!!!!\n" + SceneCommands(s) + SceneCommands(s, s.sx, s.sy) +
         Quit();
}

inline std::ostream& operator<<(std::ostream& out, const GeneratedScene& s) {
  return out << SceneCommandFile(s);
}

// Fresnel's reflectance from air onto index n at incidence a (radians), for p or s.
inline double SceneReflectance(std::complex<double> n, double a, char polarization) {
  const std::complex<double> ci = std::cos(a);
  const std::complex<double> ct = std::sqrt(1.0 - std::sin(a) * std::sin(a) / (n * n));
  if (polarization == 'p') return std::norm((n * ci - ct) / (n * ci + ct));
  return std::norm((ci - n * ct) / (ci + n * ct));
}

// --- GRAT's orders
// --------------------------------------------------------------------------------

// The grating's medium of the orders (the glass for T, the medium of incidence, air, for R) and
// F, the index ratio that scales an incident direction sine into it.
inline double SceneOrderIndex(const GeneratedScene& s) {
  return s.option == SceneOption::kGratR ? 1.0 : kSceneGlass;
}
inline double SceneOrderScale(const GeneratedScene& s) { return 1 / SceneOrderIndex(s); }

// Order m's amplitude of the grooves: the Fourier coefficient over one period of the thin
// grating's transmission (or reflection) f(y) = A(y) exp(-i 2 pi phi h(y)), h the depth as a
// fraction of Zeta (0 on the land, 1 on the bottom, linear on the sidewalls), A = AL + (AG - AL) h
// and phi = Zeta (T) or -2 Zeta (R, the light crosses the depth twice). Summed by Simpson's rule
// piece by piece (4096 steps each, where the phase turns by at most 2 pi (phi + m) across a
// piece: some 1e-8 of the coefficient), not in closed form.
inline std::complex<double> SceneGrooveOrder(const GeneratedScene& s, int m) {
  const SceneGrooves& g = s.grooves;
  const double phi = s.option == SceneOption::kGratR ? -2 * g.zeta : g.zeta;
  const double ya = g.a / g.period, yb = g.b / g.period, yc = g.c / g.period, yd = g.d / g.period;
  // The depth over a piece [y0, y1] goes linearly from h0 to h1.
  const auto piece = [&](double y0, double y1, double h0, double h1) {
    constexpr int kSteps = 4096;
    std::complex<double> sum = 0;
    if (!(y1 > y0)) return sum;
    const double step = (y1 - y0) / kSteps;
    for (int i = 0; i <= kSteps; ++i) {
      const double y = y0 + i * step, h = h0 + (h1 - h0) * i / kSteps;
      const double amplitude = g.al + (g.ag - g.al) * h;
      const std::complex<double> f =
          amplitude * std::exp(std::complex<double>(0, -kTwoPi * (phi * h + m * y)));
      sum += f * (i == 0 || i == kSteps ? 1.0 : i % 2 == 1 ? 4.0 : 2.0);
    }
    return sum * step / 3.0;
  };
  return piece(ya, yb, 0, 1) + piece(yb, yc, 1, 1) + piece(yc, yd, 1, 0) + piece(yd, ya + 1, 0, 0);
}

// A Gaussian's spectrum holds 1.5e-8 of its power beyond six of its spreads 1/(2 pi w) (in the
// incident direction sines), carried into the medium of the orders by F.
inline double SceneSpectrumReach(const GeneratedScene& s) {
  return SceneOrderScale(s) * 6 / (kTwoPi * s.w);
}

// What becomes of order m of a Gaussian (direction sines in the medium of the orders: along the
// grooves alpha = F sin(THETA), across them v = m/(n P) for a beam without tilt): carried, when
// its whole spectrum lies within the emergent mesh's band (0.5/(n dx) across the grooves) and
// propagates; dropped, when it lies wholly beyond that band or is evanescent; or neither.
enum class SceneOrderFate { kCarried, kDropped, kAstride };
inline SceneOrderFate SceneOrderFateOf(const GeneratedScene& s, int m, double mostCarried = 1) {
  const double n = SceneOrderIndex(s), reach = SceneSpectrumReach(s);
  const double alpha = SceneOrderScale(s) * std::sin(Radians(s.theta));
  const double v = std::abs(m / (n * s.grooves.period)), band = 0.5 / (n * s.dx);
  const double along = std::sqrt(std::max(0.0, 1 - alpha * alpha));
  if (m == 0 || (v + reach <= std::min(band, mostCarried) && v + reach < along)) {
    return SceneOrderFate::kCarried;
  }
  if (v - reach >= band || v - reach >= along) return SceneOrderFate::kDropped;
  return SceneOrderFate::kAstride;
}

// The orders that can propagate at all: |m| no more than 2 n P (v below 1 + the incident band).
inline int SceneHighestOrder(const GeneratedScene& s) {
  return static_cast<int>(std::ceil(2 * SceneOrderIndex(s) * s.grooves.period)) + 1;
}

// The share of a Gaussian's power on the emergent mesh through the grooves, in the scalar
// thin-grating limit (each order takes |c_m|^2 of the power that arrives; the evanescent ones and
// those beyond the emergent band are lost): the sum over the carried orders. The power the mesh
// holds is that of the field's transverse components, X'' and Y'': a plane wave at the cosine c
// to the emergent axis holds in them 1/c of the power it carries through the plane when its
// field lies across its plane of travel, c when it lies in it (transversality), and so does the
// incident beam's each wave. So at normal incidence, where the orders travel across the grooves
// in the YZ plane, the order takes |c_m|^2 <g_m/g_0> of the incident power held, g the factor
// for the wave polarized along X (1/c) or along Y (c), averaged over the beam's spread of
// directions across the grooves. Off the normal only the zeroth order is drawn carried, along
// the emergent axis. Nothing where an order lies astride the band's or the light cone's edge.
inline std::optional<double> SceneGratingShare(const GeneratedScene& s) {
  if (s.grooves.Plain()) return 1.0;
  const double n = SceneOrderIndex(s), f = SceneOrderScale(s);
  const double spread = 1 / (kTwoPi * s.w);
  // The polarization's factor for a wave of direction sine t across the grooves.
  const auto factor = [&](double t) {
    const double c = std::sqrt(1 - t * t);
    return s.polarization == 'p' ? 1 / c : c;
  };
  double share = 0;
  const int highest = SceneHighestOrder(s);
  for (int m = -highest; m <= highest; ++m) {
    const SceneOrderFate fate = SceneOrderFateOf(s, m);
    if (fate == SceneOrderFate::kAstride) return std::nullopt;
    if (fate == SceneOrderFate::kDropped) continue;
    if (m != 0 && s.theta != 0) return std::nullopt;
    // <g_out(F u + v_m)/g_in(u)> over the spectrum's weight exp(-u^2/(2 spread^2)).
    constexpr int kSteps = 200;
    double held = 1;
    if (s.theta == 0) {
      double weights = 0, sum = 0;
      for (int i = -kSteps; i <= kSteps; ++i) {
        const double u = 6 * spread * i / kSteps,
                     weight = std::exp(-18.0 * i * i / (kSteps * kSteps));
        weights += weight;
        sum += weight * factor(f * u + m / (n * s.grooves.period)) / factor(u);
      }
      held = sum / weights;
    }
    share += std::norm(SceneGrooveOrder(s, m)) * held;
  }
  return share;
}

// The share of the incident power the option passes, by its closed form, for a beam the element's
// aperture holds whole; nothing where none is stated for the scene (the bilinear paths, whose
// loss the resampling tables give).
inline std::optional<double> ScenePowerShare(const GeneratedScene& s) {
  const double a = Radians(s.theta);
  // Fresnel's coefficients and a tilt's obliquity hold for the direction of a narrow spectrum:
  // not for a tilted beam, nor for a disc's, whose edge reaches every direction the mesh holds
  // but at normal incidence on a coarse mesh (a band within direction sines of 0.2), where they
  // hardly change.
  const bool planeWaves = MapsPlaneWaves(s.option) || s.option == SceneOption::kCsysT;
  const bool narrowBand = s.theta == 0 && 0.5 / s.dx <= 0.2;
  if (planeWaves && (s.tilt != 0 || (s.beam == BeamKind::kDisc && !narrowBand))) {
    return std::nullopt;
  }
  // A Gaussian's own spread of directions, 1/(2 pi w) in sine, averages the coefficients over
  // angles where they curve: by some 1e-3 of R at w = 5 and 21 degrees. Fresnel's coefficient at
  // the beam's direction holds for beams of 8 wavelengths and more.
  // A perfect mirror (GRAT R) reflects every direction whole.
  if (MapsPlaneWaves(s.option) && s.option != SceneOption::kGrat &&
      s.option != SceneOption::kGratR && s.beam != BeamKind::kDisc && s.w < 8) {
    return std::nullopt;
  }
  // A disc's line or split focus has no closed form here; its round focus, below.
  // APRX maps the pupil along rays, which a smooth beam's focus follows and a disc's edge does
  // not: only the exact method gives it Airy's pattern.
  if (s.beam == BeamKind::kDisc &&
      (s.option == SceneOption::kCyln || s.option == SceneOption::kAstg ||
       s.option == SceneOption::kSpln || s.option == SceneOption::kPfocAprx ||
       s.option == SceneOption::kTrng)) {
    return std::nullopt;
  }
  switch (s.option) {
    case SceneOption::kCsysT: {
      // A narrow beam's own spread of directions adds about tan^2(theta)/(30 w^2) to P/cos(theta)
      // (the tilt's table: 1e-3 (w/10)^-2 tan^2(theta)/3).
      const double spread = std::pow(std::tan(a), 2) / (30 * s.w * s.w);
      return s.polarization == 's' ? (1 + spread) / std::cos(a) : std::cos(a);
    }
    case SceneOption::kCsysR:
    case SceneOption::kRscl:
      return std::nullopt;
    case SceneOption::kMlyrT:
      return 1 - SceneReflectance(kSceneGlass, a, s.polarization);
    case SceneOption::kMlyrR:
      return SceneReflectance(kSceneGlass, a, s.polarization);
    case SceneOption::kMirr:
      return SceneReflectance(kSceneMirrorIndex, a, s.polarization);
    case SceneOption::kGrat:
    case SceneOption::kGratR:
      return SceneGratingShare(s);
    default:
      return 1.0;
  }
}

// Where the result's centroid moves, (m[0] sx + m[1] sy, m[2] sx + m[3] sy), for the move (sx, sy)
// of the whole scene.
inline std::array<double, 4> SceneMoveMatrix(const GeneratedScene& s) {
  const double a = Radians(s.theta), c = std::cos(a), n = std::sin(a);
  switch (s.option) {
    case SceneOption::kCsysT:
      return {1 / c, 0, 0, 1};
    case SceneOption::kCsysR:
      return {c, n, -n, c};
    case SceneOption::kRscl:
      return {0, 0, 0, 0};
    case SceneOption::kMlyrT:
    case SceneOption::kGrat: {
      const double stretch = kSceneGlass * std::cos(Radians(SceneRefracted(s.theta))) / std::cos(a);
      return {stretch, 0, 0, kSceneGlass};
    }
    case SceneOption::kMlyrR:
    case SceneOption::kGratR:
    case SceneOption::kMirr:
      return {-1, 0, 0, 1};
    case SceneOption::kPropFrnhf:
      return {0, 0, 0, 0};
    default:
      return {1, 0, 0, 1};
  }
}

// --- Generators -------------------------------------------------------------------------------

// A value drawn in [lo, hi] on a grid of `steps`, so that a shrunk case reads in round numbers.
inline rc::Gen<double> SceneRange(double lo, double hi, int steps = 1000) {
  return rc::gen::map(rc::gen::inRange(0, steps + 1),
                      [lo, hi, steps](int i) { return lo + (hi - lo) * i / steps; });
}

// Moves a beam (and its twin) that the option would take across the output mesh's edge back in:
// a turn keeps it within the circle inscribed in the mesh; a tilted frame or a refraction
// stretches its footprint along X, by 1/cos(theta) or cos(theta_t)/cos(theta_i) of the output
// mesh (whose lengths the glass's wavelengths scale as they scale the footprint).
inline void LandWhole(GeneratedScene& s, double reach, double halfX, double halfY) {
  if (s.option == SceneOption::kCsysR) {
    const double most = std::max(0.0, std::min(halfX, halfY) - reach);
    const double far = std::max(std::hypot(s.bx, s.by), std::hypot(s.bx + s.sx, s.by + s.sy));
    if (far <= most) return;
    const double f = most / far;
    s.bx *= f;
    s.by *= f;
    s.sx *= f;
    s.sy *= f;
    return;
  }
  double stretch = 1;
  const double a = Radians(s.theta);
  if (s.option == SceneOption::kCsysT) stretch = 1 / std::cos(a);
  if (s.option == SceneOption::kMlyrT || s.option == SceneOption::kGrat) {
    stretch = std::cos(Radians(SceneRefracted(s.theta))) / std::cos(a);
  }
  const double most = std::max(0.0, halfX / stretch - reach);
  s.bx = std::clamp(s.bx, -most, most);
  s.sx = std::clamp(s.sx, -most - s.bx, most - s.bx);
}

// Draws GRAT's grooves: the plain ones, or rectangular or trapezoidal grooves of a depth that is
// no whole number of waves between a land and a bottom of different amplitudes (either may turn
// the phase over), of a period whose orders are all evanescent, whose first orders propagate
// beyond the emergent mesh's band, or whose first orders land on it (a Gaussian at normal
// incidence without tilt: orders 1 to 3 on each side carried, the next ones beyond the band or
// evanescent). A beam whose spectrum reaches the band's edge (a disc's, a cut one's) or a tilted
// one takes grooves whose every order but the zeroth is evanescent for every direction the mesh
// holds: 1/(n P) at least 1 + F 0.5/dx.
inline void DrawSceneGrooves(GeneratedScene& s) {
  enum { kPlain, kEvanescent, kBeyondTheBand, kOnTheMesh };
  int kind = *rc::gen::inRange(0, 4);
  if (kind == kPlain) return;
  if (s.beam != BeamKind::kGaussian) kind = kEvanescent;
  if (s.theta != 0 && kind == kOnTheMesh) kind = kBeyondTheBand;
  if (kind != kEvanescent) s.tilt = 0;
  SceneGrooves g;
  g.zeta = *SceneRange(0.02, 2.98, 148);
  if (std::abs(g.zeta - std::round(g.zeta)) < 0.01) g.zeta += 0.07;
  g.al = *SceneRange(-1, 1, 40);
  g.ag = *SceneRange(-1, 1, 40);
  if (g.al == g.ag) g.ag = g.al > 0 ? g.al - 0.55 : g.al + 0.55;
  // The shape as fractions of the period: a start, two sidewalls (none for rectangular grooves)
  // and a bottom, within 0.9 of the period (D - A reaches the period by no rounding of the move).
  const double start = *SceneRange(-1, 1, 40);
  const bool sloped = *rc::gen::arbitrary<bool>();
  double first = sloped ? *SceneRange(0, 0.3, 30) : 0.0;
  double bottom = *SceneRange(0.05, 0.5, 45);
  double second = sloped ? *SceneRange(0, 0.3, 30) : 0.0;
  if (sloped && *rc::gen::arbitrary<bool>()) {
    // A depth within 1e-3 waves of blazing order k on the first sidewall, where the phase across
    // it (phi = Zeta, or -2 Zeta in reflection) cancels the order's: phi + m w1 = 0 for m = -k
    // (T) or k (R); for k = 0 a shallow groove of 1e-4 to 1e-3 waves.
    const int k = *rc::gen::inRange(0, 4);
    const double blaze = (s.option == SceneOption::kGratR ? 0.5 : 1.0) * k * first;
    const double off = *SceneRange(-1e-3, 1e-3, 80);
    g.zeta = std::max(1e-4, blaze + (k == 0 ? std::abs(off) : off));
  }
  const double n = SceneOrderIndex(s), f = SceneOrderScale(s);
  const double band = 0.5 / (n * s.dx);
  const double along = std::sqrt(1 - std::pow(f * std::sin(Radians(s.theta)), 2));
  const double reach = SceneSpectrumReach(s);
  // 1/(n P), the first order's direction sine across the grooves.
  double first1 = (1 + f * 0.5 / s.dx) * *SceneRange(1.02, 2, 49);
  if (kind == kBeyondTheBand && band + reach < along - reach) {
    first1 = *SceneRange(band + reach, along - reach, 50);
  } else if (kind == kOnTheMesh) {
    // Orders 1 to M within 0.6 (where the cosine's factor stays near its mean over the spread),
    // M + 1 beyond the band or the light cone.
    const int most = *rc::gen::inRange(1, 4);
    const double high = (std::min(band, 0.6) - reach) / most;
    const double low = (std::min(band, along) + reach) / (most + 1);
    if (low < high) first1 = *SceneRange(low, high, 50);
  }
  g.period = 1 / (n * first1);
  s.grooves = g;
  const auto shape = [&] {
    s.grooves.a = start * s.grooves.period;
    s.grooves.b = s.grooves.a + first * s.grooves.period;
    s.grooves.c = s.grooves.b + bottom * s.grooves.period;
    s.grooves.d = s.grooves.c + second * s.grooves.period;
  };
  shape();
  // A zeroth order of almost nothing would leave the power's check no digits to judge: the
  // bottom then narrows to a tenth of the period between vertical sidewalls and the land passes
  // all, which keeps at least 0.8 of the amplitude in it.
  if (std::norm(SceneGrooveOrder(s, 0)) < 0.05) {
    first = second = 0;
    bottom = 0.1;
    s.grooves.al = 1;
    shape();
  }
  // Orders astride the band's edge (a rounding of the range above) take the evanescent period.
  for (int m = -SceneHighestOrder(s); m <= SceneHighestOrder(s); ++m) {
    if (SceneOrderFateOf(s, m, 0.6) != SceneOrderFate::kAstride) continue;
    s.grooves.period = 1 / (n * 1.5 * (1 + f * 0.5 / s.dx));
    shape();
    break;
  }
}

// The farthest an order carried onto the emergent mesh walks across it over the distance, per
// unit of distance (the tangent of its direction), for the plain grooves and the others.
inline double SceneOrderWalk(const GeneratedScene& s) {
  double most = 0;
  if (s.grooves.Plain()) return 0;
  const double n = SceneOrderIndex(s);
  for (int m = 1; m <= SceneHighestOrder(s); ++m) {
    if (SceneOrderFateOf(s, m) != SceneOrderFate::kCarried) continue;
    const double v = m / (n * s.grooves.period) + SceneSpectrumReach(s);
    most = std::max(most, v / std::sqrt(std::max(1e-6, 1 - v * v)));
  }
  return most;
}

// Under exploration, LUMAVERT_SCENE_FOCUS_HELD=1 keeps a lens's focus well within its focal mesh,
// so that other counterexamples than a focus lost beyond that mesh's edge come to light.
inline bool FocusHeld() {
  const char* held = std::getenv("LUMAVERT_SCENE_FOCUS_HELD");
  return held != nullptr && std::string(held) == "1";
}

// Draws a scene of the option: the mesh, the beam, the element and the move. Every beam sits
// wholly on the mesh (its aperture three radii out, a thousandth of its power beyond 2.6 radii)
// but a cut one, which the mesh's edge cuts at about one radius from its centre and which moves
// along that edge only; the move keeps the beam where it was drawn to be.
inline rc::Gen<GeneratedScene> GenScene(SceneOption option) {
  return rc::gen::exec([option] {
    GeneratedScene s;
    s.option = option;
    const bool wide = option == SceneOption::kCsysT || MapsPlaneWaves(option);
    // The mesh: even and odd sides, up to 1.5 times as long one way as the other.
    s.nx = *rc::gen::inRange(96, 161);
    s.ny = *rc::gen::inRange(96, 161);
    if (option == SceneOption::kSpln) {
      // A half lens's straight cut diffracts across the whole focal mesh, whose length grows
      // with the points per radius; on finer meshes its edge holds what a move takes away.
      s.nx += 96;
      s.ny += 96;
    }
    // A bilinear path's loss, and a phase-ramp shift's ringing about a sharp edge, which wraps
    // round the periodic mesh, are their own tables': these take smooth beams.
    // So do the extended Fresnel regime's long distances, over which a sharp edge's light spreads
    // beyond any mesh.
    const bool smoothOnly =
        Bilinear(option) || option == SceneOption::kCsysS || option == SceneOption::kPropXfrnl;
    s.beam = smoothOnly
                 ? BeamKind::kGaussian
                 : *rc::gen::element(BeamKind::kGaussian, BeamKind::kDisc, BeamKind::kCutGaussian);
    if (Focuses(option) && s.beam == BeamKind::kCutGaussian) s.beam = BeamKind::kGaussian;
    // A tilt wants the band of a finer mesh: a pixel of a wavelength or less; a disc's sharp
    // edge no finer than 0.6, so that its band holds no evanescent waves, which a distance
    // would take away.
    if (!wide) {
      s.dx = *rc::gen::element(2.0, 3.0, 3.90625);
    } else if (s.beam == BeamKind::kDisc) {
      s.dx = *rc::gen::element(0.6, 0.8, 1.0);
    } else {
      s.dx = *rc::gen::element(0.4, 0.5, 0.8, 1.0);
    }
    // The beam holds 10 to 16 pixels per radius.
    const double w = s.dx * *SceneRange(10, 16, 60);
    s.w = s.beam == BeamKind::kDisc ? 1.6 * w : w;
    s.polarization = *rc::gen::element('p', 's');
    // Distances 0, a fraction, a few and thousands of wavelengths, no farther than the beam
    // keeps its width to a fifth (0.6 of its Rayleigh range).
    s.z = *rc::gen::element(0.0, 0.5, *SceneRange(1, 8, 7), *SceneRange(1000, 4000, 6));
    if (option == SceneOption::kPropDfrnl || option == SceneOption::kPropAfterGenl ||
        option == SceneOption::kDisk) {
      if (s.z == 0) s.z = 0.5;
    }
    // The extended regime rescales the mesh for long distances: to a pixel z/LMAX, no finer
    // than the beam's own.
    if (option == SceneOption::kPropXfrnl) s.z = s.Lx() * s.dx * *SceneRange(1, 4, 6);
    s.z = std::min(s.z, 0.6 * kPi * w * w);
    if (option == SceneOption::kPropFrnhf) s.z = *SceneRange(10000, 40000, 6);
    const double band = 0.5 / s.dx;
    // A tilt within a third of the band (a tenth of it for the lenses, whose apertures hold
    // the tilted beam's directions as well).
    s.tilt = *SceneRange(0, (Focuses(option) ? 0.1 : 0.3) * band, 30);
    s.azimuth = *SceneRange(0, 360, 24);
    if (wide) {
      // Across the plane of incidence, where it leaves the footprint's stretch as it is; none
      // for a tilted frame, whose oblique cut a tilt of the beam would change.
      s.azimuth = *rc::gen::element(90.0, 270.0);
      if (option == SceneOption::kCsysT) s.tilt = 0;
    }
    if (Bilinear(option)) s.tilt = 0;
    const double halfX = s.Lx() / 2 - s.dx, halfY = s.Ly() / 2 - s.dx;
    // The beam walks off by its tilt over the distance (a lens's focus takes it along instead),
    // no farther than leaves it on the mesh.
    const bool walks = !Focuses(option) && option != SceneOption::kPropFrnhf && s.z > 0;
    if (walks) {
      const double room = std::min(halfX, halfY) - (s.beam == BeamKind::kDisc ? 1.3 : 2.7) * s.w;
      s.tilt = std::min(s.tilt, std::max(0.0, room) / s.z);
    }
    const double walk = walks ? s.tilt * s.z : 0;
    const double reach = (s.beam == BeamKind::kDisc ? 1.3 * s.w : 2.7 * s.w) + walk;
    // The farthest distance a disc's edge light keeps its rule over.
    double discReach = std::numeric_limits<double>::infinity();
    if (s.beam == BeamKind::kDisc && option != SceneOption::kPropFrnhf &&
        option != SceneOption::kPropXfrnl) {
      // A disc's edge sends about z/(pi^2 R d) of its power beyond a distance d from it: no
      // farther than keeps that below 2e-4 at the mesh's edge.
      const double d = std::max(s.dx, std::min(halfX, halfY) - reach);
      discReach = 2e-4 * kPi * kPi * s.w * d;
      s.z = std::min(s.z, discReach);
    }
    if (s.beam == BeamKind::kCutGaussian) {
      // Centred about a radius inside one edge of the mesh; the move only along that edge.
      const bool alongY = *rc::gen::arbitrary<bool>();
      const double side = *rc::gen::element(-1.0, 1.0);
      const double cut = side * ((alongY ? halfY : halfX) - s.w * *SceneRange(0.5, 1.5, 20));
      const double free = std::max(0.0, (alongY ? halfX : halfY) - reach);
      const double at = *SceneRange(-free / 2, free / 2, 200);
      const double move = *SceneRange(-free / 2 - at, free / 2 - at, 200);
      (alongY ? s.by : s.bx) = cut;
      (alongY ? s.bx : s.by) = at;
      (alongY ? s.sx : s.sy) = move;
    } else {
      const double freeX = std::max(0.0, halfX - reach), freeY = std::max(0.0, halfY - reach);
      s.bx = *SceneRange(-freeX, freeX, 400);
      s.by = *SceneRange(-freeY, freeY, 400);
      s.sx = *SceneRange(-freeX - s.bx, freeX - s.bx, 400);
      s.sy = *SceneRange(-freeY - s.by, freeY - s.by, 400);
      if (option == SceneOption::kCsysS) {
        // A new origin that leaves the beam on the mesh, before and after the move; the frame
        // stays where it was when the scene moves.
        const double ux = *SceneRange(-freeX, freeX, 400), uy = *SceneRange(-freeY, freeY, 400);
        s.ex = s.bx - ux;
        s.ey = s.by - uy;
        s.sx = *SceneRange(-freeX - std::min(s.bx, ux), freeX - std::max(s.bx, ux), 400);
        s.sy = *SceneRange(-freeY - std::min(s.by, uy), freeY - std::max(s.by, uy), 400);
      }
    }
    // The element off the beam by up to a fifth of the mesh, anywhere on it.
    if (option != SceneOption::kCsysS) {
      s.ex = s.bx + *SceneRange(-0.2, 0.2, 200) * s.Lx();
      s.ey = s.by + *SceneRange(-0.2, 0.2, 200) * s.Ly();
    }
    // A focal mesh (FL NMAX/LMAX across) from half to twice the beam's mesh.
    s.fl = s.Lx() * s.dx * *SceneRange(0.5, 2, 30);
    // An aperture that holds the beam, off its axis and tilted, with room to spare.
    s.ra = std::hypot(s.ex - s.bx, s.ey - s.by) + s.Ra() + s.tilt * s.fl + 4 * s.dx;
    // A lens whose phase the mesh samples: its rim's direction sine within 0.8 of the band.
    const double rim = std::min(0.9, 0.8 * band);
    s.fl = std::max(s.fl, 1.05 * s.ra / std::tan(std::asin(rim)));
    if (FocusHeld() && Focuses(option)) {
      // The focus (on the lens axis, moved by the tilt) well within the focal mesh, which
      // spans FL NMAX/LMAX about the origin, before and after the move.
      const double most = 0.3 * s.fl / (2 * s.dx);
      s.sx = std::clamp(s.sx, -most, most);
      s.sy = std::clamp(s.sy, -most, most);
      const auto held = [most](double e, double m) {
        return std::clamp(e, -most - std::min(0.0, m), most - std::max(0.0, m));
      };
      s.ex = held(s.ex, s.sx);
      s.ey = held(s.ey, s.sy);
    }
    s.ra = std::hypot(s.ex - s.bx, s.ey - s.by) + s.Ra() + s.tilt * s.fl + 4 * s.dx;
    s.na = std::sin(std::atan(s.ra / s.fl));
    s.theta = *SceneRange(-80, 80, 32);
    switch (option) {
      case SceneOption::kCsysT: {
        // A tilt whose band the mesh holds, about Y.
        const double most = std::asin(std::min(0.9, 0.6 * band)) * 180 / kPi;
        s.theta = *SceneRange(1, std::min(60.0, most), 40);
        break;
      }
      case SceneOption::kCsysR:
        s.theta = *SceneRange(0, 359, 359);
        break;
      case SceneOption::kRscl:
        s.theta = *SceneRange(0, 359, 359);
        s.nx0 = *rc::gen::inRange(64, 200);
        s.ny0 = *rc::gen::inRange(64, 200);
        s.lx0 = s.nx0 * s.dx * *SceneRange(0.6, 1.6, 20);
        s.ly0 = s.ny0 * s.lx0 / s.nx0;
        s.ex = s.bx + *SceneRange(-0.1, 0.1, 200) * s.Lx();
        s.ey = s.by + *SceneRange(-0.1, 0.1, 200) * s.Ly();
        // A new mesh that holds the beam, turned or not.
        s.lx0 = std::max(s.lx0, 2 * (reach + std::hypot(s.ex - s.bx, s.ey - s.by)) + 4 * s.dx);
        s.ly0 = std::max(s.ly0, 2 * (reach + std::hypot(s.ex - s.bx, s.ey - s.by)) + 4 * s.dx);
        break;
      case SceneOption::kMlyrT:
      case SceneOption::kMlyrR:
      case SceneOption::kGrat:
      case SceneOption::kGratR:
      case SceneOption::kMirr:
        s.theta = *rc::gen::element(0.0, 0.0, *SceneRange(0, 40, 40));
        // A tilt across the plane of incidence of a beam met at an angle would walk along Y by
        // the footprint's different distances to the oblique emergent plane: at normal
        // incidence only.
        if (s.theta != 0) s.tilt = 0;
        if (option == SceneOption::kGrat || option == SceneOption::kGratR) {
          DrawSceneGrooves(s);
          // The orders other than the zeroth walk across the emergent mesh (along Y, in wavelengths
          // of its medium) over the distance: no farther than keeps them on it, the scene's and
          // the twin's. Off the normal, they land on the mesh only beyond its band.
          if (const double walk = SceneOrderWalk(s); walk > 0) {
            const double room =
                0.98 * halfY - reach - std::max(std::abs(s.by), std::abs(s.by + s.sy));
            s.z = std::min(s.z, std::max(0.0, SceneOrderIndex(s) * room / walk));
          }
        }
        break;
      case SceneOption::kDisk:
        s.ra = s.Ra() + std::hypot(s.ex - s.bx, s.ey - s.by) + 4 * s.dx;
        break;
      default:
        break;
    }
    if (s.beam != BeamKind::kCutGaussian) LandWhole(s, reach, halfX, halfY);
    if (option == SceneOption::kPropAfterGenl) {
      // Kept beside the mesh, the curvature is carried to the vicinity of its centre, as the
      // option's warning asks; multiplied in, anywhere before it.
      s.multiply = *rc::gen::arbitrary<bool>();
      s.z = s.multiply ? std::min(s.z, 0.5 * s.fl) : s.fl * *SceneRange(0.9, 1.1, 20);
      // A field converging to a focus at FL over z is the field carried over z/(1 - z/FL) and
      // shrunk by 1 - z/FL, mesh and all: the disc's rule holds for that distance.
      if (std::isfinite(discReach)) s.z = std::min(s.z, discReach / (1 + discReach / s.fl));
    }
    if (s.beam == BeamKind::kDisc) {
      // A sampled disc moved by part of a pixel is another disc: the twin moves by whole pixels.
      s.sx = std::round(s.sx / s.dx) * s.dx;
      s.sy = std::round(s.sy / s.dx) * s.dx;
      if (std::abs(s.bx + s.sx) > halfX - reach) s.sx = 0;
      if (std::abs(s.by + s.sy) > halfY - reach) s.sy = 0;
    }
    return s;
  });
}

// A uniform disc of radius 13.184 on 103 x 96 points of 0.8 wavelength reflected by glass at 31
// degrees, its twin moved by -21.6 along X to 6 pixels from the reflected mesh's edge: Fresnel's r
// at the band's two ends (31 - 39 and 31 + 39 degrees) differs, so its reflected spectrum breaks
// at the band's edge (the rows and checks of that break take it).
inline GeneratedScene ReflectedDiscNearTheEdge() {
  return {.option = SceneOption::kMlyrR,
          .nx = 103,
          .ny = 96,
          .dx = 0.8,
          .beam = BeamKind::kDisc,
          .w = 13.184,
          .bx = -1.628256,
          .by = -20.4608,
          .theta = 31,
          .sx = -21.6};
}

// --- Open faults: the classes of scenes the engine still gets wrong -----------------------------

// The faults the properties found that another change mends; their rows wait for it and the
// generators leave their scenes out (tests/support/open_rows.h), unless LUMAVERT_OPEN_ROWS=1.

// The open fault whose class of scenes holds the scene, or nothing.
inline std::string OpenFaultOf([[maybe_unused]] const GeneratedScene& s) {
  // CSYS T, MLYR T and GRAT T of a beam cut by the mesh's upper or lower edge, moved along X, are
  // drawn: the exact band-limited reference judges their twins (ExactTwinHolds).
  // Otherwise MLYR T and GRAT T of a beam the mesh's edge cuts are drawn: the light of the cut no
  // longer comes round (rows MultilayerAtNormalIncidenceCutBeam,
  // GratingCutBeamAlongXAtThreeDegrees), and the far side allows for the tail of the glass cone's
  // edge (GlassConeEdgeTail), the shelf of the waves grazing the mesh (GrazingWaveShelf) and, on a
  // mesh of half a wavelength, the carried light of the emergent band's edge (LitBandEdgeTail).
  return "";
}

// The options whose scenes are checked against their moved twins: all of them. SPLN's halves are
// added about their midpoint and only their sum is moved, which keeps its edges' light where the
// centred lens keeps it or ends the run (rows SplitFocusOfADiscMoved,
// SplitFocusNearTheFocalMeshEdge).
inline std::vector<SceneOption> MovedTwinOptions() { return AllSceneOptions(); }

// Every option, or under exploration the one LUMAVERT_SCENE_OPTION names (as SceneOptionName
// gives it), so that each option's first counterexample can be had apart. A property that does
// not draw the named option is skipped (kOptionNotDrawn): falling back to all its options
// would report the others' counterexamples as the named one's. A name no option has fails.
inline std::vector<SceneOption> DrawnOptions(const std::vector<SceneOption>& options) {
  const char* only = std::getenv("LUMAVERT_SCENE_OPTION");
  if (only == nullptr || *only == '\0') return options;
  const std::vector<SceneOption> all = AllSceneOptions();
  if (std::none_of(all.begin(), all.end(),
                   [only](SceneOption o) { return SceneOptionName(o) == std::string(only); })) {
    ADD_FAILURE() << "LUMAVERT_SCENE_OPTION=" << only << " names no option";
    return {};
  }
  std::vector<SceneOption> chosen;
  for (const SceneOption o : options) {
    if (SceneOptionName(o) == std::string(only)) chosen.push_back(o);
  }
  return chosen;
}

inline constexpr const char* kOptionNotDrawn =
    "LUMAVERT_SCENE_OPTION names an option this property does not draw";

// Scenes of the options, but those of the open faults unless LUMAVERT_OPEN_ROWS=1.
inline rc::Gen<GeneratedScene> GenSceneOf(const std::vector<SceneOption>& options) {
  const rc::Gen<GeneratedScene> all = rc::gen::mapcat(rc::gen::elementOf(options), GenScene);
  if (OpenRowsRun()) return all;
  return rc::gen::suchThat(all, [](const GeneratedScene& s) { return OpenFaultOf(s).empty(); });
}

// --- What a run leaves, and the closed forms' checks --------------------------------------------

// Power, centroid and second central moments of an intensity on a mesh, with its sums along
// each axis for the far side.
struct SceneMoments {
  double power = 0, cx = 0, cy = 0, xx = 0, yy = 0;
  double pixelX = 0, pixelY = 0;
  int nx = 0, ny = 0;
  std::vector<double> columns, rows;  // the power of each column (along X) and row

  double X(int j) const { return (j - nx / 2) * pixelX; }
  double Y(int k) const { return (k - ny / 2) * pixelY; }
  // The power of the pixels whose x (or y), times `side`, lies below `limit`.
  double FarSide(bool alongY, double side, double limit) const {
    double far = 0;
    const std::vector<double>& lines = alongY ? rows : columns;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const double at = alongY ? Y(static_cast<int>(i)) : X(static_cast<int>(i));
      if (at * side < limit) far += lines[i];
    }
    return far;
  }
};

// The moments of the intensity at(j, k) (pixels counted from 0, x = (j - nx/2) dx) in a medium
// of the index.
template <typename Intensity>
SceneMoments MomentsOfIntensity(int nx, int ny, double dx, double dy, double index, Intensity at) {
  SceneMoments m;
  m.nx = nx;
  m.ny = ny;
  m.pixelX = dx;
  m.pixelY = dy;
  m.columns.assign(nx, 0.0);
  m.rows.assign(ny, 0.0);
  double sum = 0, sx = 0, sy = 0, sxx = 0, syy = 0;
  const double area = index * dx * dy;
  for (int k = 0; k < ny; ++k) {
    for (int j = 0; j < nx; ++j) {
      const double p = at(j, k), x = m.X(j), y = m.Y(k);
      sum += p;
      sx += p * x;
      sy += p * y;
      sxx += p * x * x;
      syy += p * y * y;
      m.columns[j] += p * area;
      m.rows[k] += p * area;
    }
  }
  m.power = sum * area;
  if (sum > 0) {
    m.cx = sx / sum;
    m.cy = sy / sum;
    m.xx = sxx / sum - m.cx * m.cx;
    m.yy = syy / sum - m.cy * m.cy;
  }
  return m;
}

// The power tolerance of the scene: 1e-3, but where a path reads a sharp edge bilinearly by
// design (PFOC EXCT's pupil, CYLN across its axis, TRNG's extended method: a disc's edge costs
// them 5e-3 to 1e-2, as the reference says).
inline double ScenePowerTolerance(const GeneratedScene& s) {
  const bool pupilRead = s.option == SceneOption::kPfocExct || s.option == SceneOption::kCyln ||
                         s.option == SceneOption::kTrng;
  return s.beam == BeamKind::kDisc && pupilRead ? 1.2e-2 : 1e-3;
}

// Whether the whole footprint lands on the result's mesh (of half sides halfX, halfY) by the
// closed form's move: a cut beam, or one that the move takes across the emergent mesh's edge,
// has no closed form here (the tables across the edge give its share).
inline bool SceneLandsWhole(const GeneratedScene& s, double halfX, double halfY) {
  if (s.beam == BeamKind::kCutGaussian) return false;
  if (Focuses(s.option) || s.option == SceneOption::kPropFrnhf) return true;
  const auto m = SceneMoveMatrix(s);
  const double reach = s.beam == BeamKind::kDisc ? 1.3 * s.w : 2.7 * s.w;
  const double x = std::abs(m[0] * s.bx) + std::abs(m[0]) * reach;
  const double y = std::abs(m[3] * s.by) + std::abs(m[3]) * reach;
  return x < halfX * 0.98 && y < halfY * 0.98;
}

// The share of the power a far field (FRNHF) says lands beyond its mesh, in the note its run
// writes to the log and stderr ("Note: 0.00142 of the power lands beyond the far field's mesh"),
// or 0 when it wrote none.
inline double StatedShareBeyondFarField(const std::string& text) {
  const std::string tail = " of the power lands beyond the far field's mesh";
  const std::size_t at = text.find(tail);
  if (at == std::string::npos) return 0;
  const std::size_t start = text.rfind("Note: ", at);
  if (start == std::string::npos) return 0;
  return std::atof(text.substr(start + 6, at - start - 6).c_str());
}

// Each check gives what it found wrong, or nothing. `text` is what the run said (its log, or
// stderr): a far field passes the share its note does not say lands beyond its mesh.
inline std::string ScenePowerFault(const GeneratedScene& s, const SceneMoments& before,
                                   const SceneMoments& after, const std::string& text = "") {
  std::optional<double> share = ScenePowerShare(s);
  if (!share) return "";
  if (s.option == SceneOption::kPropFrnhf) *share -= StatedShareBeyondFarField(text);
  if (!SceneLandsWhole(s, 0.5 * after.nx * after.pixelX, 0.5 * after.ny * after.pixelY)) {
    return "";
  }
  const double kept = after.power / before.power;
  const double tolerance = ScenePowerTolerance(s);
  if (s.beam == BeamKind::kDisc && Focuses(s.option)) {
    // A disc's round focus (Airy's pattern) keeps within a distance rho of its centre
    // 1 - J0(v)^2 - J1(v)^2, v = 2 pi R rho/FL: the focal mesh keeps at least the share within
    // the circle it holds about the focus, and at most that within the circle that holds it.
    const double fx = s.ex + s.fl * s.tilt * std::cos(Radians(s.azimuth));
    const double fy = s.ey + s.fl * s.tilt * std::sin(Radians(s.azimuth));
    const double hx = 0.5 * after.nx * after.pixelX, hy = 0.5 * after.ny * after.pixelY;
    const double near = std::min({hx - std::abs(fx), hy - std::abs(fy)});
    const double far = std::hypot(hx + std::abs(fx), hy + std::abs(fy));
    const auto within = [&](double rho) {
      if (rho <= 0) return 0.0;
      const double v = kTwoPi * s.w * rho / s.fl;
      const double j0 = std::cyl_bessel_j(0.0, v), j1 = std::cyl_bessel_j(1.0, v);
      return 1 - j0 * j0 - j1 * j1;
    };
    if (kept >= within(near) - tolerance && kept <= within(far) + tolerance) return "";
    return "kept " + SceneNumber(kept) + " of the power where the focal mesh holds " +
           SceneNumber(within(near)) + " to " + SceneNumber(within(far)) + " of an Airy focus";
  }
  if (std::abs(kept / *share - 1) <= tolerance) return "";
  return "kept " + SceneNumber(kept) + " of the power where the closed form passes " +
         SceneNumber(*share);
}

// A refraction at a tilted interface through the origin (MLYR T, GRAT T at THETA) carries a beam
// at x over a path that depends on x: it meets the interface after L_a = -x tan(THETA) of air and
// the glass takes it to the emergent plane, normal to the refracted axis through the origin, over
// L_g = x (tan(THETA) cos(a) - sin(a)), a = THETA - THETA_t. So the twin moved along X is not the
// scene moved: its Gaussian has diffracted over a different distance, and its widths differ. By the
// images of a tilted plane's refraction (sagittal N s, tangential N s cos^2(THETA_t)/cos^2(THETA)),
// the width along Y grows as over the air distance D_y = L_a + (L_g + z)/N and along X as over
// D_x = L_a + (L_g + z) cos^2(THETA)/(N cos^2(THETA_t)), z the carried length in vacuum
// wavelengths (the emergent mesh's distance over N): each second moment goes as
// 1 + (D/(pi w^2))^2 for a waist on the beam's plane. The exact angular-spectrum sum (each plane
// wave refracted at the tilted plane, summed on the emergent plane:
// scripts/refracted_beam_reference.py twin) gives the same: for MLYR T at
// 24 degrees of w 8 at x -14.09 carried 120.6, moved by 7.92, the twin's second moments are
// 0.994994 and 0.994961 of the scene's (this form: 0.995000, 0.994967; the engine: 0.994991,
// 0.994962). The ratios (X, Y) of the twin's second moments, moved along X by mx, to the scene's.
inline std::pair<double, double> SceneRefractedWidthGrowth(const GeneratedScene& s, double mx) {
  const bool refracts = s.option == SceneOption::kMlyrT || s.option == SceneOption::kGrat;
  if (!refracts || s.theta == 0 || s.beam == BeamKind::kDisc) return {1.0, 1.0};
  const double t = Radians(s.theta), tt = Radians(SceneRefracted(s.theta)), a = t - tt;
  const double n = kSceneGlass, z = s.z / n, rayleigh = kPi * s.w * s.w;
  const auto widths = [&](double x) {
    const double air = -x * std::tan(t), glass = x * (std::tan(t) * std::cos(a) - std::sin(a));
    const double dy = air + (glass + z) / n;
    const double dx = air + (glass + z) * std::pow(std::cos(t) / std::cos(tt), 2) / n;
    return std::pair{1 + std::pow(dx / rayleigh, 2), 1 + std::pow(dy / rayleigh, 2)};
  };
  const auto [x0, y0] = widths(s.bx);
  const auto [x1, y1] = widths(s.bx + mx);
  return {x1 / x0, y1 / y0};
}

// Where a Gaussian's centroid moves along X, per unit of its move, through a refraction at a
// tilted plane (MLYR T, GRAT T at THETA): the footprint's stretch N cos(THETA_t)/cos(THETA) holds
// for a ray, but the beam's spread of directions meets a curved map of them. The emergent field
// is the spectrum S(u, v) (carrying exp(-2 pi i u x)) on k(u, v), the refracted wave's direction
// component along X', so its centroid moves by <(du/dk)^2>/<du/dk> over the weights |S t|^2 du dv:
// N <J^-2>/<J^-1> with J = dk/du, t Fresnel's for the incident polarization, or the grating's
// sqrt(cos/cos_t). For MLYR T at 35 degrees of w 4, p, moved by -2.462: -4.168745 where the
// stretch says -4.165744 (the exact angular-spectrum sum -4.16874 at any distance, the engine
// -4.16875); GRAT T at 22 degrees, s, moved by -9.601: -15.04430 (the engine -15.0443) for
// -15.04107. Nothing for other scenes.
inline std::optional<double> SceneRefractedCentroidSlope(const GeneratedScene& s) {
  const bool refracts = s.option == SceneOption::kMlyrT || s.option == SceneOption::kGrat;
  if (!refracts || s.theta == 0 || s.beam != BeamKind::kGaussian) return std::nullopt;
  const double t = Radians(s.theta), a = t - Radians(SceneRefracted(s.theta));
  const double n = kSceneGlass, st = std::sin(t), ct = std::cos(t);
  // The refracted wave's X' component, and the cosines on either side of the plane.
  const auto refract = [&](double u, double v, double& kn, double& knt) {
    const double w = std::sqrt(1 - u * u - v * v);
    kn = u * st + w * ct;
    knt = std::sqrt(n * n - 1 + kn * kn);
    const double kx = u - kn * st + knt * st, kz = w - kn * ct + knt * ct;
    return kx * std::cos(a) - kz * std::sin(a);
  };
  const double spread = 1 / (kTwoPi * s.w);  // |S|^2 ~ exp(-(u^2 + v^2)/(2 spread^2))
  constexpr int kSteps = 40;
  double inverse = 0, inverseSquare = 0;
  for (int i = -kSteps; i <= kSteps; ++i) {
    for (int k = -kSteps; k <= kSteps; ++k) {
      const double u = 5 * spread * i / kSteps, v = 5 * spread * k / kSteps, h = 1e-6;
      double kn = 0, knt = 0;
      const double j = (refract(u + h, v, kn, knt) - refract(u - h, v, kn, knt)) / (2 * h);
      refract(u, v, kn, knt);
      double transmitted = kn / knt;
      if (s.option == SceneOption::kMlyrT) {
        const double amplitude =
            s.polarization == 's' ? 2 * kn / (kn + knt) : 2 * n * kn / (n * n * kn + knt);
        transmitted = amplitude * amplitude;
      }
      const double weight = std::exp(-(u * u + v * v) / (2 * spread * spread)) * transmitted / j;
      inverse += weight;
      inverseSquare += weight / j;
    }
  }
  return n * inverseSquare / inverse;
}

// A Gaussian's frame tilted by THETA about Y (CSYS T): the point x' of the tilted plane lies at
// x' cos(THETA) on the beam's plane and x' sin(THETA) from it, so each x' reads the beam carried
// over its own distance, and the footprint's stretch 1/cos(THETA) holds only for a ray. Exactly,
// each plane wave (u, v, w) of the beam's spectrum S (carrying exp(2 pi i u x)) is the tilted
// frame's wave u1 = u cos - w sin, and the tilted field is the spectrum
//   a(u1, v) exp(-2 pi i (x0 u(u1, v) + y0 v)),  a = S0(u, v) T(u, v) J,  J = du/du1 = w/w1,
// of the beam at (x0, y0), S0 its spectrum at the origin (real for a waist on the plane), T its
// transverse vector in the tilted frame (the longitudinal part from transversality). As x' is
// (i/2 pi) d/du1 and y (i/2 pi) d/dv at u1 fixed, a real a gives, over the weights |a|^2:
//   centroid x' = x0 <J>,  centroid y = y0 (<du/dv> = 0 by symmetry),
//   second moment X = X0 + x0^2 var(J),  Y = Y0 + x0^2 var(du/dv),  du/dv = -v sin/w1,
// X0 and Y0 the beam's at the origin, <|da/du1|^2>/(2 pi)^2 and <|da/dv|^2>/(2 pi)^2. For the
// beam of the row TiltOfANarrowBeamMovedAlongXWidens (35.5 degrees, w 4, p, x0 -8.900854 moved by
// 1.608) this gives the second moments 6.147556 -> 6.115620 and 4.067551 -> 4.046421 (the engine
// 6.147546 -> 6.115619, 4.067548 -> 4.046418; nothing of it in the stretch), and for the row
// TiltOfABeamNearTheEdgeMovedAlongX (29.55 degrees, w 4, s, moved by 1.72) the centroid's move
// 1.979294 (the engine and the exact band-limited tilt 1.979294, the stretch 1.977263).
struct SceneTiltedSpread {
  double slope = 1;              // <J>: the centroid's move along X per unit of the beam's move
  double xx0 = 0, xxGrowth = 0;  // X0 and var(J)
  double yy0 = 0, yyGrowth = 0;  // Y0 and var(du/dv)

  // The ratios (X, Y) of the twin's second moments, the beam moved from x0 by mx, to the scene's.
  std::pair<double, double> Growth(double x0, double mx) const {
    const double x1 = x0 + mx;
    return {(xx0 + x1 * x1 * xxGrowth) / (xx0 + x0 * x0 * xxGrowth),
            (yy0 + x1 * x1 * yyGrowth) / (yy0 + x0 * x0 * yyGrowth)};
  }
};

inline std::optional<SceneTiltedSpread> SceneTiltedBeamSpread(const GeneratedScene& s) {
  if (s.option != SceneOption::kCsysT || s.beam != BeamKind::kGaussian || s.tilt != 0) {
    return std::nullopt;
  }
  const double t = Radians(s.theta), st = std::sin(t), ct = std::cos(t);
  const bool alongX = s.polarization != 's';
  // a's two transverse components at (u1, v), and u(u1, v).
  const auto amplitude = [&](double u1, double v, double& u) {
    const double w1 = std::sqrt(1 - u1 * u1 - v * v);
    u = ct * u1 + st * w1;
    const double w = -st * u1 + ct * w1;
    const double gauss = std::exp(-kPi * kPi * s.w * s.w * (u * u + v * v)) * w / w1;
    const double ez = -(alongX ? u : v) / w;
    return alongX ? std::array<double, 2>{gauss * (ct - st * ez), 0.0}
                  : std::array<double, 2>{-gauss * st * ez, gauss};
  };
  // The spectrum's spread: sigma in v, sigma cos(THETA) in u1 about -sin(THETA).
  const double sigma = 1 / (kTwoPi * s.w), h = 1e-6 * sigma;
  constexpr int kSteps = 30;
  double sum = 0, j1 = 0, j2 = 0, dv1 = 0, dv2 = 0, ax = 0, ay = 0;
  for (int i = -kSteps; i <= kSteps; ++i) {
    for (int k = -kSteps; k <= kSteps; ++k) {
      const double u1 = -st + 6 * sigma * ct * i / kSteps, v = 6 * sigma * k / kSteps;
      double u = 0, up = 0, um = 0, vp = 0, vm = 0;
      const auto a = amplitude(u1, v, u);
      const auto aUp = amplitude(u1 + h, v, up), aUm = amplitude(u1 - h, v, um);
      const auto aVp = amplitude(u1, v + h, vp), aVm = amplitude(u1, v - h, vm);
      const double weight = a[0] * a[0] + a[1] * a[1];
      const double j = (up - um) / (2 * h), dudv = (vp - vm) / (2 * h);
      sum += weight;
      j1 += weight * j;
      j2 += weight * j * j;
      dv1 += weight * dudv;
      dv2 += weight * dudv * dudv;
      for (int c = 0; c < 2; ++c) {
        ax += std::pow((aUp[c] - aUm[c]) / (2 * h), 2);
        ay += std::pow((aVp[c] - aVm[c]) / (2 * h), 2);
      }
    }
  }
  SceneTiltedSpread spread;
  spread.slope = j1 / sum;
  spread.xxGrowth = j2 / sum - spread.slope * spread.slope;
  spread.yyGrowth = dv2 / sum - std::pow(dv1 / sum, 2);
  spread.xx0 = ax / sum / (kTwoPi * kTwoPi);
  spread.yy0 = ay / sum / (kTwoPi * kTwoPi);
  return spread;
}

// The result of a scene and of its moved twin by an exact reference built apart from the engine
// (tests/support/band_limited_tilt.h), where the closed form's move does not hold: light the
// mesh's edge keeps in one and drops in the other.
struct SceneExactTwin {
  SceneMoments scene, twin;
};

// The twin moved by (sx, sy): a sampled disc is not quite the same disc moved (its centroid and
// moments follow its pixels), so the option must move and keep what the beam brought: the
// result moves by the closed form's map of the beam's own move, its power and second moments
// change as the beam's did. A lens's focus stands on its axis, which moves by (sx, sy). Given
// the exact reference's scene and twin, the twin's power, centroid and second moments change
// from the scene's as the reference's do, within the same tolerances.
inline std::string SceneMoveFault(const GeneratedScene& s, const SceneMoments& aIn,
                                  const SceneMoments& a, const SceneMoments& bIn,
                                  const SceneMoments& b,
                                  const std::optional<SceneExactTwin>& exact = std::nullopt) {
  auto m = SceneMoveMatrix(s);
  if (const std::optional<double> slope = SceneRefractedCentroidSlope(s)) m[0] = *slope;
  const std::optional<SceneTiltedSpread> tilted = SceneTiltedBeamSpread(s);
  if (tilted) m[0] = tilted->slope;
  const bool onAxis = Focuses(s.option);
  const double mx = onAxis ? s.sx : bIn.cx - aIn.cx, my = onAxis ? s.sy : bIn.cy - aIn.cy;
  double ex = m[0] * mx + m[1] * my, ey = m[2] * mx + m[3] * my;
  double power = (b.power / bIn.power) / (a.power / aIn.power);
  const auto [grownX, grownY] =
      tilted ? tilted->Growth(aIn.cx, mx) : SceneRefractedWidthGrowth(s, mx);
  double xx = (onAxis ? b.xx / a.xx : (b.xx / a.xx) / (bIn.xx / aIn.xx)) / grownX;
  double yy = (onAxis ? b.yy / a.yy : (b.yy / a.yy) / (bIn.yy / aIn.yy)) / grownY;
  if (exact) {
    ex = exact->twin.cx - exact->scene.cx;
    ey = exact->twin.cy - exact->scene.cy;
    power = (b.power / a.power) / (exact->twin.power / exact->scene.power);
    xx = (b.xx / a.xx) / (exact->twin.xx / exact->scene.xx);
    yy = (b.yy / a.yy) / (exact->twin.yy / exact->scene.yy);
  }
  // A bilinear path loses [fx(1 - fx) + fy(1 - fy)] (dx/w)^2 where it reads at the fractions
  // fx, fy of a pixel: up to half (dx/w)^2 more in one place than in another.
  const double bilinear = 0.5 * std::pow(s.dx / s.w, 2);
  const double tolerance = std::max(ScenePowerTolerance(s), Bilinear(s.option) ? bilinear : 0.0);
  // Light the mesh's edge keeps in one and drops in the other (a sharp disc's band-limited tail
  // reaches past the edge, and the move changes how much) moves the centroid and the second
  // moments by what that light weighs at the edge, beyond the closed form's vector: a share d of
  // the power gained or lost at the edge, up to (half the mesh's length plus |centroid|) from the
  // centroid, moves it by d times that, and the second moment by d times its square. By the exact
  // band-limited sum (band_limited_reference.py's tilt), a disc of radius 9.6 at (-15.5, -15.7) on
  // 96 x 96 points of 0.6 wavelength tilted by 7.5 degrees and moved by 4 pixels keeps 1.7e-4
  // more in the twin, whose centroid lies 0.0052 pixel short of the closed form's move.
  const double edge = std::abs(power - 1);
  const double reachX = 0.5 * b.nx * b.pixelX + std::abs(b.cx);
  const double reachY = 0.5 * b.ny * b.pixelY + std::abs(b.cy);
  std::string fault;
  if (std::abs(power - 1) > tolerance) fault += "power; ";
  if (std::abs(b.cx - a.cx - ex) > 5e-3 * b.pixelX + edge * reachX) fault += "centroid X; ";
  if (std::abs(b.cy - a.cy - ey) > 5e-3 * b.pixelY + edge * reachY) fault += "centroid Y; ";
  if (std::abs(xx - 1) > 5e-3 + edge * reachX * reachX / b.xx) fault += "second moment X; ";
  if (std::abs(yy - 1) > 5e-3 + edge * reachY * reachY / b.yy) fault += "second moment Y; ";
  if (fault.empty()) return "";
  return fault + "power " + SceneNumber(a.power) + " -> " + SceneNumber(b.power) + ", centroid (" +
         ScenePair(a.cx, a.cy) + ") -> (" + ScenePair(b.cx, b.cy) +
         ") where the closed form moves it by (" + ScenePair(ex, ey) + "), pixel " +
         ScenePair(b.pixelX, b.pixelY) + ", second moments (" + ScenePair(a.xx, a.yy) + ") -> (" +
         ScenePair(b.xx, b.yy) + ")";
}

// Whether the far side is taken in the incident polarization's component alone: a reflection
// off the normal (MIRR, MLYR R) on a mesh whose band reaches the light cone (a pixel of half a
// wavelength or less). There a cut beam's light at the band's edge runs nearly along the plane
// with a longitudinal field many times its transverse one, and the reflection turns part of that
// into the other transverse component, whose spectrum then ends sharply at the cone: its tail,
// falling only as the distance, lies over the whole emergent mesh. By the exact vectorial
// band-limited sum on a line 64 times the mesh's length (scripts/cut_beam_far_side.py), the beam
// w 5 at (-5, -21) on 96 x 96 points of half a wavelength, s-polarized, leaves on the far side in
// the other component 6.8e-5 (MLYR R at 7 degrees), 5.0e-4 (MIRR at 20) and 1.2e-3 (MIRR at 40),
// and in its own 2.2e-7, 2.2e-6 and 1.4e-6: what comes round shows in the own component.
inline bool FarSideInOwnComponent(const GeneratedScene& s) {
  return (s.option == SceneOption::kMirr || s.option == SceneOption::kMlyrR ||
          s.option == SceneOption::kGratR) &&
         s.theta != 0 && s.dx <= 0.5;
}

// The share of a cut beam's power that the sharp ends of the metal mirror's reflected spectrum
// lay on the far side, in the incident polarization's component, off normal incidence (MIRR) on
// a mesh whose band reaches the light cone (a pixel of half a wavelength or less). The mirror's
// horizon, the directions that run along its plane, ends the reflected spectrum inside the band,
// where the cut's light is about as strong as at the band's edge and the metal reflects it
// whole (|r| -> 1 at grazing); the light cone's edge ends it on the other side. At normal
// incidence the two ends mirror each other; off it they do not, and the tail of each, falling off
// only as the distance, lies over the whole emergent mesh. It is the light of the field itself,
// not light come round. It scales as the cut's intensity (exp(-2 c^2) for a cut c radii from
// the beam's centre) and falls with the radius in pixels (as its square or faster). By the exact
// band-limited reflection (BandLimitedReflectionIntensity on a spectrum 32 times as fine along
// the cut and twice across; 64 and 128 times leave the 9.27e-6 of the row
// MirrorCutBeamAtFourDegreesOnAMeshOfHalfAWavelength at 9.23e-6 and 9.14e-6), over 640 scenes at
// the class's corner (w 10 px cut half a radius from its centre on 161 x 96 and 96 x 161 points of
// 0.4 and 0.5 wavelength, p and s, each edge, 1 to 40 degrees, distance 0: 36 of them past 1e-5)
// and 211 drawn as the generators draw them (96 to 161 points, w 10 to 16 px, c 0.5 to 1.5,
// distances 0 to 8): the far side's share over exp(-2 c^2) (dx/w)^2 is at most 0.00253 (w 10 px cut
// by the right edge on 161 x 96 points of half a wavelength, p, 6 degrees: 1.54e-5), 0.0015 among
// the drawn ones. The bound 0.0031 holds every one (where the sum is above 2e-6, 1.22 times it at
// least, 2.5 times in the median). The engine leaves up to 3.7e-6 more than the sum (the row's
// 1.30e-5): the cut's light that comes round its landing mesh, within the 1e-5 allowed for
// that. At normal incidence, where the whole far side is taken, the corner's sum stays under
// it (9.87e-6 on 0.4, 4.1e-6 on 0.5, p).
inline double MirrorSpectrumEndTail(const GeneratedScene& s) {
  if (s.option != SceneOption::kMirr || s.beam != BeamKind::kCutGaussian || s.theta == 0) return 0;
  if (!(s.dx <= 0.5)) return 0;
  const bool alongY = std::abs(s.by) > std::abs(s.bx);
  const double cut =
      (0.5 * (alongY ? s.Ly() : s.Lx()) - s.dx - std::abs(alongY ? s.by : s.bx)) / s.w;
  const double pixels = s.w / s.dx;
  return 0.0031 * std::exp(-2 * cut * cut) / (pixels * pixels);
}

// The share of a cut beam's power that the edge of the cone of directions glass takes from air
// lays on the far side, where refracted into glass (MLYR T, GRAT T) on a mesh whose band reaches
// that cone (a pixel of about half a wavelength or less): the spectrum ends sharply there, and
// that edge sends the light of the cut out in a tail that falls off only as the distance. It
// scales as the cut's intensity (exp(-2 c^2) for a cut c radii from the beam's centre) and falls
// as the cube of the radius in pixels. By the exact vectorial band-limited sum (each sample's
// plane waves within the air's light cone refracted by Fresnel's t, or by t = sqrt(cos/cos_t)
// for the grating's zeroth order, read on the emergent plane; a line 8 times the mesh's length
// along the cut), a beam the mesh's right edge cuts on 96 x 96 points, at distance 0, polarized
// in the plane of incidence, leaves on the far side, over exp(-2 c^2) (w/dx)^3:
//   MLYR T, dx 0.5: 1 degree 0.046 (c 0.5, 10 px; the row MultilayerCutBeamAlongXAtOneDegree:
//   2.8e-5, the engine 4.1e-5), 0.027 (16 px), 0.021 (c 1.5); 10 degrees 0.064, 0.027; 30
//   degrees 0.081, 0.031; dx 0.4: 1 degree 0.055, 10 degrees 0.135, 30 degrees 0.227, 0.202 (16
//   px), 0.104 (c 1.5); GRAT T, 1 degree: dx 0.5 0.095, 0.057; dx 0.4 0.131, 0.095, 0.063; 10
//   degrees: dx 0.5
// 0.077, dx 0.4 0.169.
// Polarized across the plane of incidence the tail is a hundred times weaker (MLYR T, dx 0.4, 30
// degrees: 9e-4): that plane wave's field at grazing incidence has no part along its direction
// to grow without bound. The bound 0.3 holds every one.
// Cut by the upper or lower edge, the cut's grazing waves travel along Y, across the plane of
// incidence, and polarized along Y their field has a part along their direction; the cone's edge
// they meet is the glass's at the incidence, and the tail grows with it. By the exact sum over
// the emergent directions (EmergentGridIntensity, 8 times as fine along Y) of beams w 10 px cut
// half and one radius from their centre by the upper edge of 126 x 110 points of 0.5 and 0.4,
// over exp(-2 c^2) (w/dx)^3: GRAT T 0.116 at 1 degree, 0.150 at 10, 0.314 at 22, 0.58 at 30,
// 0.897 at 40 (MLYR T no more than 0.53; polarized along X no more than 0.068; w 16 px on 96
// points up to 0.21); 16 times as fine, GRAT T at 22 degrees on 0.5 gives 0.37 (0.45 over the
// incident directions). The engine stays within 10 % of the sums at 8 (0.328 at 22 degrees,
// 0.885 at 40). The bound 0.15 + 2.4 sin^2(THETA) holds every one, by 1.27 or more at 8.
inline double GlassConeEdgeTail(const GeneratedScene& s) {
  if (s.option != SceneOption::kMlyrT && s.option != SceneOption::kGrat) return 0;
  if (!(0.5 / s.dx > 0.98)) return 0;
  const bool alongY = std::abs(s.by) > std::abs(s.bx);
  const double cut =
      (0.5 * (alongY ? s.Ly() : s.Lx()) - s.dx - std::abs(alongY ? s.by : s.bx)) / s.w;
  const double pixels = s.w / s.dx;
  const double incidence = std::sin(Radians(s.theta));
  const double factor =
      alongY && s.polarization == 's' ? std::max(0.3, 0.15 + 2.4 * incidence * incidence) : 0.3;
  return factor * std::exp(-2 * cut * cut) / (pixels * pixels * pixels);
}

// The share of a cut beam's power that the waves of the cut grazing the mesh lay on the far side
// where refracted into glass at an angle (MLYR T, GRAT T), on a mesh whose band holds them (a
// pixel under half a wavelength), polarized in the plane of incidence. Such a wave's field along
// its direction of travel grows as 1/w for the cosine w: travelling along the mesh from the cut
// towards the plane, it meets the plane at 90 - THETA degrees and enters the glass at
// asin(cos(THETA)/n) from its normal, psi = that + THETA' from the emergent axis, with Fresnel's
// t_p there (for the grating too: its sqrt(cos/cos_t) squared is t_p^2 within 1 % from 30 degrees
// up, a third more at 10, where the shelf is weak; its sums are held alike). By the exact
// sum over the emergent directions (EmergentGridIntensity), that light lies as a shelf of about
// even density from the footprint to a front some 12 glass wavelengths short of the mesh's
// centre, whatever the mesh's length, and a distance z walks the front by z tan(psi) when the
// waves come from the cut towards the plane (the cut by the left edge for THETA > 0); its edge
// spreads over some 5 wavelengths. So the far side, which starts 4.5 footprint radii from the
// footprint, holds the shelf's part beyond it: already at distance 0 on long meshes (MLYR T at 40
// degrees, w 12 px cut half a radius from its centre on 160 x 96 points of 0.4: 2.74e-4), and
// growing as the front walks in (on 98 x 96 points, w 10 px: MLYR T at 30 degrees 4.5e-5 at
// distance 0, 2.37e-4 at 8, 3.91e-4 at 12; at 40 degrees 5.92e-4 at 12). The shelf's power
// A t^2 exp(-3 c^2) (dx/w)^(1/2) for a cut c radii from the beam's centre, spread over the
// length from 1.5 footprint radii past the footprint's centre to the front (at least a radius),
// with A = 0.045: 1.22 times the least that holds every one of 4,380 exact sums (MLYR T and GRAT
// T, p and s, either edge, 0.4 and 0.5 wavelength, w 10 to 16 px, c 0.5 to 1.5, 1 to 40 degrees,
// 96 to 160 points, distances 0 to 80) (one of GRAT T on a mesh of half a wavelength
// carried 24 wavelengths exceeded it only as the sum 8 times as fine brought its own period's
// light round: 1.37e-4, where 16 and 32 times as fine leave 9.5e-5); where the shelf counts the
// allowance is 1.11 to 1.85 times the sum in nine of ten scenes, 1.52 in the median; the engine's
// MLYR T within it in every scene.
inline double GrazingWaveShelf(const GeneratedScene& s, double edge, double limit, double half) {
  if (s.option != SceneOption::kMlyrT && s.option != SceneOption::kGrat) return 0;
  if (s.polarization != 'p' || s.theta == 0 || !(0.5 / s.dx > 1)) return 0;
  // Cut along Y, the grazing waves run along the plane's lines and never meet it.
  if (std::abs(s.by) > std::abs(s.bx)) return 0;
  const double a = Radians(std::abs(s.theta)), refracted = std::asin(std::sin(a) / kSceneGlass);
  const double scale = kSceneGlass * std::cos(refracted) / std::cos(a);
  const double kn = std::sin(a), knt = std::sqrt(kSceneGlass * kSceneGlass - 1 + kn * kn);
  const double t = 2 * kSceneGlass * kn / (kSceneGlass * kSceneGlass * kn + knt);
  const double psi = std::asin(std::cos(a) / kSceneGlass) + refracted;
  const bool towards = (s.bx < 0) == (s.theta > 0);
  const double radius = scale * s.w;
  // Inward from the cut's image: the footprint's centre, the shelf's front, the far side.
  const double centre = edge - scale * std::abs(s.bx);
  const double front = edge - 12 + (towards ? s.z * std::tan(psi) : 0.0);
  const double length = std::max(front - (centre + 1.5 * radius), radius);
  const double from = edge - limit, to = edge + half;
  if (!(to > from)) return 0;
  const double cut = (0.5 * s.Lx() - s.dx - std::abs(s.bx)) / s.w;
  const double power = 0.045 * t * t * std::exp(-3 * cut * cut) / std::sqrt(s.w / s.dx);
  // The shelf's part beyond `from`: its density times the integral of its edge, an error
  // function of width 5, from `from` to `to`.
  const double spread = 5;
  const auto step = [](double u) { return 0.5 * std::erfc(-u / std::sqrt(2.0)); };
  const auto area = [&](double u) {
    return u * step(u) + std::exp(-0.5 * u * u) / std::sqrt(2 * kPi);
  };
  const double held = spread * (area((front - from) / spread) - area((front - to) / spread));
  return power / length * held;
}

// The share of a cut beam's power that the edge of the incident band lays on the far side where
// refracted into glass at an angle (MLYR T, GRAT T off normal incidence) on a mesh whose band
// stays inside the glass cone (GlassConeEdgeTail takes the finer ones). The refraction stretches
// the footprint and maps the band onto other directions: the emergent band then holds the
// incident band's edge inside it (the engine's BandEdgeInsideAlong), or fetches past it, and
// the emergent samples no longer fall where the band-limited field of the cut samples rings
// through zero, so the cut's ringing, falling off only as the distance, lies on the far side as
// the light of the field itself, not light come round. It scales as GlassConeEdgeTail's. By the
// exact vectorial band-limited sum (BandLimitedPlaneWaveMoments, a spectrum 16 times as fine along
// X, which 32 and 64 times leave within 1 %), a beam w 10 px the mesh's right edge cuts half a
// radius from its centre on 98 x 96 points, at distance 0, leaves over exp(-2 c^2) (w/dx)^3:
// MLYR T, p: 6 degrees 0.018 (dx 1; the row MultilayerCutBeamAlongXAtSixDegrees: 1.09e-5, the
// engine 1.13e-5), 0.015 (dx 0.8); 10 degrees 0.012, 20 0.011, 30 0.011, 40 0.009; s: 6 degrees
// 0.015; the left edge 0.013; GRAT T: 6 degrees 0.0185 (the engine 0.019; on 120 points 0.020,
// the engine 0.020), 8 degrees 0.015, 15 0.011, 30 0.011; w 13 px 0.018, 16 px 0.010; c 1 0.012,
// c 1.5 0.009; carried 0.5 to 188 wavelengths no more (0.018 to 0.0085; the engine, on arrays of 98
// points, up to 0.020). At 4 and 5 degrees the strictly band-limited sum leaves up to 0.021 where
// the engine, which takes the period's other end past the band's edge there (FoldsPastTheBand),
// leaves 0.001 to 0.007. The bound 0.025 holds every one.
inline double IncidentBandEdgeTail(const GeneratedScene& s) {
  if (s.option != SceneOption::kMlyrT && s.option != SceneOption::kGrat) return 0;
  // Cut along Y, the samples stay on their lines across the plane of incidence.
  if (s.theta == 0 || 0.5 / s.dx > 0.98 || std::abs(s.by) > std::abs(s.bx)) return 0;
  const double cut = (0.5 * s.Lx() - s.dx - std::abs(s.bx)) / s.w;
  const double pixels = s.w / s.dx;
  return 0.025 * std::exp(-2 * cut * cut) / (pixels * pixels * pixels);
}

// The share of a cut beam's power that the light of the emergent band's edge, carried a distance,
// lays past the reach of its direction, where refracted into glass at an angle (MLYR T, GRAT T) on
// a mesh of half a wavelength. There the emergent mesh's band (direction sines to 0.5/(n dx) =
// 0.667 in the glass) ends inside the refracted cone, on the side where it reaches critical + the
// refracted angle from the emergent axis, and the cut's light at that edge (the incident wave u
// whose refraction lands there, a spectral density exp(-2 c^2)/(4 pi^2 u^2 sqrt(pi/2) w) of the
// beam's power per unit u for a cut c radii from its centre) spreads past its shadow as a
// straight edge's: a band's sharp edge of density p per unit direction sine leaves p/(2 pi^2 D)
// beyond D from the shadow, whatever the distance, once D is some Fresnel lengths sqrt(z/c^3). It
// lies beyond the far side's start when the light runs from the cut towards the mesh (the cut by
// the left edge for THETA > 0). On finer meshes the band holds the whole cone and the shelf
// (GrazingWaveShelf) takes the light that walks in; coarser ones the incident band's edge tail
// (IncidentBandEdgeTail). The shape is derived, the factor fitted: against the exact sums over the
// emergent directions (EmergentGridIntensity, 16 times as fine along X, which 32 times leaves
// within 1 %) of 432 scenes (GRAT T, 10, 25 and 40 degrees, distances 4 to 60, c 0.5, 1 and 1.5,
// w 10 and 16 px, 96 and 160 points, p and s, either edge), the other terms fall short in four,
// all at 40 degrees on 160 points with c = 0.5 (p, distance 24: 6.43e-4 where 1.92e-4 was
// allowed); the factor 3.5 is 1.25 times the least that holds every one, 1.4 polarized across the
// plane of incidence (the sums 2.4 to 2.9 times weaker; three times the least). Where it counts,
// the sum is 1.0 to 4.0 times the term's shape, so the allowance may be three times the sum.
// MLYR T of the scene that needs most leaves as much (6.20e-4; s 2.50e-4, GRAT T 2.63e-4): the
// term holds both options alike.
inline double LitBandEdgeTail(const GeneratedScene& s, double edge, double limit, double half) {
  if (s.option != SceneOption::kMlyrT && s.option != SceneOption::kGrat) return 0;
  const double band = 0.5 / s.dx;
  if (s.z == 0 || s.theta == 0 || !(band > 0.98 && band <= 1)) return 0;
  // Cut along Y, the emergent band holds the incident one's whole span of v.
  if (std::abs(s.by) > std::abs(s.bx)) return 0;
  if ((s.bx < 0) != (s.theta > 0)) return 0;
  const double n = kSceneGlass, a = Radians(std::abs(s.theta));
  const double refracted = std::asin(std::sin(a) / n), critical = std::asin(1 / n);
  const double sine = 0.5 / (s.dx * n), bandAngle = std::asin(sine);
  if (!(critical + refracted > bandAngle)) return 0;
  // The band's edge in the glass (from the normal), along the plane and in the incident frame.
  const double phi = refracted - bandAngle, along = n * std::sin(phi);
  const double kn = std::sqrt(1 - along * along);
  const double u = along * std::cos(a) + kn * std::sin(a), w = std::sqrt(1 - u * u);
  if (!(std::abs(u) > 1e-3 && w > 0)) return 0;
  const double cut = (0.5 * s.Lx() - s.dx - std::abs(s.bx)) / s.w;
  const double kept = 0.5 * std::erfc(-std::sqrt(2.0) * cut);
  const double perU =
      std::exp(-2 * cut * cut) / (4 * kPi * kPi * u * u * std::sqrt(kPi / 2) * s.w * kept);
  const double sinePerU = (kn / w) * std::cos(bandAngle) / (n * std::cos(phi));
  const double density = perU / sinePerU;
  const double c = std::cos(bandAngle);
  const double fresnel = std::sqrt(s.z / (c * c * c));
  const double shadow = edge - s.z * sine / c;
  const double from = std::max(shadow - limit, fresnel), to = from + std::max(0.0, limit + half);
  // Polarized across the plane of incidence the sums hold 2.4 to 2.9 times less.
  const double factor = s.polarization == 'p' ? 3.5 : 1.4;
  return factor * density / (2 * kPi * kPi) * (1 / from - 1 / to);
}

// A footprint that the emergent mesh's edge cuts: the far side is the part of the emergent mesh
// 4.5 footprint radii and more from the footprint's centre, away from the edge it crosses, where
// the beam holds below 1e-7 of its power at every distance drawn. Nothing may come round there
// (1e-5 of the power). `own` holds the moments of the incident polarization's component alone
// (FarSideInOwnComponent).
inline std::string SceneFarSideFault(const GeneratedScene& s, const SceneMoments& before,
                                     const SceneMoments& after, const SceneMoments& own) {
  const auto m = SceneMoveMatrix(s);
  const bool alongY = std::abs(s.by) > std::abs(s.bx);
  const double landing = alongY ? m[3] * s.by : m[0] * s.bx;
  const double side = landing > 0 ? 1 : -1;
  const double scale = std::abs(alongY ? m[3] : m[0]);
  double limit = std::abs(landing) - 4.5 * scale * s.w;
  if (s.z != 0) {
    // Over a distance the cut edge's light goes as far as the emergent mesh's band takes it.
    const double pixel = alongY ? after.pixelY : after.pixelX;
    const double sine = std::min(0.99, 0.5 / pixel);
    const double edge = scale * (0.5 * (alongY ? s.Ly() : s.Lx()) - s.dx);
    // The band ends sharply there (the sampled field's band, or the cone of directions a
    // refraction carries), and that edge's light spreads past where its direction takes it, as
    // a straight edge's past its shadow: by some sqrt(z/c^3) for the cosine c of that direction.
    // A cut beam through glass at 1 degree, carried 188 wavelengths, sends 3e-5 of its power past
    // that direction's reach and 3e-6 past twice that spread, by the exact band-limited sum.
    // How far depends on how the edge's light fades towards it: Fresnel's t falls as the
    // cosine of the grazing wave, whose light twice the spread holds. By the exact vectorial sum
    // (scripts/refracted_beam_reference.py far, a line 64 times the mesh's length), the beam w 5
    // at (-5, 21) on 96 x 96 points of half a wavelength through glass at 1 degree, carried 47
    // wavelengths, leaves 3.9e-5 of the incident power past the spread, 8.6e-6 past twice it and
    // 2.5e-6 past 2.5 times; w 8 on 0.8 carried 120: 1.7e-5, 5.7e-6, 3.2e-6. GRAT's zeroth order
    // passes each wave's whole power, t = sqrt(cos/cos_t), which falls only as that cosine's
    // root: the same beams leave 6.2e-5, 1.5e-5 (the engine: 1.43e-5) and 4.4e-6, and 1.7e-5,
    // 5.7e-6, 3.3e-6.
    const double c = std::sqrt(1 - sine * sine);
    const double spreads = s.option == SceneOption::kGrat ? 2.5 : 2;
    limit = std::min(limit, edge - s.z * sine / c - spreads * std::sqrt(s.z / (c * c * c)));
  }
  const double half = 0.5 * (alongY ? after.ny * after.pixelY : after.nx * after.pixelX);
  if (limit < -half) return "";
  const bool ownOnly = FarSideInOwnComponent(s);
  const double far = (ownOnly ? own : after).FarSide(alongY, side, limit) / before.power;
  // A tilt's oblique plane takes the light that the mesh's cut edge sends in directions near it
  // everywhere along the plane, thinly: the tilt's own tables allow it 5e-5. Where the mesh's
  // band reaches the tilted frame's light cone (past 0.98 cos(theta), as the tilt itself takes
  // it), that cone ends the turned spectrum sharply inside the band, and that edge's tail lies
  // over the mesh: by
  // the exact band-limited sum (band_limited_reference.py's tilt on a line 32 times the mesh's
  // length), a beam w 4 at (-23, -4) on 127 x 96 points of 0.4 wavelength tilted by 12.9 degrees
  // leaves 5.3e-5 there; by 36.7 degrees (131 x 96 points, the beam at (-23.8, -4)) 7.0e-4, and
  // by 60 degrees 2.1e-3: up to 4e-3 sin^2 of the tilt.
  const double tiltSine = std::sin(Radians(s.theta));
  const bool coneInBand = 0.5 / s.dx > 0.98 * std::cos(Radians(s.theta));
  const double allowed = s.option != SceneOption::kCsysT
                             ? 1e-5 + GlassConeEdgeTail(s) + IncidentBandEdgeTail(s) +
                                   GrazingWaveShelf(s, scale * (0.5 * s.Lx() - s.dx), limit, half) +
                                   MirrorSpectrumEndTail(s) +
                                   LitBandEdgeTail(s, scale * (0.5 * s.Lx() - s.dx), limit, half)
                         : coneInBand ? std::max(5e-5, 4e-3 * tiltSine * tiltSine)
                                      : 5e-5;
  if (far <= allowed) return "";
  return "the far side (" + std::string(alongY ? "y" : "x") + " * " + SceneNumber(side) + " < " +
         SceneNumber(limit) + ") holds " + SceneNumber(far) + " of the power" +
         (ownOnly ? " in the incident polarization's component" : "");
}

}  // namespace lumavert::testing
