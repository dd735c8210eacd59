// A beam option run on its own: the engine context of a command-file test (a scripted terminal,
// an in-memory SESSION.DAT, COMMAND.DAT in memory or, when Interactive, recorded into a
// temporary file) with the beam arrays allocated and a mesh set.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/engine_state.h"
#include "tests/support/command_file_context.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {

class BeamOptionContext {
 public:
  BeamOptionContext(const std::string& commands, RunMode mode, const std::string& keys, int ndim,
                    int nmax, float lmax)
      : t(commands, mode, keys) {
    if (mode == RunMode::kInteractive) t.files.recording.emplace(dir / "COMMAND.DAT");
    EngineContext& c = t.context;
    c.sizes.NDIM = ndim;
    for (ComplexArray* array : {&c.arrays.AX, &c.arrays.AY, &c.arrays.AZ, &c.arrays.WRKY}) {
      EXPECT_TRUE(array->Allocate(ndim, ndim));
    }
    c.mesh.Set(nmax, nmax, lmax, lmax);
    c.beamst.NVIRON = 1.0f;
  }

  EngineContext& context() { return t.context; }
  std::string Recorded() const { return dir.Read("COMMAND.DAT"); }

  TempDir dir;
  CommandFileContext t;
};

// The power sum |A|^2 DX DY over the mesh corner, in double precision.
inline double CornerPower(const ComplexArray& a, const MESH& mesh) {
  double sum = 0;
  for (int k = 1; k <= mesh.NMAY; ++k) {
    for (int j = 1; j <= mesh.NMAX; ++j) sum += std::norm(std::complex<double>(a(j, k)));
  }
  return sum * mesh.DX * mesh.DY;
}

// Fills the corner with the same value everywhere.
inline void FillUniform(const MESH& mesh, ComplexArray& a, Complex value = {1, 0}) {
  for (int k = 1; k <= mesh.NMAY; ++k) {
    for (int j = 1; j <= mesh.NMAX; ++j) a(j, k) = value;
  }
}

}  // namespace lumavert::testing
