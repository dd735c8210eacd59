// The result of every lens that resamples the field must not depend on where the scene sits on
// the mesh nor on the beam's offset from the lens's axis: the whole scene moved by parts of a
// pixel or by a fifth of the mesh gives the centred result's power and its centroid moved by the
// shift; a beam off the lens's axis, or tilted, keeps the power of the same case with the lens on
// a whole pixel; a uniform disc, whose spectrum fills the mesh's band, keeps its power.
// Beam of 1/e radius 50 on 128 points over 500 wavelengths (LMAX/w = 10).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/numbers.h"
#include "engine/elements/astigmatic_lens.h"
#include "engine/elements/collimator.h"
#include "engine/elements/cylindrical_lens.h"
#include "engine/elements/general_lens.h"
#include "engine/elements/perfect_focusing_lens.h"
#include "engine/elements/split_lens.h"
#include "engine/elements/toric_ring_lens.h"
#include "tests/support/beam_context.h"
#include "tests/support/case_names.h"

namespace lumavert::testing {
namespace {

constexpr float kL = 500;
constexpr double kW = 50;
constexpr double kDiscRadius = 100;

// What lights the lens plane, on n points over kL: a Gaussian of 1/e radius kW or a uniform disc
// of radius kDiscRadius at (bx, by), tilted by the direction cosines (u, v).
struct Incident {
  double bx = 0, by = 0, u = 0, v = 0;
  bool disc = false;
  int n = 128;
};

std::unique_ptr<EngineContext> LensPlane(const Incident& in) {
  auto context = BeamContext(in.n, in.n, in.n, kL, kL);
  const MESH& mesh = context->mesh;
  for (int k = 1; k <= in.n; ++k) {
    for (int j = 1; j <= in.n; ++j) {
      const double x = mesh.X(j) - in.bx, y = mesh.Y(k) - in.by;
      const double r2 = x * x + y * y;
      const double a =
          in.disc ? (r2 <= kDiscRadius * kDiscRadius ? 1.0 : 0.0) : std::exp(-r2 / (kW * kW));
      const double phase = kTwoPi * (in.u * mesh.X(j) + in.v * mesh.Y(k));
      context->arrays.AX(j, k) =
          Complex(static_cast<float>(a * std::cos(phase)), static_cast<float>(a * std::sin(phase)));
    }
  }
  context->beamst.AXON = true;
  PROPSTEP& step = context->propstep;
  step.QWX = step.QWY = step.ZDIR = 1.0f;
  return context;
}

// Power and centroid of the present components on the context's mesh.
struct Moments {
  double power = 0, cx = 0, cy = 0;
};

Moments MomentsOf(const EngineContext& context) {
  const MESH& mesh = context.mesh;
  Moments m;
  for (const bool first : {true, false}) {
    if (!(first ? context.beamst.AXON : context.beamst.AYON)) continue;
    const ComplexArray& a = first ? context.arrays.AX : context.arrays.AY;
    for (int k = 1; k <= mesh.NMAY; ++k) {
      for (int j = 1; j <= mesh.NMAX; ++j) {
        const double p = std::norm(std::complex<double>(a(j, k)));
        m.power += p;
        m.cx += p * mesh.X(j);
        m.cy += p * mesh.Y(k);
      }
    }
  }
  m.cx /= m.power;
  m.cy /= m.power;
  m.power *= double{mesh.DX} * mesh.DY;
  return m;
}

// A lens with its axis at (lx, ly), applied to the context's beam, to the plane it leaves.
using Element = std::function<void(EngineContext&, float lx, float ly)>;

void SetDistance(EngineContext& context, float fl, float z) {
  PROPSTEP& step = context.propstep;
  step.FL = fl;
  step.ZPROP = z;
  step.PROPZ = true;
}

Element Focusing(FocusingMethod method) {
  return [method](EngineContext& c, float lx, float ly) {
    SetDistance(c, 2000, 2000);
    FocusBeam(c, {lx, ly, 0.2f, 2000}, method);
  };
}

const Element kRing = [](EngineContext& c, float lx, float ly) {
  ToricRingLens lens;
  lens.lcx = lx;
  lens.lcy = ly;
  lens.r0 = 0;
  lens.ring = 20;
  lens.ra = 400;
  lens.fl = 2000;
  SetDistance(c, 2000, 2000);
  FocusRingLensExtended(c, lens);
};

const Element kSplit = [](EngineContext& c, float lx, float ly) {
  SetDistance(c, 2000, 2000);
  FocusSplitLens(c, {30, 0.2f, 2000, lx, ly, lx, ly});
};

const Element kCylinder = [](EngineContext& c, float lx, float ly) {
  SetDistance(c, 2000, 2000);
  FocusCylindricalLens(c, {lx, ly, 0, 400, 2000});
};

const Element kAstigmatic = [](EngineContext& c, float lx, float ly) {
  SetDistance(c, 2000, 2200);
  FocusAstigmaticLens(c, {lx, ly, 0, 0.2f, 2000, 2400});
};

const Element kCollimator = [](EngineContext& c, float lx, float ly) {
  CollimateBeam(c, {lx, ly, 0.2f, 2000, false});
};

const Element kGeneral = [](EngineContext& c, float lx, float ly) {
  GeneralLens lens;
  lens.lcx = lx;
  lens.lcy = ly;
  lens.na1 = 0.1f;
  lens.na2 = 0.2f;
  lens.fl = 2000;
  ApplyGeneralLensMapping(c, lens);
};

struct Row {
  const char* name;
  Element element;
  // The points over kL: a half lens's straight cut diffracts across the whole focal mesh, whose
  // length grows with the points per beam radius, and a move of the scene would take the part of
  // it beyond the mesh's edge away whether or not it resamples.
  int n = 128;
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

// The parts of a pixel that put the lens between the samples along both axes.
double BetweenX(const Row& row) { return 0.37 * kL / row.n; }
double BetweenY(const Row& row) { return 0.61 * kL / row.n; }

Moments Through(const Row& row, Incident in, double lx, double ly) {
  in.n = row.n;
  auto context = LensPlane(in);
  row.element(*context, static_cast<float>(lx), static_cast<float>(ly));
  return MomentsOf(*context);
}

class ResamplingInvarianceTest : public ::testing::TestWithParam<Row> {};

TEST_P(ResamplingInvarianceTest, TheSceneMovedAcrossTheMeshGivesTheCentredResultMoved) {
  const Row& row = GetParam();
  const Moments centred = Through(row, {}, 0, 0);
  for (const auto [sx, sy] :
       {std::pair{BetweenX(row), BetweenY(row)}, std::pair{kL / 5.0, kL / 5.0}}) {
    const Moments moved = Through(row, {sx, sy}, sx, sy);
    EXPECT_NEAR(moved.power / centred.power, 1.0, 1e-3) << "moved by " << sx << ", " << sy;
    EXPECT_NEAR(moved.cx - centred.cx, sx, 1e-3 * kL) << "moved by " << sx << ", " << sy;
    EXPECT_NEAR(moved.cy - centred.cy, sy, 1e-3 * kL) << "moved by " << sx << ", " << sy;
  }
}

TEST_P(ResamplingInvarianceTest, ABeamOffTheAxisKeepsThePowerOfTheLensOnAWholePixel) {
  const Row& row = GetParam();
  const double band = 0.5 * row.n / kL;  // the direction cosines the mesh carries, either side
  std::vector<std::pair<std::string, Incident>> beams;
  for (const double d : {0.0, kL / 10.0, kL / 5.0}) {
    beams.push_back({"x " + std::to_string(d), {d, 0}});
    if (d != 0) beams.push_back({"y " + std::to_string(d), {0, d}});
  }
  beams.push_back({"tilted", {0, 0, band / 3, 0}});
  for (const auto& [what, beam] : beams) {
    Incident between = beam;
    between.bx += BetweenX(row);
    between.by += BetweenY(row);
    const double whole = Through(row, beam, 0, 0).power;
    EXPECT_NEAR(Through(row, between, BetweenX(row), BetweenY(row)).power / whole, 1.0, 1e-3)
        << what;
  }
}

TEST_P(ResamplingInvarianceTest, AUniformDiscKeepsItsPower) {
  const Row& row = GetParam();
  Incident disc;
  disc.disc = true;
  disc.n = row.n;
  const double before = MomentsOf(*LensPlane(disc)).power;
  EXPECT_NEAR(Through(row, disc, 0, 0).power / before, 1.0, 1e-3) << "centred";
  disc.bx = BetweenX(row);
  disc.by = BetweenY(row);
  EXPECT_NEAR(Through(row, disc, disc.bx, disc.by).power / before, 1.0, 1e-3)
      << "between the samples";
}

INSTANTIATE_TEST_SUITE_P(Lenses, ResamplingInvarianceTest,
                         ::testing::Values(Row{"PFOC APRX", Focusing(FocusingMethod::kApproximate)},
                                           Row{"PFOC EXCT", Focusing(FocusingMethod::kExact)},
                                           Row{"TRNG XPHOB", kRing}, Row{"SPLN", kSplit, 256},
                                           Row{"CYLN", kCylinder}, Row{"ASTG", kAstigmatic},
                                           Row{"COLL", kCollimator}, Row{"GENL", kGeneral}),
                         [](const auto& info) { return CaseNamePart(info.param.name); });

}  // namespace
}  // namespace lumavert::testing
