// The stack dialogue from COMMAND.DAT: the tables it fills (thicknesses in vacuum wavelengths,
// tensors turned by their Euler angles), the engine-wide LAMBDA it leaves alone, and the values
// that end the run.
#include "engine/elements/multilayer_stack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/elements/dielectric_tensor.h"
#include "tests/support/command_file_context.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

std::string StackLines(const std::string& lambda, const std::string& ninc = "1.0") {
  return KeyLine("Normalize by LAMBDA", lambda) + KeyLine("Nsub", "1.5") +
         KeyLine("Number of layers", "2.9") + KeyLine("Layer#01      Type (A-E)", "A") +
         KeyLine("n,k", "1.38 0.01") + KeyLine("Thickness", "0.25") +
         KeyLine("Layer#02      Type (A-E)", "C") + KeyLine("Real(EXX),Imag(EXX)", "2.56 0") +
         KeyLine("Real(EYY),Imag(EYY)", "2.25 0") + KeyLine("Real(EZZ),Imag(EZZ)", "2.25 0") +
         KeyLine("Thickness", "0.5") + KeyLine("Euler Theta,Phi,Psi", "0 0 45") +
         KeyLine("Ninc", ninc);
}

TEST(MultilayerStack, FillsTheTablesInVacuumWavelengthsAndKeepsTheEngineLambda) {
  CommandFileContext session(StackLines("0.5"));
  EngineContext& context = session.context;
  context.beamst.NVIRON = 1;
  context.sizes.LAYER = 50;
  context.geosys.LAMBDA = 0.6328f;  // a resident geometric-optical system's unit
  StackDefinition stack;
  ASSERT_EQ(DefineMultilayerStack(context, stack), 0);
  EXPECT_EQ(context.geosys.LAMBDA, 0.6328f);
  EXPECT_EQ(stack.LAMBDA, 0.5f);
  ASSERT_EQ(stack.tables.NLAY, 2);  // 2.9 truncated
  ASSERT_EQ(stack.tables.EPSTAB.size(), 4u);
  ASSERT_EQ(stack.tables.THICKTAB.size(), 2u);
  EXPECT_DOUBLE_EQ(stack.tables.THICKTAB[0], 0.5);
  EXPECT_DOUBLE_EQ(stack.tables.THICKTAB[1], 1.0);
  EXPECT_EQ(stack.tables.EPSTAB[0], IsotropicTensor(2.25));
  EXPECT_EQ(stack.tables.EPSTAB[3], IsotropicTensor(1.0));
  const double n = 1.38f, k = 0.01f;
  EXPECT_EQ(stack.tables.EPSTAB[1](1, 1), ComplexD(n * n - k * k, 2 * n * k));
  // The crystal's axis X' lies at 45 degrees between X and Y.
  const DielectricTensor& crystal = stack.tables.EPSTAB[2];
  EXPECT_NEAR(crystal(1, 2).real(), 0.155, 1e-6);
  EXPECT_NEAR(crystal(1, 1).real(), 2.405, 1e-6);
  EXPECT_NEAR(crystal(3, 3).real(), 2.25, 1e-6);
  EXPECT_NE(session.Log().find("Euler angles of rotated coordinates:"), std::string::npos);
  EXPECT_NE(session.Dialogue().find("New dielectric tensor for layer  2"), std::string::npos);
  // The line of each medium (a layer's first value line), for a refusal once the stack is read.
  const std::vector<int> lines = {2, 5, 8, 13};
  ASSERT_EQ(stack.mediumLines.size(), lines.size());
  for (std::size_t m = 0; m < lines.size(); ++m) {
    EXPECT_TRUE(stack.mediumLines[m].starts_with("line " + std::to_string(lines[m]) + " of "))
        << stack.mediumLines[m];
  }
}

// A count of layers that leaves no stack: the layers' lines would be read as the ones after them.
std::string CountLines(const std::string& count) {
  return KeyLine("Normalize by LAMBDA", "1") + KeyLine("Nsub", "1.5") +
         KeyLine("Number of layers", count) + KeyLine("Ninc", "1.5");
}

struct RefusedStack {
  const char* name;
  std::string lines;
  std::string says;
};

class MultilayerStackRefusal : public ::testing::TestWithParam<RefusedStack> {};

TEST_P(MultilayerStackRefusal, EndsTheRun) {
  CommandFileContext session(GetParam().lines);
  EngineContext& context = session.context;
  context.beamst.NVIRON = 1.2f;
  context.sizes.LAYER = 50;
  StackDefinition stack;
  EXPECT_EQ(session.EndStatusOf([&] { DefineMultilayerStack(context, stack); }), 1);
  EXPECT_NE(session.Log().find(GetParam().says), std::string::npos) << session.Log();
}

INSTANTIATE_TEST_SUITE_P(
    Values, MultilayerStackRefusal,
    ::testing::Values(RefusedStack{"LambdaZero", StackLines("0"), "LAMBDA is not positive"},
                      RefusedStack{"IncidenceBelowEnvironment", StackLines("1", "1.1"),
                                   "refractive index of the incidence medium cannot"},
                      RefusedStack{"NegativeLayerCount", CountLines("-1"),
                                   "A stack of -1 layers (from 0 to 50) in line 3 of"},
                      RefusedStack{"LayerCountBeyondTheTables", CountLines("51"),
                                   "A stack of 51 layers (from 0 to 50) in line 3 of"},
                      // 0.5 layers would be cut to none, and the layer's lines read as Ninc.
                      RefusedStack{"LayerCountWithNoWholePart", CountLines("0.5"),
                                   "The value 5.0000000E-01 has no whole part, where a whole "
                                   "number is asked, in line 3 of"},
                      // No layers: the layer's lines would be read as Ninc.
                      RefusedStack{
                          "LayerTheCountLeavesOut",
                          KeyLine("Normalize by LAMBDA", "1") + KeyLine("Nsub", "1.5") +
                              KeyLine("Number of layers", "0") +
                              KeyLine("Layer#01      Type (A-E)", "A") + KeyLine("n,k", "1.38 0") +
                              KeyLine("Thickness", "0.25") + KeyLine("Ninc", "1.5"),
                          "A stack of 0 layers, but line 4 gives one more (\"Layer#01      "
                          "Type (A-E)\") where Ninc is read, in line 3 of"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
