// A context for TRAY run in process: the system defined from key lines, the beam arrays of an
// NDIM mesh, a beam put on them and converted to rays; the command file goes on with TRAY's own
// answers after the system's lines.
#pragma once

#include <cmath>
#include <string>

#include "engine/rayoptics/ray_conversion.h"
#include "engine/rayoptics/system_definition.h"
#include "tests/rayoptics/system_context.h"

namespace lumavert::testing {

// TRAY's answers in a command file: the starting point of the centre search, the strip answer
// and the new mesh.
inline std::string TrayAnswers(const std::string& start, const std::string& strip, int nmax,
                               double lmax) {
  return KeyLine("Initial guess (Xc,Yc,Zc)", start) + KeyLine("Strip phase-factor (Y/N)", strip) +
         KeyLine("NMAX,NMAY", Nums({double(nmax), double(nmax)})) +
         KeyLine("LMAX,LMAY", Nums({lmax, lmax}));
}

class TrayContext {
 public:
  TrayContext(const std::string& commands, int ndim, int nmax, float lmax,
              RunMode mode = RunMode::kZoom, const std::string& keys = "")
      : s(commands, mode, keys) {
    EngineContext& c = s.context();
    c.sizes.NDIM = c.sizes.NDIMR = ndim;
    c.sizes.NDSP0 = 150;
    c.sizes.RAYTRACE = true;
    EngineArrays& a = c.arrays;
    for (ComplexArray* array : {&a.AX, &a.AY, &a.AZ, &a.WRKY, &a.BX, &a.BY}) {
      EXPECT_TRUE(array->Allocate(ndim, ndim));
    }
    c.mesh.Set(nmax, nmax, lmax, lmax);
    // At the keyboard the system would be typed; tests copy one in with UseSystemOf.
    if (mode != RunMode::kInteractive) defined = DefineGeometricSystem(c) == kSystemDefined;
  }

  void UseSystemOf(TrayContext& other) {
    context().arrays.SYSTAB = other.context().arrays.SYSTAB;
    context().geosys = other.context().geosys;
    defined = other.defined;
  }

  EngineContext& context() { return s.context(); }

  // A Gaussian exp(-((x - x0)^2 + y^2)/w^2), X-polarized, at its waist, and its rays.
  void Gaussian(float w, float x0 = 0) {
    EngineContext& c = context();
    for (int k = 1; k <= c.mesh.NMAY; ++k) {
      for (int j = 1; j <= c.mesh.NMAX; ++j) {
        const float x = c.mesh.X(j) - x0, y = c.mesh.Y(k);
        c.arrays.AX(j, k) = std::exp(-(x * x + y * y) / (w * w));
      }
    }
    c.beamst.AXON = true;
    EXPECT_TRUE(ConvertFieldToRays(c.mesh, c.beamst, c.bstats, c.arrays, false));
  }

  SystemContext s;
  bool defined = false;
};

// A flat, coated window of index 1 at z 10 (aperture radius ra) and the Destination plane at 110:
// rays cross it unbent.
inline std::string OpenWindow(double ra = 1e4) {
  return SystemOpening("OPEN", 1) +
         Glass(1, "F", 10, "", ra, "Y",
               KeyLine("Medium beyond surface", "HOMO") + KeyLine("Refractive index (n)", "1")) +
         Glass(2, "F", 20, "", ra, "Y", Free()) + Destination(3, 110);
}

// An aperture at z 10 whose opening (Rmin 5000 to Rmax 6000) misses a beam on the axis.
inline std::string BlockingStop() {
  return SystemOpening("STOP", 1) + SurfaceType(1, "A") + Place(10) +
         KeyLine("Aperture radii Rmin,Rmax", "5000 6000") + Destination(2, 110);
}

}  // namespace lumavert::testing
