// A number from COMMAND.DAT that no element takes (1e20 and beyond: a length of 1e30
// wavelengths, an angle of 1e30 degrees) used to run as some value and leave a log of asterisks
// ("Rho=********"); it ends the run with status 1 naming its line, and the refusal quotes the
// field as SESSION.DAT writes it, in E form. A value an element takes still runs (a negative Rho
// logged as Rho+360, a plot window of ±1e30 cut to the mesh with a note that gives the asked edge
// in E form), and the mirror's negative n or k, which it takes by magnitude as the mirror's
// definition says, runs with a note that the log shows the magnitude.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/command_file_edits.h"
#include "tests/support/command_file_runs.h"
#include "tests/support/command_lines.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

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
  EXPECT_EQ(log.find("=**"), std::string::npos) << log;
}

std::string Refusal(const std::string& shown, int line,
                    const std::string& value = "1.00000002E+30") {
  return "ABORT: " + value + " is no value a run can use (\"" + shown + "\"), in line " +
         std::to_string(line) + " of COMMAND.DAT:";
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
                        {"Xmin=-1.0000000E+30 cut to       -200.00",
                         "Xmax=1.00000002E+30 cut to        198.44"}},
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
                        {Refusal("Polarization state: Rho=1.00E+30", 19), "RHO,ETA: 1e30 0"}},
        CommandFileCase{"Eta",
                        WithValue(DemoCommands(), "Polarization RHO,ETA", "45 -1e30"),
                        1,
                        {Refusal("Eta=-1.0E+30", 19, "-1.00000002E+30")}},
        CommandFileCase{"ApertureRadius",
                        WithValue(DemoCommands(), "RA,THETA", "1e30 0"),
                        1,
                        {Refusal("RA=1.000E+30", 17)}},
        CommandFileCase{"MeshSidePassingTheAreaTest",
                        WithValue(DemoCommands(), "LMAX,LMAY", "2560 1e30"),
                        1,
                        // A pixel of 3.9e27 under the beam is refused at the same line before
                        // the log would show it.
                        {"LMAY=1.00000E+30 over 256 points) is too coarse to sample the beam, in "
                         "line 21 of COMMAND.DAT"}},
        CommandFileCase{"LensCentre",
                        WithValue(DemoCommands(), "LCX,LCY", "1e30 0"),
                        1,
                        {Refusal("LCX=1.00E+30", 25)}},
        CommandFileCase{"EnvironmentIndex",
                        WithValue(DemoCommands(), "Index of environment", "1e30"),
                        1,
                        {Refusal("(Environment's index of refraction=1.0E+30", 14)}},
        CommandFileCase{"MirrorNormalAngle",
                        WithValue(Mirror(), "Normal Theta0,Phi0", "180 1e30"),
                        1,
                        {Refusal("Phi=1.00E+30", 16)}},
        CommandFileCase{"MirrorFrameAngle",
                        WithValue(Mirror(), "Emergent Theta,Phi,Psi", "180 0 1e30"),
                        1,
                        {Refusal("Psi=1.00E+30", 17)}},
        CommandFileCase{"MirrorIndex",
                        WithValue(Mirror(), "Complex index (n,k)", "1.2 1e30"),
                        1,
                        {"(n,k)=( 1.2000,1.0E+30\"), in line 15 of COMMAND.DAT:"}}),
    [](const auto& info) { return info.param.name; });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
