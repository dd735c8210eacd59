// An engine context for running the DISK option in-process on a command file held in memory:
// the beam arrays, the display windows TEMP and TEMPY, and the lines of a DISK block.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine_state.h"
#include "tests/support/command_file_context.h"

namespace lumavert::testing {

struct DiskContext : CommandFileContext {
  DiskContext(const std::string& commands, int ndim, int nmax, int nmay, float lmax, float lmay,
              RunMode mode = RunMode::kZoom, const std::string& keys = "")
      : CommandFileContext(commands, mode, keys) {
    EngineArrays& a = context.arrays;
    for (ComplexArray* array : {&a.AX, &a.AY, &a.AZ, &a.WRKY}) {
      EXPECT_TRUE(array->Allocate(ndim, ndim));
    }
    EXPECT_TRUE(a.TEMP.Allocate(kNdsp0, kNdsp0));
    EXPECT_TRUE(a.TEMPY.Allocate(kNdsp0, kNdsp0));
    context.sizes.NDIM = ndim;
    context.sizes.NDSP0 = kNdsp0;
    context.sizes.NDSP = 21;
    context.mesh.Set(nmax, nmay, lmax, lmay);
    context.beamst.NVIRON = 1.0f;
    context.propstep.ZDIR = 1.0f;
  }

  // Fills AX with amplitude(x, y) and marks it the only component.
  template <typename Amplitude>
  void FillX(Amplitude amplitude) {
    const MESH& mesh = context.mesh;
    for (int k = 1; k <= mesh.NMAY; ++k) {
      for (int j = 1; j <= mesh.NMAX; ++j) {
        context.arrays.AX(j, k) = amplitude(mesh.X(j), mesh.Y(k));
      }
    }
    context.beamst.AXON = true;
  }

  // The pixel of the mesh at (x, y), which must be a pixel position.
  int Column(double x) const {
    return static_cast<int>(std::lround(x / context.mesh.DX)) + context.mesh.NMAXH + 1;
  }
  int Row(double y) const {
    return static_cast<int>(std::lround(y / context.mesh.DY)) + context.mesh.NMAYH + 1;
  }

  static constexpr int kNdsp0 = 64;
};

// The head of a DISK block: medium, spot and incidence index.
inline std::string DiskHead(const std::string& medium, const std::string& spot,
                            const std::string& ninc = "1") {
  return KeyLine("Type of medium", medium) + KeyLine("SCX,SCY,RA", spot) +
         KeyLine("(Incidence medium) Ninc", ninc);
}

// The six inspection lines of an inspection not asked for, and a zero propagation distance.
inline std::string NoInspectionNoDistance() {
  return KeyLine("Inspect surface pattern", "N") + KeyLine("Xmin,Xmax", "0 0") +
         KeyLine("Ymin,Ymax", "0 0") + KeyLine("Color or Gray-scale", "C") +
         KeyLine("Save data file (Y/N)", "N") + KeyLine("File identifier", "0") +
         KeyLine("Propagation distance", "0");
}

// Groove lines: A,B,C on one line, D and ZETA on the blank-prompt line after it, the land and
// groove reflectivities (writable disks only: `rlrg` not empty) and the orientation.
inline std::string GrooveLines(const std::string& abc, const std::string& dz,
                               const std::string& rlrg, const std::string& orientation) {
  std::string text = KeyLine("A,B,C,D,ZETA", abc) + KeyLine("", dz);
  if (!rlrg.empty()) text += KeyLine("Reflection coeffs. RL,RG", rlrg);
  return text + KeyLine("THETA,GCX,GCY", orientation);
}

}  // namespace lumavert::testing
