// HELP in a batch run: the menu takes HELP from COMMAND.DAT, HELP reads its topics from stdin,
// and at end of input it returns to the menu at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/command_lines.h"
#include "tests/support/engine_run.h"
#include "tests/support/session_log_checks.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

const std::string kHelpThenQuit =
    "!!!!!\n" + KeyLine("Help", "HELP") + "!!!!!!!!!!\n" + KeyLine("End of session", "QUIT");

// The first lines of the guidance texts of BEAM and MESH.
const std::string kBeamText = "BEAM creates a new distribution in the mesh.";
const std::string kMeshText = "The mesh: the beam is sampled on NMAX by NMAY pixels";

std::vector<std::size_t> Positions(const std::string& text, const std::string& what) {
  std::vector<std::size_t> found;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    found.push_back(at);
  }
  return found;
}

TEST(HelpSession, ZoomRunWalksTopicRelatedTopicAndBackFromStdin) {
  TempDir dir;
  dir.Write("W1/COMMAND.DAT", kHelpThenQuit);
  const EngineRun run = RunEngineBinary(dir.path(), ZoomArgs("256"), "beam\nMESH\nBACK\nBACK\n\n");
  ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;

  const std::vector<std::size_t> beam = Positions(run.err, kBeamText);
  const std::vector<std::size_t> mesh = Positions(run.err, kMeshText);
  ASSERT_EQ(beam.size(), 2u) << run.err;
  ASSERT_EQ(mesh.size(), 1u) << run.err;
  EXPECT_LT(beam[0], mesh[0]);
  EXPECT_LT(mesh[0], beam[1]) << "BACK shows the topic before MESH again";

  // The list came back after the second BACK, before the menu took QUIT.
  const std::string list = "Guidance information is currently available for the following topics:";
  EXPECT_EQ(Positions(run.out, list).size(), 2u) << run.out;
  EXPECT_EQ(Positions(run.out, "Simple Gaussian Beam (GAUS)").size(), 2u) << run.out;
  EXPECT_LT(Positions(run.out, list).back(), run.out.find("Enter desired option: QUIT"));
}

TEST(HelpSession, ZoomRunWithStdinAtEndReturnsToTheMenuAtOnce) {
  TempDir dir;
  dir.Write("W1/COMMAND.DAT", kHelpThenQuit);
  const EngineRun run = RunEngineBinary(dir.path(), ZoomArgs("256"));
  ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
  EXPECT_EQ(run.err.find(kBeamText), std::string::npos);
  EXPECT_NE(run.out.find("Enter desired option: QUIT"), std::string::npos) << run.out;
  EXPECT_NE(ReadSessionLog(dir, "W1").find("LUMAVERT terminated normally"), std::string::npos);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
