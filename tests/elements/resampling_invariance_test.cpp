// The result of every lens that resamples the field must not depend on where the scene sits on
// the mesh nor on the beam's offset from the lens's axis: the whole scene moved by parts of a
// pixel or by a fifth of the mesh gives the centred result's power, its second moments and its
// centroid moved by the shift (within 0.005 of the result's pixel); a beam off the lens's axis, or
// tilted, keeps the power of the same case with the lens on a whole pixel; a uniform disc, whose
// spectrum fills the mesh's band, keeps its power (through a turned lens, on a mesh fine enough
// for the turns, or the run ends). The options that resample without an axis of
// their own (CSYS S, R and T, RSCL, MLYR, GRAT's orders +1 and -1, MIRR, PROP FRNHF, DISK) have a
// table of their own: the whole scene moved gives the centred result's power within 5e-6 and its
// centroid moved as the closed form of each says, within 0.005 pixel; where a path resamples
// bilinearly by design (CSYS R, RSCL) the power follows bilinear interpolation's closed form. Beam
// of 1/e radius 50 on 128 points over 500 wavelengths (LMAX/w = 10).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/numbers.h"
#include "engine/core/session_files.h"
#include "engine/elements/astigmatic_lens.h"
#include "engine/elements/collimator.h"
#include "engine/elements/cylindrical_lens.h"
#include "engine/elements/dielectric_tensor.h"
#include "engine/elements/flat_mirror.h"
#include "engine/elements/general_lens.h"
#include "engine/elements/multilayer_option.h"
#include "engine/elements/optical_disk.h"
#include "engine/elements/order_recombination.h"
#include "engine/elements/perfect_focusing_lens.h"
#include "engine/elements/plane_wave_mapping.h"
#include "engine/elements/split_lens.h"
#include "engine/elements/toric_ring_lens.h"
#include "engine/waveoptics/coordinate_change.h"
#include "engine/waveoptics/mesh_rescale.h"
#include "engine/waveoptics/propagation_steps.h"
#include "tests/elements/disk_context.h"
#include "tests/elements/grating_test_setup.h"
#include "tests/support/beam_context.h"
#include "tests/support/case_names.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

constexpr float kL = 500;
constexpr double kW = 50;
constexpr double kDiscRadius = 100;

// What lights the lens plane, on n points over kL: a Gaussian of 1/e radius kW or a uniform disc
// of radius kDiscRadius at (bx, by), tilted by the direction cosines (u, v); every length times
// `scale` (a mesh as many wavelengths across as a tilt's band needs).
struct Incident {
  double bx = 0, by = 0, u = 0, v = 0;
  bool disc = false;
  int n = 128;
  double scale = 1;
};

// Writes the incident beam into the context's AX on its mesh.
void Light(EngineContext& context, const Incident& in) {
  const MESH& mesh = context.mesh;
  const double w = kW * in.scale, radius = kDiscRadius * in.scale;
  for (int k = 1; k <= mesh.NMAY; ++k) {
    for (int j = 1; j <= mesh.NMAX; ++j) {
      const double x = mesh.X(j) - in.bx, y = mesh.Y(k) - in.by;
      const double r2 = x * x + y * y;
      const double a = in.disc ? (r2 <= radius * radius ? 1.0 : 0.0) : std::exp(-r2 / (w * w));
      const double phase = kTwoPi * (in.u * mesh.X(j) + in.v * mesh.Y(k));
      context.arrays.AX(j, k) =
          Complex(static_cast<float>(a * std::cos(phase)), static_cast<float>(a * std::sin(phase)));
    }
  }
  context.beamst.AXON = true;
  PROPSTEP& step = context.propstep;
  step.QWX = step.QWY = step.ZDIR = 1.0f;
}

std::unique_ptr<EngineContext> LensPlane(const Incident& in) {
  const auto length = static_cast<float>(kL * in.scale);
  auto context = BeamContext(in.n, in.n, in.n, length, length);
  Light(*context, in);
  return context;
}

// Power, centroid and second central moments of the present components on the context's mesh.
struct Moments {
  double power = 0, cx = 0, cy = 0, xx = 0, yy = 0;
  double pixel = 0, pixelY = 0;  // the mesh's spacing along X and Y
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
        m.xx += p * mesh.X(j) * mesh.X(j);
        m.yy += p * mesh.Y(k) * mesh.Y(k);
      }
    }
  }
  m.cx /= m.power;
  m.cy /= m.power;
  m.xx = m.xx / m.power - m.cx * m.cx;
  m.yy = m.yy / m.power - m.cy * m.cy;
  m.power *= double{mesh.DX} * mesh.DY;
  m.pixel = mesh.DX;
  m.pixelY = mesh.DY;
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

// A cylindrical or astigmatic lens whose frame is turned by theta degrees (into and out of a
// turned frame when theta is not 0).
Element Cylinder(float theta) {
  return [theta](EngineContext& c, float lx, float ly) {
    SetDistance(c, 2000, 2000);
    FocusCylindricalLens(c, {lx, ly, theta, 400, 2000});
  };
}

Element Astigmatic(float theta) {
  return [theta](EngineContext& c, float lx, float ly) {
    SetDistance(c, 2000, 2200);
    FocusAstigmaticLens(c, {lx, ly, theta, 0.2f, 2000, 2400});
  };
}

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
  // Of the power, relative, for a moved scene or a beam off the axis; of a uniform disc's power.
  double power = 1e-3, disc = 1e-3;
  // Of the centroid, in the focal mesh's pixels, and of the second moments, relative, for a
  // moved scene.
  double centroid = 5e-3, moments = 5e-3;
  // A turned lens: on n points the uniform disc loses more than 1e-3 to the turns and the run
  // ends; on `discPoints` over the same length (0: none is given) it keeps its power.
  bool discEnds = false;
  int discPoints = 0;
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
  for (const auto& [sx, sy] :
       {std::pair{BetweenX(row), BetweenY(row)}, std::pair{kL / 5.0, kL / 5.0}}) {
    const Moments moved = Through(row, {sx, sy}, sx, sy);
    EXPECT_NEAR(moved.power / centred.power, 1.0, row.power) << "moved by " << sx << ", " << sy;
    EXPECT_NEAR(moved.cx - centred.cx, sx, row.centroid * moved.pixel)
        << "moved by " << sx << ", " << sy;
    EXPECT_NEAR(moved.cy - centred.cy, sy, row.centroid * moved.pixelY)
        << "moved by " << sx << ", " << sy;
    EXPECT_NEAR(moved.xx / centred.xx, 1.0, row.moments) << "moved by " << sx << ", " << sy;
    EXPECT_NEAR(moved.yy / centred.yy, 1.0, row.moments) << "moved by " << sx << ", " << sy;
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
    EXPECT_NEAR(Through(row, between, BetweenX(row), BetweenY(row)).power / whole, 1.0, row.power)
        << what;
  }
}

// A turn keeps the directions the turned mesh's band holds and the light its frame holds; a
// uniform disc's sharp edge fills the band, whose corners a turn by other than a multiple of 90
// degrees takes beyond it, and its focus's edge light reaches the turned frame's corners. On 128
// points over 500 the turns lose 2.1e-3 (ASTG) and 2.6e-3 (CYLN) of the disc, more than a lens may
// lose unsaid (1e-3): the run ends at the lens's line, centred or between the samples. Each part
// falls as the pixel where the pixels after the lens stay alike along both axes: ASTG on 512
// points loses 5.1e-4 and goes on. CYLN's pixel across its axis after the lens stays FL/LMAX (4)
// while its pixel along it shrinks, and its loss grows with the points (4.2e-3 on 512).
TEST_P(ResamplingInvarianceTest, AUniformDiscKeepsItsPower) {
  const Row& row = GetParam();
  Incident disc;
  disc.disc = true;
  for (const int n : {row.n, row.discPoints}) {
    if (n == 0) continue;
    Row on = row;
    on.n = n;
    disc.n = n;
    disc.bx = disc.by = 0;
    const double before = MomentsOf(*LensPlane(disc)).power;
    for (const bool between : {false, true}) {
      disc.bx = between ? BetweenX(on) : 0;
      disc.by = between ? BetweenY(on) : 0;
      const std::string where =
          std::string(between ? "between the samples" : "centred") + ", " + std::to_string(n);
      if (row.discEnds && n == row.n) {
        EXPECT_THROW(Through(on, disc, disc.bx, disc.by), SessionEnded) << where;
      } else {
        EXPECT_NEAR(Through(on, disc, disc.bx, disc.by).power / before, 1.0, row.disc) << where;
      }
    }
  }
}

// A turned lens keeps a Gaussian's power to some 1e-7 and its centroid to some 1e-5 of a pixel.
Row Turned(const char* name, Element element, int discPoints) {
  Row row{name, std::move(element), 128, 5e-6};
  row.discEnds = true;
  row.discPoints = discPoints;
  return row;
}

INSTANTIATE_TEST_SUITE_P(Lenses, ResamplingInvarianceTest,
                         ::testing::Values(Row{"PFOC APRX", Focusing(FocusingMethod::kApproximate)},
                                           Row{"PFOC EXCT", Focusing(FocusingMethod::kExact)},
                                           Row{"TRNG XPHOB", kRing}, Row{"SPLN", kSplit, 256},
                                           Row{"CYLN", Cylinder(0)}, Row{"ASTG", Astigmatic(0)},
                                           Turned("CYLN THETA 30", Cylinder(30), 0),
                                           Turned("ASTG THETA 30", Astigmatic(30), 512),
                                           Row{"COLL", kCollimator}, Row{"GENL", kGeneral}),
                         [](const auto& info) { return CaseNamePart(info.param.name); });

// The options without an axis of their own, or whose place the scene carries (a disk's spot, a
// new mesh's centre): each step is given the move (sx, sy) of the scene and returns the moments
// of what it leaves.
using Step = std::function<Moments(const Incident&, double sx, double sy)>;

// A step on the context that the incident beam lights.
Step OnBeam(std::function<void(EngineContext&, double sx, double sy)> step) {
  return [step = std::move(step)](const Incident& in, double sx, double sy) {
    auto context = LensPlane(in);
    step(*context, sx, sy);
    return MomentsOf(*context);
  };
}

PropagationRecords RecordsOf(EngineContext& c) { return {c.mesh, c.beamst, c.propstep}; }

// The fixed move of the origin that CSYS S makes, the scene's move apart: parts of a pixel
// either way, small enough that the moved beam keeps 2.7 radii from the mesh's edge (a move by
// (23.3, -41.7) takes 1e-5 of its power beyond it).
constexpr float kOriginX = 13.3f, kOriginY = -11.1f;

const Step kShift = OnBeam([](EngineContext& c, double, double) {
  EngineArrays& a = c.arrays;
  ASSERT_TRUE(ShiftBeamOrigin(RecordsOf(c), a.AX, a.AY, a.AZ, a.WRKY, kOriginX, kOriginY));
});

constexpr double kTurn = 30;  // degrees, CSYS R

const Step kRotation = OnBeam([](EngineContext& c, double, double) {
  EngineArrays& a = c.arrays;
  ApplyLensDecentring(RecordsOf(c), a.AX, a.AY, a.AZ, a.WRKY, 0, 0, static_cast<float>(kTurn));
});

// CSYS T by 25 degrees about Y, on a mesh of 100 wavelengths whose band holds the tilt.
constexpr double kTilt = 25, kTiltScale = 0.2;

const Step kTiltStep = OnBeam([](EngineContext& c, double, double) {
  EngineArrays& a = c.arrays;
  ASSERT_TRUE(TiltBeam(RecordsOf(c), a.AX, a.AY, a.AZ, a.WRKY,
                       TiltRotation({static_cast<float>(kTilt), 0, 0}), c.bstats));
});

// RSCL onto a mesh of the same points and lengths centred where the scene moved: the centred
// scene's new points lie on the old samples, the moved one's between them.
const Step kRescale = OnBeam([](EngineContext& c, double sx, double sy) {
  MESH fresh = c.mesh;
  EngineArrays& a = c.arrays;
  ResampleOntoMesh(c.mesh, fresh, {static_cast<float>(sx), static_cast<float>(sy), 0}, c.beamst,
                   a.AX, a.AY, a.AZ, a.WRKY);
  std::swap(a.AX, a.AZ);
  std::swap(a.AY, a.WRKY);
});

// The beam's spectrum through an element that maps plane waves, left on the real emergent mesh.
void ThroughSpectrum(EngineContext& c, const std::function<bool(EngineContext&)>& map) {
  ASSERT_TRUE(EnterSpectrum(c));
  if (!map(c)) {
    ASSERT_TRUE(LeaveSpectrum(c));
  }
}

// From air into glass of index 1.5 at 30 degrees, seen along the refracted beam.
constexpr double kGlass = 1.5, kIncidence = 30;
const double kRefracted = std::asin(std::sin(kIncidence * kPi / 180) / kGlass) * 180 / kPi;

const Step kMultilayer = OnBeam([](EngineContext& c, double, double) {
  StackDefinition stack;
  stack.Nsub = static_cast<float>(kGlass);
  stack.Ninc = 1;
  stack.LAMBDA = 1;
  stack.tables.NLAY = 0;
  stack.tables.EPSTAB = {IsotropicTensor(kGlass * kGlass), IsotropicTensor(1.0)};
  MultilayerAnswers answers;
  answers.reflection = false;
  answers.nemerg = static_cast<float>(kGlass);
  answers.stackAngles = {static_cast<float>(kIncidence), 0, 0};
  answers.emergentAngles = {static_cast<float>(kIncidence - kRefracted), 0, 0};
  ThroughSpectrum(c, [&](EngineContext& e) {
    return MapMultilayerSpectrum(e, stack, answers, true, true).inSpace;
  });
});

// Trapezoidal grooves of period 5 in air, seen along order +1 or -1, which leave at asin(0.2):
// the other orders fall beyond the emergent mesh's band.
constexpr double kPeriod = 5;
const double kOrderAngle = std::asin(1 / kPeriod) * 180 / kPi;

Step GratingOrder(int order) {
  return OnBeam([order](EngineContext& c, double, double) {
    const GratingSetup setup =
        GrooveSetup(false, 1, 1, static_cast<float>(kPeriod), {0, 0, 0},
                    {static_cast<float>(kOrderAngle), order > 0 ? 270.0f : 90.0f, 0});
    const GrooveOrders orders = ComputeGrooveOrders(0, 0.1f, 0.4f, 0.5f, 0.3f, 1, 0.8f, 3);
    ThroughSpectrum(c, [&](EngineContext& e) {
      return MapGratingSpectrum(e, setup, {nullptr, &orders}, OrderLanes::kWidest, true);
    });
  });
}

// A mirror of index 1.2 + 7i at 30 degrees, seen along the reflected beam.
const Step kMirror = OnBeam([](EngineContext& c, double, double) {
  FlatMirror mirror;
  mirror.n = 1.2f;
  mirror.k = 7;
  mirror.theta0 = 150;
  mirror.emergent = {120, 0, 0};
  ThroughSpectrum(c, [&](EngineContext& e) { return MapMirrorSpectrum(e, mirror, true); });
});

// PROP FRNHF over 20000 wavelengths, Reposition N.
const Step kFarField = OnBeam([](EngineContext& c, double, double) {
  PROPSTEP& step = c.propstep;
  step.ZPROP = 20000;
  step.PROPZ = true;
  step.FRAUNHOFER = true;
  EngineArrays& a = c.arrays;
  ASSERT_TRUE(PropagateByRegime(RecordsOf(c), a.AX, a.AY, a.AZ, a.WRKY));
});

// DISK of read-only medium, reflecting all, its spot (aperture 4 radii) where the scene moved, and
// 2000 wavelengths on in its frame.
const Step kDisk = [](const Incident& in, double sx, double sy) {
  const std::string spot = std::to_string(sx) + " " + std::to_string(sy) + " 200";
  DiskContext disk(DiskHead("RO", spot) + KeyLine("Reflection coefficient", "1") +
                       KeyLine("Number of marks", "0") + KeyLine("Inspect surface pattern", "N") +
                       KeyLine("Xmin,Xmax", "0 0") + KeyLine("Ymin,Ymax", "0 0") +
                       KeyLine("Color or Gray-scale", "C") + KeyLine("Save data file (Y/N)", "N") +
                       KeyLine("File identifier", "0") + KeyLine("Propagation distance", "2000") +
                       KeyLine("Propagation regime", "DFRNL") + KeyLine("Smax", "0.5"),
                   in.n, in.n, in.n, kL, kL);
  Light(disk.context, in);
  EXPECT_EQ(disk.EndStatusOf([&] { ApplyOpticalDiskSurface(disk.context); }), std::nullopt)
      << disk.Log();
  return MomentsOf(disk.context);
};

struct SceneRow {
  const char* name;
  Step step;
  // Where the result's centroid moves for a move (sx, sy) of the scene, by the closed form:
  // (m[0] sx + m[1] sy, m[2] sx + m[3] sy) in the result's lengths.
  std::array<double, 4> moves = {1, 0, 0, 1};
  double scale = 1;
  // The power kept when the scene's move puts the samples read at the fractions (fx, fy) of a
  // pixel, over the centred scene's; null: 1.
  std::function<double(double fx, double fy)> kept;
  // Of the power, relative; of the centroid, in the result's pixels.
  double power = 5e-6, centroid = 5e-3;
};

void PrintTo(const SceneRow& row, std::ostream* out) { *out << row.name; }

class SceneInvarianceTest : public ::testing::TestWithParam<SceneRow> {};

TEST_P(SceneInvarianceTest, TheSceneMovedAcrossTheMeshGivesTheCentredResultMoved) {
  const SceneRow& row = GetParam();
  Incident in;
  in.scale = row.scale;
  const double length = kL * row.scale, dx = length / in.n;
  const Moments centred = row.step(in, 0, 0);
  for (const auto& [sx, sy] :
       {std::pair{0.37 * dx, 0.61 * dx}, std::pair{length / 5, length / 5}}) {
    Incident moved = in;
    moved.bx = sx;
    moved.by = sy;
    const Moments m = row.step(moved, sx, sy);
    const double fx = sx / dx - std::floor(sx / dx), fy = sy / dx - std::floor(sy / dx);
    const double kept = row.kept ? row.kept(fx, fy) : 1.0;
    const double pixel = m.pixel;
    EXPECT_NEAR(m.power / centred.power, kept, row.power) << "moved by " << sx << ", " << sy;
    const auto& t = row.moves;
    EXPECT_NEAR(m.cx - centred.cx, t[0] * sx + t[1] * sy, row.centroid * pixel)
        << "moved by " << sx << ", " << sy;
    EXPECT_NEAR(m.cy - centred.cy, t[2] * sx + t[3] * sy, row.centroid * pixel)
        << "moved by " << sx << ", " << sy;
  }
}

// Bilinear resampling loses [fx(1 - fx) + fy(1 - fy)] (dx/w)^2 of a Gaussian's power where every
// point read falls at the fractions fx, fy of a pixel.
double BilinearKept(double fx, double fy) {
  const double dxw = kL / 128 / kW;
  return 1 - (fx * (1 - fx) + fy * (1 - fy)) * dxw * dxw;
}

// The expansion's next term, of order (dx/w)^4 (3.7e-5 here); 6.7e-6 measured.
const double kBilinearFourthOrder = std::pow(kL / 128 / kW, 4);

// A bilinear turn loses (1/3) (dx/w)^2 (2.0e-3 here) where it spreads the fractions of a pixel
// evenly over the beam; with some thirteen pixels per 1/e radius the spread is uneven by a
// hundredth of that, which depends on where the beam sits (1.3e-5 measured).
const double kTurnSpread = 1e-2 * (kL / 128 / kW) * (kL / 128 / kW) / 3;

const double kCosTurn = std::cos(kTurn * kPi / 180), kSinTurn = std::sin(kTurn * kPi / 180);
// Into glass the footprint stretches by cos(theta_t)/cos(theta_i) in the plane of incidence, and
// the glass's wavelengths make every length 1.5 times as long.
const double kStretch =
    kGlass * std::cos(kRefracted * kPi / 180) / std::cos(kIncidence * kPi / 180);
const double kOrderSquash = std::cos(kOrderAngle * kPi / 180);

INSTANTIATE_TEST_SUITE_P(
    Options, SceneInvarianceTest,
    ::testing::Values(
        SceneRow{"CSYS S", kShift},
        SceneRow{"CSYS R",
                 kRotation,
                 {kCosTurn, kSinTurn, -kSinTurn, kCosTurn},
                 1,
                 nullptr,
                 kTurnSpread},
        SceneRow{"CSYS T", kTiltStep, {1 / std::cos(kTilt * kPi / 180), 0, 0, 1}, kTiltScale},
        SceneRow{"RSCL", kRescale, {0, 0, 0, 0}, 1, BilinearKept, kBilinearFourthOrder},
        SceneRow{"MLYR", kMultilayer, {kStretch, 0, 0, kGlass}},
        SceneRow{"GRAT order +1", GratingOrder(1), {1, 0, 0, kOrderSquash}},
        SceneRow{"GRAT order -1", GratingOrder(-1), {1, 0, 0, kOrderSquash}},
        SceneRow{"MIRR", kMirror, {-1, 0, 0, 1}}, SceneRow{"PROP FRNHF", kFarField, {0, 0, 0, 0}},
        SceneRow{"DISK", kDisk}),
    [](const auto& info) { return CaseNamePart(info.param.name); });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
