// A number from COMMAND.DAT that SESSION.DAT can only log as asterisks used to run as some
// value and leave a log that cannot say which: "Polarization RHO,ETA: 1e30 0" ran some angle and
// logged "Rho=********", and likewise lens centres, mirror frames, aperture radii and a mesh side
// of 1e30 that passes the DX·DY test. Such a value ends the run with status 1 naming its line.
// A value the log shows still runs (a negative Rho logged as Rho+360, a plot window of ±1e30 cut
// to the mesh with a note), and the mirror's negative n or k, which it takes by magnitude as the
// mirror's definition says, runs with a note that the log shows the magnitude.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/command_file_edits.h"
#include "tests/support/command_file_runs.h"
#include "tests/support/command_lines.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {
namespace {

// The reference's mirror: a beam reflected back at normal incidence from a metal of index
// 1.2 + 7i.
std::string Mirror() {
  return "!!!!!\n" +
         SimpleGaussianBlock(
             {.radii = "50 50", .aperture = "200 0", .points = "128 128", .lengths = "800 800"}) +
         Block("Flat mirror", "MIRR",
               {{"Complex index (n,k)", "1.2 7"},
                {"Normal Theta0,Phi0", "180 0"},
                {"Emergent Theta,Phi,Psi", "180 0 0"},
                {"Propagation distance", "0"},
                {"Propagation regime", "DFRNL"},
                {"Smax", "0.5"}}) +
         Quit();
}

class UnshowableValues : public ::testing::TestWithParam<CommandFileCase> {};

TEST_P(UnshowableValues, AreRefusedNamingTheirLine) {
  TempDir dir;
  const std::string log = RunCommandFileCase(GetParam(), dir);
  // What ran is what the log says: no field of it is a row of asterisks.
  if (GetParam().status == 0) {
    EXPECT_EQ(log.find("=**"), std::string::npos) << log;
  }
}

std::string Refusal(const std::string& shown, int line,
                    const std::string& value = "1.00000002E+30") {
  return "ABORT: " + value + " is no value a run can use, and SESSION.DAT cannot show it (\"" +
         shown + "\"), in line " + std::to_string(line) + " of COMMAND.DAT:";
}

INSTANTIATE_TEST_SUITE_P(
    Values, UnshowableValues,
    ::testing::Values(
        CommandFileCase{"DemoAsShipped", DemoCommands(), 0, {"Polarization state: Rho= 45.0000"}},
        CommandFileCase{"NegativeRhoLoggedPlus360",
                        WithValue(DemoCommands(), "Polarization RHO,ETA", "-30 0"),
                        0,
                        {"Polarization state: Rho=330.0000"}},
        CommandFileCase{"PlotWindowBeyondTheMesh",
                        WithValue(DemoCommands(), "Xmin,Xmax", "-1e30 1e30"),
                        0,
                        {"Xmin= -1.000000E+30 cut to       -200.00",
                         "Xmax=  1.000000E+30 cut to        198.44"}},
        CommandFileCase{"MirrorAsInTheReference", Mirror(), 0, {"(n,k)=( 1.2000, 7.0000)"}},
        CommandFileCase{"MirrorWithNegativeK",
                        WithValue(Mirror(), "Complex index (n,k)", "1.2 -7"),
                        0,
                        {"(n,k)=( 1.2000, 7.0000)", "Note: k=-7.00000000 is taken by magnitude"}},
        CommandFileCase{"MirrorWithNegativeNAndK",
                        WithValue(Mirror(), "Complex index (n,k)", "-1.2 -7"),
                        0,
                        {"(n,k)=( 1.2000, 7.0000)",
                         "Note: n=-1.20000005 and k=-7.00000000 are taken by magnitude"}},
        CommandFileCase{"Rho",
                        WithValue(DemoCommands(), "Polarization RHO,ETA", "1e30 0"),
                        1,
                        {Refusal("Polarization state: Rho=********", 19), "RHO,ETA: 1e30 0"}},
        CommandFileCase{"Eta",
                        WithValue(DemoCommands(), "Polarization RHO,ETA", "45 -1e30"),
                        1,
                        {Refusal("Eta=********", 19, "-1.00000002E+30")}},
        CommandFileCase{"ApertureRadius",
                        WithValue(DemoCommands(), "RA,THETA", "1e30 0"),
                        1,
                        {Refusal("RA=*********", 17)}},
        CommandFileCase{"MeshSidePassingTheAreaTest",
                        WithValue(DemoCommands(), "LMAX,LMAY", "2560 1e30"),
                        1,
                        {Refusal("LMAY=**********", 21)}},
        CommandFileCase{"LensCentre",
                        WithValue(DemoCommands(), "LCX,LCY", "1e30 0"),
                        1,
                        {Refusal("LCX=********", 25)}},
        CommandFileCase{"EnvironmentIndex",
                        WithValue(DemoCommands(), "Index of environment", "1e30"),
                        1,
                        {Refusal("(Environment's index of refraction=*******", 14)}},
        CommandFileCase{"MirrorNormalAngle",
                        WithValue(Mirror(), "Normal Theta0,Phi0", "180 1e30"),
                        1,
                        {Refusal("Phi=********", 16)}},
        CommandFileCase{"MirrorFrameAngle",
                        WithValue(Mirror(), "Emergent Theta,Phi,Psi", "180 0 1e30"),
                        1,
                        {Refusal("Psi=********", 17)}},
        CommandFileCase{"MirrorIndex",
                        WithValue(Mirror(), "Complex index (n,k)", "1.2 1e30"),
                        1,
                        {"cannot show it", "in line 15 of COMMAND.DAT:"}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace lumavert::testing
