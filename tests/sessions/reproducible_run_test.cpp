// The same command file run again gives the same bytes: SESSION.DAT (dates and the directory
// masked), plot data files and stored beams, whatever the thread count and whether FFTW wisdom
// was stored by an earlier run. Also the wisdom file itself: written where LUMAVERT_FFTW_WISDOM
// or the user's cache folder says, never with "off", and a file that cannot be used costs one
// line in SESSION.DAT and nothing else.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/command_lines.h"
#include "tests/support/engine_run.h"
#include "tests/support/session_log_checks.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

std::string Beam(SimpleGaussian b) {
  b.index = "1";
  b.aberrations = "None";
  return SimpleGaussianBlock(b);
}

std::string Prop(const std::string& distance, const std::string& regime) {
  return Block("Propagate in environment", "PROP") + KeyLine("Propagation distance", distance) +
         KeyLine("Multiply curvature (Y/N)", "N") + KeyLine("Reposition beam (Y/N)", "N") +
         KeyLine("Propagation regime", regime) + KeyLine("Smax", "0.5") +
         KeyLine("Scalar/Quasi-vector", "SC");
}

// Two components (elliptical polarization) on a 512-point mesh, large enough for the threaded
// paths, carried by both Fresnel regimes, plotted to data files and stored.
const std::string kCommands =
    "!!!!!\n" +
    Beam({.centre = "3 -2",
          .radii = "20 30",
          .aperture = "90 20",
          .polarization = "30 10",
          .points = "512 512",
          .lengths = "400 400"}) +
    Prop("700", "DFRNL") + Prop("3000", "XFRNL") + Block("Plot distribution", "PLOT") +
    KeyLine("Type", "Intensity") + KeyLine("Logarithmic SCALE", "4") +
    KeyLine("Xmin,Xmax", "-300 300") + KeyLine("Ymin,Ymax", "-300 300") +
    KeyLine("Color or Gray-scale", "C") + KeyLine("Z-component (Y/N)", "N") +
    KeyLine("Save data files (Y/N)", "Y") + KeyLine("File identifier", "1") +
    Block("Store distribution", "STOR") + KeyLine("File name", "BEAM.DST") +
    Block("End of session", "QUIT");

// A short run: one transform there and back is enough to make and store plans.
const std::string kShortCommands = "!!!!!\n" +
                                   Beam({.centre = "0 0",
                                         .radii = "8 8",
                                         .aperture = "40 0",
                                         .polarization = "0 0",
                                         .points = "64 64",
                                         .lengths = "128 128"}) +
                                   Prop("100", "DFRNL") + Block("End of session", "QUIT");

// Every file the run left in RUN, SESSION.DAT with its volatile parts masked.
std::map<std::string, std::string> RunFiles(const TempDir& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir / "RUN")) {
    const std::string name = entry.path().filename().string();
    files[name] = name == "SESSION.DAT" ? MaskVolatile(ReadSessionLog(dir, "RUN"), dir.path())
                                        : dir.Read("RUN/" + name);
  }
  return files;
}

constexpr const char* kFirstLine = "LUMAVERT FFTW wisdom: estimated single-precision plans";

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// A ZOOM run with these variables set for the engine.
EngineRun RunWith(const TempDir& dir,
                  std::vector<std::pair<std::string, std::string>> environment) {
  return RunEngineBinary(dir.path(), ZoomArgs("512", "RUN"), "",
                         EngineRunOptions{.environment = std::move(environment)});
}

int CountOf(const std::string& text, const std::string& part) {
  int count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST(ReproducibleRun, SameBytesWithOneThreadAndNoWisdomAsWithEightThreadsAndStoredWisdom) {
  TempDir cache;
  const std::filesystem::path wisdom = cache / "wisdom";
  TempDir first, second;
  first.Write("RUN/COMMAND.DAT", kCommands);
  second.Write("RUN/COMMAND.DAT", kCommands);

  const EngineRun a =
      RunWith(first, {{"LUMAVERT_THREADS", "1"}, {"LUMAVERT_FFTW_WISDOM", wisdom.string()}});
  ASSERT_EQ(a.exitStatus, 0) << a.out << a.err;
  ASSERT_TRUE(std::filesystem::exists(wisdom));
  const EngineRun b =
      RunWith(second, {{"LUMAVERT_THREADS", "8"}, {"LUMAVERT_FFTW_WISDOM", wisdom.string()}});
  ASSERT_EQ(b.exitStatus, 0) << b.out << b.err;

  const auto one = RunFiles(first);
  const auto other = RunFiles(second);
  ASSERT_TRUE(one.contains("BEAM.DST") && one.contains("IX01.DAT") && one.contains("IY01.DAT"));
  ASSERT_EQ(one.size(), other.size());
  for (const auto& [name, bytes] : one) {
    ASSERT_TRUE(other.contains(name)) << name;
    EXPECT_TRUE(bytes == other.at(name)) << name << " differs between the runs";
  }
  EXPECT_EQ(one.at("SESSION.DAT"), other.at("SESSION.DAT"));
}

TEST(ReproducibleRun, WisdomGoesToTheCacheFolderUnlessTurnedOff) {
  TempDir cache, dir;
  dir.Write("RUN/COMMAND.DAT", kShortCommands);
  const EngineRun on =
      RunWith(dir, {{"LUMAVERT_FFTW_WISDOM", ""}, {"XDG_CACHE_HOME", cache.path().string()}});
  ASSERT_EQ(on.exitStatus, 0) << on.out << on.err;
  ASSERT_TRUE(cache.Exists("lumavert/fftwf-wisdom"));
  EXPECT_EQ(FirstLine(cache.Read("lumavert/fftwf-wisdom")), kFirstLine);
  // Nothing but the file itself is left in the folder: the temporary name was renamed away.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(cache / "lumavert"),
                          std::filesystem::directory_iterator()),
            1);

  TempDir otherCache;
  const EngineRun off = RunWith(
      dir, {{"LUMAVERT_FFTW_WISDOM", "off"}, {"XDG_CACHE_HOME", otherCache.path().string()}});
  ASSERT_EQ(off.exitStatus, 0) << off.out << off.err;
  EXPECT_TRUE(std::filesystem::is_empty(otherCache.path()));
}

struct UnusableWisdom {
  std::string name;
  std::string contents;
  bool rewritten;  // the engine's own file is written anew, anyone else's left alone
};

class UnusableWisdomTest : public ::testing::TestWithParam<UnusableWisdom> {};

TEST_P(UnusableWisdomTest, CostsOneLineInTheSessionLogAndNeverTheRun) {
  TempDir cache, dir;
  const std::filesystem::path wisdom = cache / "wisdom";
  cache.Write("wisdom", GetParam().contents);
  dir.Write("RUN/COMMAND.DAT", kShortCommands);
  const EngineRun run = RunWith(dir, {{"LUMAVERT_FFTW_WISDOM", wisdom.string()}});
  ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
  const std::string log = ReadSessionLog(dir, "RUN");
  EXPECT_EQ(CountOf(log, "FFTW wisdom file " + wisdom.string() + " not used"), 1) << log;
  EXPECT_NE(log.find("LUMAVERT terminated normally"), std::string::npos);
  if (GetParam().rewritten) {
    EXPECT_EQ(FirstLine(cache.Read("wisdom")), kFirstLine);
    EXPECT_NE(cache.Read("wisdom"), GetParam().contents);
  } else {
    EXPECT_EQ(cache.Read("wisdom"), GetParam().contents);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnusableWisdomTest,
    ::testing::Values(
        UnusableWisdom{"OwnFileFftwRefuses",
                       "LUMAVERT FFTW wisdom: estimated single-precision plans\n(not wisdom\n",
                       true},
        UnusableWisdom{"ForeignWisdom",
                       "(fftw-3.3.10 fftwf_wisdom #x9e7d4dee #xdb14fed1 #x34bf76a4 #xeb6e8fdf\n)\n",
                       false},
        UnusableWisdom{"Garbage", "\x01\x02 random bytes\n", false}),
    [](const auto& info) { return info.param.name; });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
