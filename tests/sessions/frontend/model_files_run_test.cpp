// The shipped model files through the engine binary: objects placed from the models alone are
// written by the front end's command-file writer into COMMAND.DAT, run in Zoom mode, and the file
// is read back into objects with the same values. A model whose lines stand in another order
// than the engine reads them, or miss a line, ends the run or leaves the log without the values.
// Two runs check values against closed forms: the focus of a Gaussian beam by the perfect lens,
// and a Gaussian beam carried over one Rayleigh range.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <filesystem>
#include <map>
#include <numbers>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "common/numbers.h"
#include "tests/support/model_scene.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

// A beam with no values given, so it takes the model's own defaults. The scenes here that exercise
// another model start from it, which means a changed beam default also shifts the two closed-form
// tests at the end, where a radius of 100 is written in by hand.
const Placed kBeam{"Beam", {}};

// The one body for the ModelRun cases: each instantiation supplies only a scene and the texts its
// log must hold. The instantiations in the elements and system files have no TEST_P of their own,
// so once linked into the same binary with this file they run through this body too. A change here
// changes what those cases check as well.
TEST_P(ModelRun, EngineRunsTheWrittenFileAndItReadsBackUnchanged) {
  // A case may bring a hook that prepares the run's directory. WriteGratingFile in the elements
  // file is one: it puts GRT1.DAT into the directory it is handed, for a grating that reads its
  // coefficients from that file.
  SceneRunOptions options{.prepare = GetParam().prepare};
  // An empty list means "keep the arguments SceneRunOptions starts with". A case can therefore
  // replace them, but it cannot ask for a run with no arguments at all.
  if (!GetParam().args.empty()) options.args = GetParam().args;
  const SessionResult r = RunScene(GetParam().objects, options);
  // Fatal, because after a failed run the texts looked for below would only add a row of
  // misleading messages. The output and the log are printed to show where the run ended.
  ASSERT_EQ(r.run.exitStatus, 0) << r.run.out << r.log;
  // One status block per option that recomputes the statistics; at least the beam's.
  EXPECT_FALSE(r.blocks.empty()) << r.log;
  // Plain substring search over the whole log: neither the order of the texts nor their place is
  // checked, but the blanks inside them count. "RA=    400.0" matches only with exactly four
  // blanks, so a changed column width in the log fails the case as surely as a changed value. The
  // check is not fatal, so one run lists all the missing texts.
  for (const std::string& text : GetParam().logged) {
    EXPECT_NE(r.log.find(text), std::string::npos) << "missing \"" << text << "\" in\n" << r.log;
  }
}

// GoogleTest needs the generated names to be unique within one instantiation. "Beam" can still
// stand in both Defaults and SecondValues, since the instantiation's prefix keeps the two apart.
constexpr auto CaseName = ModelCaseName;

// No scene here sets a value, so texts with numbers pin the defaults of the models, and a
// deliberate change of a default has to be made here too. Texts such as "Xc=" or "S0=" only show
// that the engine reached the option. Interference and Read come after a Save because they take
// their input from a distribution file: with the defaults, DIST.DST is the name on both sides.
INSTANTIATE_TEST_SUITE_P(
    Defaults, ModelRun,
    ::testing::Values(
        ModelCase{"Beam", {kBeam}, {"Simple Gaussian:", "RA=    400.0", "RMIN=    100.0"}},
        ModelCase{"PerfectLens",
                  {kBeam, {"PerfectLens", {}}},
                  {"TYPE: Positive_Focusing", "FL=       4000.00", "APRX method"}},
        ModelCase{"Collimator", {kBeam, {"Collimator", {}}}, {"NA=0.100000", "FL=       4000.00"}},
        ModelCase{"GeneralLens",
                  {kBeam, {"GeneralLens", {}}},
                  {"NA1=0.000000", "NA2=0.100000", "FL=       4000.00"}},
        ModelCase{"CylindricalLens",
                  {kBeam, {"CylindricalLens", {}}},
                  {"TYPE: Cylindrical", "RA=      300.00", "FL=     4000.00"}},
        ModelCase{"AstigmaticLens",
                  {kBeam, {"AstigmaticLens", {}}},
                  {"NA=0.050000     FL1=     5000.00     FL2=     4000.00"}},
        ModelCase{"ToricRingLens", {kBeam, {"ToricRingLens", {}}}, {"Calculation method: DPHOB"}},
        ModelCase{"SplitLens",
                  {kBeam, {"SplitLens", {}}},
                  {"(LCX1,LCY1)=(    0.00,   20.00)", "(LCX2,LCY2)=(    0.00,  -20.00)"}},
        ModelCase{"Propagate",
                  {kBeam, {"Propagate", {}}},
                  {"Propagation distance=   2000.0000", "Propagation regime: Direct"}},
        ModelCase{"Plot", {kBeam, {"Plot", {}}}, {"IX01.DAT"}},
        ModelCase{"CoordinateSystem", {kBeam, {"CoordinateSystem", {}}}, {"Xc="}},
        ModelCase{"Rescale", {kBeam, {"Rescale", {}}}, {"Theta=  0.00"}},
        ModelCase{"Filter", {kBeam, {"Filter", {}}}, {"S0="}},
        ModelCase{"Mask", {kBeam, {"Mask", {}}}, {"Elliptical:", "RMAX=    100.00"}},
        ModelCase{"GuidedMode", {kBeam, {"GuidedMode", {}}}, {"Laguerre-Gaussian: MCX="}},
        ModelCase{"Interference", {kBeam, {"Save", {}}, {"Interference", {}}}, {"DIST.DST"}},
        ModelCase{
            "Extract", {kBeam, {"Extract", {}}}, {"Amplitude extracted by setting phase to zero"}},
        ModelCase{"Save", {kBeam, {"Save", {}}}, {"DIST.DST"}},
        ModelCase{"Store", {kBeam, {"Store", {}}}, {"DIST.DST"}},
        ModelCase{"Read", {kBeam, {"Save", {}}, {"Read", {}}}, {"DIST.DST"}}),
    CaseName);

// The same options with a second set of values, and a branch of each choice the engine reads.
INSTANTIATE_TEST_SUITE_P(
    SecondValues, ModelRun,
    ::testing::Values(
        ModelCase{"Beam",
                  {{"Beam",
                    {{"BCX", Wavelengths(10)},
                     {"Rmin", Wavelengths(80)},
                     {"Rmax", Wavelengths(120)},
                     {"RA", Wavelengths(500)},
                     {"Theta", "30"},
                     {"Eta", "10"},
                     {"NMAX", "128"},
                     {"NMAY", "128"}}}},
                  {"BCX=     10.0", "THETA= 30.00", "RMIN=     80.0  RMAX=    120.0",
                   "Eta= 10.0000", "NMAX= 128   NMAY= 128"}},
        ModelCase{"PerfectLens",
                  {kBeam,
                   {"PerfectLens",
                    {{"NA", "0.05"},
                     {"FL", Wavelengths(3000)},
                     {"Z", Wavelengths(3000)},
                     {"Method", "EXCT"},
                     {"Treatment", "QV"}}}},
                  {"NA=0.050000", "FL=       3000.00", "EXCT method", "Quasi-vector treatment"}},
        ModelCase{"Collimator",
                  {kBeam, {"Collimator", {{"NA", "0.2"}, {"FL", Wavelengths(-3000)}}}},
                  {"NA=0.200000", "FL=      -3000.00"}},
        ModelCase{
            "GeneralLens",
            {kBeam,
             {"GeneralLens",
              {{"NA1", "0.05"}, {"NA2", "0.05"}, {"FL", Wavelengths(3000)}, {"Multiply", "Y"}}}},
            {"NA1=0.050000", "NA2=0.050000", "FL=       3000.00",
             "Curvature phase-factor is multiplied"}},
        ModelCase{"Propagate",
                  {kBeam,
                   {"Propagate", {{"Z", Wavelengths(4000)}, {"Regime", "XFRNL"}, {"Smax", "0.3"}}}},
                  {"Propagation distance=   4000.0000", "Propagation regime: Extended Fresnel",
                   "SMAX= 0.300000"}},
        ModelCase{"Plot",
                  {kBeam,
                   {"Plot",
                    {{"Plot", "PH"},
                     {"Xmin", Wavelengths(-100)},
                     {"Xmax", Wavelengths(100)},
                     {"Palette", "G"},
                     {"FileID", "7"}}}},
                  {"PX07.DAT"}},
        ModelCase{"CoordinateSystem",
                  {kBeam, {"CoordinateSystem", {{"Xc", Wavelengths(3)}, {"Yc", Wavelengths(-2)}}}},
                  {"(Xc=0.300000E+01, Yc=-.200000E+01)"}},
        ModelCase{
            "Rescale",
            {kBeam, {"Rescale", {{"Theta", "90"}, {"NMAX", "128"}, {"LMAX", Wavelengths(1280)}}}},
            {"Theta= 90.00", "NMAX= 128   NMAY= 256   LMAX=   1280.00"}},
        ModelCase{"Filter",
                  {kBeam,
                   {"Filter",
                    {{"Method", "DFT"},
                     {"S0", "0.02"},
                     {"A1", "0.5"},
                     {"NMAX", "128"},
                     {"NMAY", "128"},
                     {"LMAX", Wavelengths(1280)},
                     {"LMAY", Wavelengths(1280)}}}},
                  {"Computation Method: DFT", "S0= 0.0200", "Nmax,Nmay=  128, 128"}},
        ModelCase{"Mask",
                  {kBeam,
                   {"Mask",
                    {{"Shape", "Rectangle"},
                     {"Length", Wavelengths(200)},
                     {"Width", Wavelengths(100)},
                     {"Theta", "30"},
                     {"A2", "0.25"}}}},
                  {"Rectangular:", "LENGTH=    200.00      WIDTH=    100.00", "THETA= 30.00"}},
        ModelCase{
            "GuidedMode",
            {kBeam,
             {"GuidedMode",
              {{"Mode", "HG"}, {"Nx", "1"}, {"RX0", Wavelengths(80)}, {"RA", Wavelengths(300)}}}},
            {"Hermite-Gaussian:  MCX=", "RA=      300.00", "(RX0,RY0)=(       80.00"}},
        ModelCase{"Interference",
                  {kBeam,
                   {"Save", {{"File", "ONE"}}},
                   {"Interference", {{"File", "ONE"}, {"A", "0.5"}, {"PHI", "90"}}}},
                  {"Input distribution read from  ONE.DST", "A=   0.5000, PHI=   90.00"}},
        ModelCase{"Extract",
                  {kBeam, {"Extract", {{"Extract", "Conjugate"}}}},
                  {"Wavefront replaced by its own complex conjugate"}},
        ModelCase{"Save", {kBeam, {"Save", {{"File", "ONE"}}}}, {"ONE.DST"}},
        ModelCase{"Store", {kBeam, {"Store", {{"File", "TWO"}}}}, {"TWO.DST"}},
        ModelCase{"Read",
                  {kBeam, {"Store", {{"File", "TWO"}}}, {"Read", {{"File", "TWO"}}}},
                  {"TWO.DST"}}),
    CaseName);

// A beam of one kind, with further values if the case needs them. The list is taken by value, so
// adding to it leaves the caller's list as it was.
Placed BeamOfType(const std::string& type, Values values = {}) {
  // The type goes in front so that the choice comes before the values that depend on it.
  // BeamOfType("SG", {{"Aberrations", "Seidel"}, {"SC40", "0.5"}}) gives Type, Aberrations, SC40
  // in that order. A Type already in the list is not removed; it would stand behind this one.
  values.insert(values.begin(), {"Type", type});
  return {"Beam", values};
}

// Each case switches one model to another of its choices and leaves most other values at their
// defaults. The aberration cases give their two coefficients different values (0.5 and 0.25, or
// 0.25 and 0.125), so a swap of the two shows in the log. The Fraunhofer case goes 1e6
// wavelengths, about 32 Rayleigh ranges for a beam of radius 100 (pi * 100^2 = 31416), well into
// the far field where that regime holds.
INSTANTIATE_TEST_SUITE_P(
    Branches, ModelRun,
    ::testing::Values(
        ModelCase{"BeamUniform", {BeamOfType("UB")}, {"Uniform Beam: BCX="}},
        ModelCase{"BeamGeneralGaussian", {BeamOfType("GG")}, {"General Gaussian: (BCX,BCY)=("}},
        ModelCase{"BeamLaguerreGaussian", {BeamOfType("LG")}, {"Laguerre-Gaussian: BCX="}},
        ModelCase{"BeamHermiteGaussian", {BeamOfType("HG")}, {"Hermite-Gaussian: BCX="}},
        ModelCase{"BeamLaserDiode", {BeamOfType("LD")}, {"Laser Diode: BCX="}},
        ModelCase{
            "BeamSeidel",
            {BeamOfType("SG", {{"Aberrations", "Seidel"}, {"SC40", "0.5"}, {"SC31", "0.25"}})},
            {"Aberrations: Seidel", "Spherical: C40=  0.500000", "Coma: C31=  0.250000"}},
        ModelCase{
            "BeamZernike",
            {BeamOfType("SG", {{"Aberrations", "Zernike"}, {"C20", "0.25"}, {"C88", "0.125"}})},
            {"Aberrations: Zernike", "C20=  0.250000", "C88=  0.125000"}},
        ModelCase{"LensSeidel",
                  {kBeam, {"PerfectLens", {{"Aberrations", "Seidel"}, {"SC40", "0.5"}}}},
                  {"Aberrations: Seidel", "Spherical: C40=  0.500000"}},
        ModelCase{"ToricRingExtended",
                  {kBeam,
                   {"ToricRingLens",
                    {{"Method", "XPHOB"},
                     {"RING", Wavelengths(60)},
                     {"FL", Wavelengths(2000)},
                     {"Z", Wavelengths(2000)}}}},
                  {"XPHOB Method: NGUIDE="}},
        ModelCase{"PropZero", {kBeam, {"Propagate", {{"Z", "0"}}}}, {"Propagation distance="}},
        ModelCase{"PropDirectFresnel",
                  {kBeam, {"Propagate", {{"Regime", "DFRNL"}}}},
                  {"Propagation regime: Direct Fresnel"}},
        ModelCase{"PropFraunhofer",
                  {kBeam, {"Propagate", {{"Regime", "FRNHF"}, {"Z", Wavelengths(1e6)}}}},
                  {"Propagation regime: Fraunhofer"}},
        ModelCase{"PropExtendedFresnel",
                  {kBeam, {"Propagate", {{"Regime", "XFRNL"}, {"Z", Wavelengths(4000)}}}},
                  {"Propagation regime: Extended Fresnel"}},
        ModelCase{"PlotIntensity", {kBeam, {"Plot", {{"Plot", "IN"}}}}, {"IX01.DAT"}},
        ModelCase{"PlotLogIntensity", {kBeam, {"Plot", {{"Plot", "LO"}}}}, {"IX01.DAT"}},
        ModelCase{"PlotPhase", {kBeam, {"Plot", {{"Plot", "PH"}}}}, {"PX01.DAT"}},
        ModelCase{
            "PlotPolarization", {kBeam, {"Plot", {{"Plot", "PO"}}}}, {"RT01.DAT", "EL01.DAT"}},
        ModelCase{"CsysRotate",
                  {kBeam, {"CoordinateSystem", {{"Change", "Rotate"}, {"Theta", "30"}}}},
                  {"around the Z-axis by Theta=   30.000"}},
        ModelCase{"CsysTilt",
                  {kBeam, {"CoordinateSystem", {{"Change", "Tilt"}, {"Theta0", "1"}}}},
                  {"(Theta0=  1.0000, Phi0=  0.0000, Psi0=  0.0000)"}},
        ModelCase{"MaskAnnulus",
                  {kBeam, {"Mask", {{"Shape", "Annulus"}, {"A2", "0.5"}}}},
                  {"Annular:", "R1=     50.00", "R2=    100.00"}},
        ModelCase{"ExtractPhase",
                  {kBeam, {"Extract", {{"Extract", "Phase"}}}},
                  {"Amplitude extracted by setting phase to zero"}},
        ModelCase{"ExtractAmplitude",
                  {kBeam, {"Extract", {{"Extract", "Amplitude"}}}},
                  {"Amplitude set to constant value and phase preserved"}}),
    CaseName);

// --- Known answers from models alone. ---

// The overview's road: a Gaussian beam of 1/e radius w = 100 focused by the perfect lens of NA
// 0.1 and FL 4000 and plotted over -50..50 at the focus. The focal waist is w' = FL/(pi w), the
// peak intensity of the power P there 2P/(pi w'^2).
TEST(ModelRoad, FocusOfTheDefaultBeamByTheDefaultLensHasTheGaussianPeak) {
  // No Propagate stands between the lens and the plot: the lens model has a distance Z of its own,
  // which carries the beam to the focus.
  const SessionResult r = RunScene({kBeam, {"PerfectLens", {}}, {"Plot", {}}});
  ASSERT_EQ(r.run.exitStatus, 0) << r.run.out << r.log;
  // Fatal like the two size checks after it, since front() and the indexing below are undefined on
  // vectors that are too short.
  ASSERT_FALSE(r.blocks.empty());
  // 101 samples over -50..50 stand one wavelength apart, so index 50 is the axis. Another plot
  // range or sample count would move the peak away from [50][50].
  ASSERT_EQ(r.ix.size(), 101u);
  ASSERT_EQ(r.ix[50].size(), 101u);
  // The X power is the whole power, as the default beam has no Y component. It is taken ahead of
  // the lens, whose aperture radius of about 0.1 * 4000 = 400 is four times the beam radius, so
  // the loss at its edge is negligible.
  const double power = r.blocks.front().xpower;
  // Lengths are in wavelengths, so the wavelength drops out of the formula: 4000 / (100 pi) =
  // 12.73. The plot thus reaches almost four waists to each side.
  const double waist = 4000 / (kPi * 100);
  // The factor 2 comes from the intensity profile exp(-2 r^2 / w'^2), whose integral over the
  // plane is pi w'^2 / 2. Here the peak is about 0.00393 of the power.
  const double peak = 2 * power / (kPi * waist * waist);
  // The margin is relative because the peak scales with the beam's power. The waist enters
  // squared, so 3 percent here allows an error of about 1.5 percent in the waist.
  EXPECT_NEAR(r.ix[50][50], peak, 0.03 * peak);
}

// One Rayleigh range z_R = pi w^2 doubles the beam's area: DIAM grows by sqrt 2.
TEST(ModelRoad, PropagationByOneRayleighRangeDoublesTheArea) {
  // Must equal the radius of the default beam. It is not passed to the scene and serves only the
  // distance and the expected diameters.
  const double w = 100;
  // With w = 100 the distance is 31415.9 wavelengths. The regime is left at its default.
  const SessionResult r = RunScene({kBeam, {"Propagate", {{"Z", Wavelengths(kPi * w * w)}}}});
  ASSERT_EQ(r.run.exitStatus, 0) << r.run.out << r.log;
  // One block from the beam and one from the propagation; both are indexed below.
  ASSERT_EQ(r.blocks.size(), 2u) << r.log;
  // Checks the starting diameter by itself, 200 within 2, so that a wrong beam is not mistaken for
  // wrong propagation in the next check.
  EXPECT_NEAR(r.blocks[0].diam, 2 * w, 0.01 * 2 * w);
  // From w(z) = w sqrt(1 + (z / z_R)^2) at z = z_R: a diameter of 200 becomes about 282.8. The
  // comparison starts from the measured first diameter, so a small offset there does not use up
  // the 1 percent margin.
  EXPECT_NEAR(r.blocks[1].diam, r.blocks[0].diam * std::sqrt(2.0), 0.01 * r.blocks[1].diam);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
