// A geometric-optical system option run on its own: the engine context of a command-file test
// with the system table allocated, a working directory for system files and, when Interactive,
// a recorded COMMAND.DAT. Also the key lines of systems written by hand.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/core/engine_state.h"
#include "engine/rayoptics/system_table.h"
#include "tests/support/command_file_context.h"
#include "tests/support/command_lines.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {

class SystemContext {
 public:
  explicit SystemContext(const std::string& commands, RunMode mode = RunMode::kZoom,
                         const std::string& keys = "", int items = 99)
      : t(commands, mode, keys) {
    std::filesystem::create_directories(dir / "W1");
    EngineContext& c = t.context;
    c.sessdir.STARTDIR = dir.path().string();
    c.sessdir.HOME = "W1";
    c.sizes.ITEMS = items;
    c.sizes.NDIM = 256;
    c.sizes.NDIMR = 256;
    c.beamst.NVIRON = 1.0f;
    EXPECT_TRUE(c.arrays.SYSTAB.Allocate(items, kSystemColumns));
    if (mode == RunMode::kInteractive) t.files.recording.emplace(dir / "W1/COMMAND.DAT");
  }

  EngineContext& context() { return t.context; }
  double Cell(int row, int column) const { return t.context.arrays.SYSTAB(row, column); }
  std::string Recorded() {
    t.files.recording.reset();
    return dir.Read("W1/COMMAND.DAT");
  }
  // Dialogue, boxes and SESSION.DAT together, for looking up a text.
  std::string Everything() const { return t.Dialogue() + t.terminal.Screen() + t.Log(); }

  TempDir dir;
  CommandFileContext t;
};

// A number as a hand-written command file holds it.
inline std::string Num(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

inline std::string Nums(std::initializer_list<double> values) {
  std::string text;
  for (const double v : values) text += (text.empty() ? "" : " ") + Num(v);
  return text;
}

inline std::string SurfaceType(int i, const std::string& letter) {
  char name[32];
  std::snprintf(name, sizeof name, "**** Surface #%02d:   Type", i);
  return KeyLine(name, letter);
}

// The opening lines of a definition: name and wavelength.
inline std::string SystemOpening(const std::string& name, double lambda) {
  return KeyLine("Name of the system", name) + KeyLine("Normalize by LAMBDA", Num(lambda));
}

inline std::string Place(double vz, double theta = 0, double phi = 0) {
  return KeyLine("Vertex (Vx,Vy,Vz)", Nums({0, 0, vz})) +
         KeyLine("Normal (Theta,Phi)", Nums({theta, phi}));
}

inline std::string Destination(int i, double vz, double theta = 0, double phi = 0) {
  return SurfaceType(i, "D") + Place(vz, theta, phi);
}

// A plano-convex lens with every length multiplied by `scale`: a spherical glass surface at 10
// (RC 5000, RA 450, coated, glass of index 1.5 beyond), a flat coated exit at 110 into free
// space, and the Destination plane at 210; LAMBDA is `scale`.
inline std::string PlanoConvex(double scale) {
  return SystemOpening("PCVX", scale) + SurfaceType(1, "G") + KeyLine("Shape", "S") +
         Place(10 * scale) + KeyLine("Radius of curvature (RC)", Num(5000 * scale)) +
         KeyLine("Radius of aperture (RA)", Num(450 * scale)) + KeyLine("AR coating (Y/N)", "Y") +
         KeyLine("Medium beyond surface", "HOMO") + KeyLine("Refractive index (n)", "1.5") +
         SurfaceType(2, "G") + KeyLine("Shape", "F") + Place(110 * scale) +
         KeyLine("Radius of aperture (RA)", Num(450 * scale)) + KeyLine("AR coating (Y/N)", "Y") +
         KeyLine("Medium beyond surface", "FREE") + Destination(3, 210 * scale);
}

}  // namespace lumavert::testing

namespace lumavert::testing {

// A Glass surface: the shape letter, its vertex on the axis with the normal along Z unless given,
// the shape's own lines, the aperture radius, the coating and the medium's lines.
inline std::string Glass(int i, const std::string& shape, double vz, const std::string& shapeLines,
                         double ra, const std::string& coating, const std::string& medium,
                         double theta = 0, double phi = 0) {
  return SurfaceType(i, "G") + KeyLine("Shape", shape) + Place(vz, theta, phi) + shapeLines +
         KeyLine("Radius of aperture (RA)", Num(ra)) + KeyLine("AR coating (Y/N)", coating) +
         medium;
}

inline std::string Free() { return KeyLine("Medium beyond surface", "FREE"); }

// A GRIN medium on the Z axis: N0 1.5, R0 100, the given Z0, Q1 and W1.
inline std::string Grin(double z0, double q1, double w1) {
  return KeyLine("Medium beyond surface", "GRIN") + KeyLine("Origin (Ox,Oy,Oz)", "0 0 0") +
         KeyLine("Axis (Theta,Phi)", "0 0") + KeyLine("N0,R0,Z0", Nums({1.5, 100, z0})) +
         KeyLine("R coefficients: Q1,Q2,Q3", Nums({q1, 0, 0})) + KeyLine("Q4,Q5,Q6", "0 0 0") +
         KeyLine("Z coefficients: W1,W2,W3", Nums({w1, 0, 0})) + KeyLine("W4,W5,W6", "0 0 0") +
         KeyLine("W7,W8,W9", "0 0 0") + KeyLine("W10,W11,W12", "0 0 0");
}

// A flat, uncoated glass surface into free space, with aperture radius 100.
inline std::string FlatGlass(int i, double vz, double theta = 0, double phi = 0) {
  return Glass(i, "F", vz, "", 100, "N", Free(), theta, phi);
}

}  // namespace lumavert::testing
