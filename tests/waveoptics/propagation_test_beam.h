// A beam on its mesh with the records the propagation kernels use, for tests that check them
// against closed forms.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/waveoptics/beam_statistics.h"
#include "engine/waveoptics/propagation_regime.h"
#include "engine/waveoptics/propagation_steps.h"
#include "tests/support/gaussian_beam.h"

namespace lumavert::testing {

// A beam on its mesh with the records the kernels use and the notes they gave.
struct Beam {
  MESH mesh;
  BEAMST beamst;
  PROPSTEP step;
  ComplexArray ax, ay, bx, by;
  std::vector<int> notices;

  Beam(int n, float length) {
    mesh.Set(n, n, length, length);
    beamst.NVIRON = 1.0f;
    step.ZDIR = 1.0f;
    step.QWX = step.QWY = 1.0f;
    for (ComplexArray* a : {&ax, &ay, &bx, &by}) EXPECT_TRUE(a->Allocate(n, n));
  }

  PropagationRecords Records() {
    return {mesh, beamst, step, [this](int id) { notices.push_back(id); }};
  }

  // What the main menu would compute next, without touching this beam.
  BSTATS Stats() const {
    MESH m = mesh;
    BEAMST b = beamst;
    PROPSTEP p = step;
    ABERR aberr;
    BSTATS s;
    ComplexArray x = ax, y = ay;
    ComputeBeamStatistics(m, b, s, p, aberr, x, y);
    return s;
  }

  // PROPSTEP as the regime questions leave it for a signed distance z.
  void Choose(PropagationRegime regime, float z, float smax = 0.5f) {
    step.ZPROP = std::fabs(z);
    step.ZDIR = z < 0 ? -1.0f : 1.0f;
    step.PROPZ = true;
    SetRegimeFlags(step, regime);
    step.QWX = step.QWY = step.ZPROP * BisectRegimeParameter(smax).q;
  }

  // A waist of radius w0 in AX (tilted by u), carried over z by the regime.
  static Beam CarriedWaist(PropagationRegime regime, double w0, double z, double u = 0) {
    Beam b(256, 256);
    b.beamst.AXON = true;
    FillGaussianWaist(b.mesh, b.ax, w0, 0, 0, u);
    b.power = b.Stats().XPOWER;
    b.Choose(regime, static_cast<float>(z));
    EXPECT_TRUE(PropagateByRegime(b.Records(), b.ax, b.ay, b.bx, b.by));
    return b;
  }

  float power = 0;  // of the waist

  Complex AtOrigin() const { return ax(mesh.NMAXH + 1, mesh.NMAYH + 1); }
};

}  // namespace lumavert::testing
