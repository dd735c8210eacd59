/*
 * Checks reading and writing of ray files, plain text with five numbers for each ray. Loading
 * replaces the rays already in the list, but a file that cannot be opened leaves them alone. Lines
 * that do not fit are skipped one by one, so LoadRays can succeed with fewer rays than the file
 * has lines. Storing rounds to six significant digits and leaves out child rays, which sets the
 * tolerance for comparing a reloaded list.
 */
#include "frontend/scene/core/ray_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "frontend/scene/core/ray.h"
#include "tests/support/geometry_test_support.h"
#include "tests/support/model_test_support.h"
#include "tests/support/temp_dir.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::GeometryLogCapture;
using testing::MessageBoxCapture;

// The order is that of the CRay constructor and of the numbers on a file line.
struct RayValues {
  double x, y, z, theta, phi;
};

RayValues ValuesOf(const CRay& ray) { return {ray.x, ray.y, ray.z, ray.theta, ray.phi}; }

// The tolerance scales with the expected value. The default of 0 asks for equal values, and an
// expected 0 must be met exactly whatever the tolerance. The printed index 0 to 4 tells which
// value differs.
void ExpectRay(const CRay* ray, const RayValues& expected, double relative = 0.0) {
  ASSERT_NE(ray, nullptr);
  const RayValues actual = ValuesOf(*ray);
  const double a[] = {actual.x, actual.y, actual.z, actual.theta, actual.phi};
  const double e[] = {expected.x, expected.y, expected.z, expected.theta, expected.phi};
  for (int k = 0; k < 5; ++k) EXPECT_NEAR(a[k], e[k], relative * std::fabs(e[k])) << k;
}

TEST(RayFile, FixtureKeepsOnlyLinesOfFiveNumbers) {
  CRayList rays;
  // A ray from before the load; it must be gone afterwards, or the count would be 5.
  rays.Append(std::make_unique<CRay>(9, 9, 9, 9, 9));
  ASSERT_TRUE(LoadRays(std::string(LUMAVERT_FIXTURES_DIR) + "/rays/initial.ray", rays));
  // Six lines: a leading plus sign and a sixth token are skipped; CR-LF ends are read.
  ASSERT_EQ(rays.GetCount(), 4);
  ExpectRay(rays.GetAt(0), {0, 0, -10, 0, 0});
  ExpectRay(rays.GetAt(1), {0.5, 1, 2, 10, 90});
  ExpectRay(rays.GetAt(2), {-1, 2, 3, 4, 5});
  ExpectRay(rays.GetAt(3), {15, -2.5, 0, 0, 0});
  EXPECT_EQ(rays.GetAt(0)->GetFirstChild(), nullptr);
  EXPECT_TRUE(rays.GetAt(0)->name.empty());
}

TEST(RayFile, StoredRaysLoadAgainToSixSignificantDigits) {
  lumavert::testing::TempDir dir;
  const std::string path = (dir / "rays.ray").string();
  CRayList rays;
  const RayValues stored[] = {{1.23456789, -0.000123456789, 1e-10, 33.3333333, 271.828182},
                              {123456789, -5, 0, 179.999999, 0.5}};
  for (const RayValues& v : stored) {
    CRay* ray = rays.Append(std::make_unique<CRay>(v.x, v.y, v.z, v.theta, v.phi));
    ray->SetFirstChild(std::make_unique<CRay>(7, 7, 7, 7, 7));  // trees are not stored
  }
  ASSERT_TRUE(StoreRays(path, rays));
  // Each number is followed by a blank, the last one too. Rounding can carry: 179.999999 is
  // written as 180.
  EXPECT_EQ(dir.Read("rays.ray"),
            "1.23457 -0.000123457 1E-10 33.3333 271.828 \n1.23457E+08 -5 0 180 0.5 \n");
  CRayList loaded;
  ASSERT_TRUE(LoadRays(path, loaded));
  ASSERT_EQ(loaded.GetCount(), 2);
  // Six significant digits are off by at most half a unit in the sixth, a relative error of 5e-6.
  // For example 1.23456789 reads back as 1.23457, about 2.1e-6 away with 6.2e-6 allowed.
  for (int i = 0; i < 2; ++i) ExpectRay(loaded.GetAt(i), stored[i], 5e-6);
}

TEST(RayFile, UnreadableFileLeavesTheRaysAndSaysSo) {
  lumavert::testing::TempDir dir;
  const std::string path = (dir / "missing.ray").string();
  CRayList rays;
  rays.Append(std::make_unique<CRay>(1, 2, 3, 4, 5));
  MessageBoxCapture boxes;
  EXPECT_FALSE(LoadRays(path, rays));
  EXPECT_EQ(rays.GetCount(), 1);
  // Storing adds a second sentence when the folder itself is missing; the load above, from an
  // existing folder, gives just the first.
  EXPECT_FALSE(StoreRays((dir / "no" / "such" / "folder.ray").string(), rays));
  ASSERT_EQ(boxes.texts.size(), 2u);
  EXPECT_EQ(boxes.texts[0], "Can't open file " + path);
  EXPECT_EQ(boxes.texts[1], "Can't open file " + (dir / "no" / "such" / "folder.ray").string() +
                                "\nThe folder " + (dir / "no" / "such").string() +
                                " does not exist.");
}

TEST(RayFile, ValuesThatAreNoFiniteNumbersSkipTheirLineWithAWarning) {
  lumavert::testing::TempDir dir;
  // The first three lines each hold a value that is not finite, 1e999 by overflow. The empty fifth
  // line is skipped without a warning, and the last line is read although no line end follows it.
  dir.Write("odd.ray", "-nan 0 0 0 0\n1 inf 0 0 0\n1 2 1e999 0 0\n.5e 2 3 4 5\n\n1 0 0 0 0");
  CRayList rays;
  GeometryLogCapture log;
  ASSERT_TRUE(LoadRays((dir / "odd.ray").string(), rays));
  ASSERT_EQ(rays.GetCount(), 2);
  ExpectRay(rays.GetAt(0), {0.5, 2, 3, 4, 5});  // the numeric prefix of ".5e"
  ExpectRay(rays.GetAt(1), {1, 0, 0, 0, 0});
  ASSERT_EQ(log.lines.size(), 3u);
  EXPECT_EQ(log.lines[0].level, kLogWarning);
  EXPECT_NE(log.lines[0].text.find("odd.ray, line 1:"), std::string::npos);
  EXPECT_NE(log.lines[2].text.find("line 3:"), std::string::npos);
}

TEST(RayFile, BinaryGarbageGivesNoRayAndNoCrash) {
  lumavert::testing::TempDir dir;
  // The first line does have five tokens, so it reaches the number check and causes the one
  // warning. The 256 byte values add neither a ray nor a warning.
  std::string garbage(std::string(100000, '7') + " 1 2 3 4\n");
  for (int i = 0; i < 256; ++i) garbage += static_cast<char>(i);
  garbage += "\r\r- - - - -\n";
  dir.Write("garbage.ray", garbage);
  CRayList rays;
  GeometryLogCapture log;
  ASSERT_TRUE(LoadRays((dir / "garbage.ray").string(), rays));
  // The run of sevens is too large for a double; "-" reads as 0.
  ASSERT_EQ(rays.GetCount(), 1);
  ExpectRay(rays.GetAt(0), {0, 0, 0, 0, 0});
  EXPECT_EQ(log.lines.size(), 1u);
}

// An empty file counts as read, unlike a missing one, so the old ray is dropped.
TEST(RayFile, EmptyFileEmptiesTheList) {
  lumavert::testing::TempDir dir;
  dir.Write("empty.ray", "");
  CRayList rays;
  rays.Append(std::make_unique<CRay>());
  ASSERT_TRUE(LoadRays((dir / "empty.ray").string(), rays));
  EXPECT_EQ(rays.GetCount(), 0);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
