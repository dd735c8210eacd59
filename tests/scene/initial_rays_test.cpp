// The initial rays dialog's rules without a display: columns, cell texts, in-place edits, Add and
// Delete on the ray list.
#include "frontend/scene/core/initial_rays.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "frontend/scene/core/ray.h"
#include "tests/support/ray_list_values.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using Values = testing::RayValues;
using testing::ValuesOf;

// The list takes ownership of the rays. The values go in as x, y, z, theta, phi, which is not the
// column order of the dialog, where the angles come first.
void Fill(CRayList& rays, const std::vector<Values>& values) {
  for (const Values& v : values) rays.Append(std::make_unique<CRay>(v.x, v.y, v.z, v.theta, v.phi));
}

TEST(RayListColumns, HeadingsAndSharesOfTheWidth) {
  const char* headings[] = {"Nr", "THETA", "PHI", "x", "y", "z"};
  // The widths add up to 485, so rounding each column down leaves two of the 487 pixels unused.
  const int widths[] = {48, 73, 73, 97, 97, 97};  // of 487 pixels, rounded down
  for (int c = 0; c < kRayListColumns; ++c) {
    EXPECT_STREQ(RayColumnHeading(c), headings[c]);
    EXPECT_EQ(RayColumnWidth(c, 487), widths[c]) << c;
  }
  // Index 6 is one past the last heading and gets width 0.
  EXPECT_EQ(RayColumnWidth(6, 487), 0);
}

// The row number is shown as passed in, without adding one, so the caller supplies the number to
// display. The texts also pin the mapping from columns to fields: column 1 reads theta and column
// 3 reads x.
TEST(RayListColumns, CellTextsAreTheRowNumberAndTheValuesInShortestForm) {
  CRay ray(0.5, -2, 1e-7, 12.25, 270);
  const char* texts[] = {"3", "12.25", "270", "0.5", "-2", "1e-07"};
  for (int c = 0; c < kRayListColumns; ++c) EXPECT_EQ(RayCellText(ray, 3, c), texts[c]) << c;
}

// One edit of a single cell: changed is the expected return value, and after holds the whole ray
// in the order x, y, z, theta, phi.
struct EditCase {
  const char* name;
  int column;
  const char* text;
  bool changed;
  Values after;
};

// GoogleTest finds this overload through the argument's namespace and prints the case name in
// failure messages instead of the raw bytes of the struct.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class RayCellEdit : public ::testing::TestWithParam<EditCase> {};

// The ray starts with five different values and is compared as a whole, so an edit that lands in
// the wrong field or disturbs a neighbour shows up.
TEST_P(RayCellEdit, TakesTheNumericPrefixIntoTheColumnsValue) {
  CRay ray(1, 2, 3, 4, 5);
  EXPECT_EQ(ApplyRayCellEdit(ray, GetParam().column, GetParam().text), GetParam().changed);
  EXPECT_EQ((Values{ray.x, ray.y, ray.z, ray.theta, ray.phi}), GetParam().after);
}

// Parsing skips leading blanks, accepts a plus sign and stops at the first character that doesn't
// fit, so " +2.5mm" gives 2.5. Text without a number counts as an edit to 0, whereas empty text is
// no edit. Infinity and NaN parse as numbers but are refused, which leaves the ray as it was.
INSTANTIATE_TEST_SUITE_P(
    Edits, RayCellEdit,
    ::testing::Values(EditCase{"Theta", 1, "30", true, {1, 2, 3, 30, 5}},
                      EditCase{"Phi", 2, "-90.5", true, {1, 2, 3, 4, -90.5}},
                      EditCase{"X", 3, "7e-3", true, {0.007, 2, 3, 4, 5}},
                      EditCase{"Y", 4, " +2.5mm", true, {1, 2.5, 3, 4, 5}},
                      EditCase{"ZNotANumberGivesZero", 5, "abc", true, {1, 2, 0, 4, 5}},
                      EditCase{"EmptyChangesNothing", 3, "", false, {1, 2, 3, 4, 5}},
                      EditCase{"NumberColumnIsNotEdited", 0, "9", false, {1, 2, 3, 4, 5}},
                      EditCase{"ColumnOutsideTheList", 6, "9", false, {1, 2, 3, 4, 5}},
                      EditCase{"InfinityIsRefused", 3, "inf", false, {1, 2, 3, 4, 5}},
                      EditCase{"NotANumberIsRefused", 4, "nan", false, {1, 2, 3, 4, 5}}),
    [](const auto& info) { return std::string(info.param.name); });

// With no ray to copy, the shift itself becomes the first ray, so its default has x = 1. The
// second call copies that ray and shifts it again, to x = 2. The returned pointer refers to the
// ray inside the list, which keeps ownership.
TEST(AddShiftedRays, OnAnEmptyListTheShiftItselfThenItsCopies) {
  CRayList rays;
  const RayShift shift;  // the dialog's initial values
  const CRay* first = AddShiftedRays(rays, {}, shift);
  EXPECT_EQ(first, rays.GetAt(0));
  const CRay* second = AddShiftedRays(rays, {}, shift);
  EXPECT_EQ(second, rays.GetAt(1));
  EXPECT_EQ(ValuesOf(rays), (std::vector<Values>{{1, 0, 0, 0, 0}, {2, 0, 0, 0, 0}}));
  EXPECT_TRUE(rays.GetAt(1)->name.empty());
}

// The shift is added field by field: 5 + 0.5, 6 − 1, 7 + 2, 8 + 10 and 9 + 90. The copy takes over
// the start values but not the name or the child ray.
TEST(AddShiftedRays, WithoutSelectionTheLastRayIsCopied) {
  CRayList rays;
  Fill(rays, {{0, 0, 0, 0, 0}, {5, 6, 7, 8, 9}});
  rays.GetAt(1)->name = "Glass_1";
  rays.GetAt(1)->SetFirstChild(std::make_unique<CRay>());
  CRay* made = AddShiftedRays(rays, {}, RayShift{0.5, -1, 2, 10, 90});
  EXPECT_EQ(ValuesOf(rays).back(), (Values{5.5, 5, 9, 18, 99}));
  EXPECT_TRUE(made->name.empty());
  EXPECT_EQ(made->GetFirstChild(), nullptr);
}

// Row 7 does not exist and is skipped. Row 0 yields x = 1 at index 1, which pushes the old row 2
// to index 3, so its copy with x = 21 lands at index 4. The returned pointer is the last copy
// made.
TEST(AddShiftedRays, EachSelectedRowGetsItsCopyDirectlyBehindIt) {
  CRayList rays;
  Fill(rays, {{0, 0, 0, 0, 0}, {10, 0, 0, 0, 0}, {20, 0, 0, 0, 0}});
  // Rows in any order and twice: the rows before the insertions count, each once.
  CRay* made = AddShiftedRays(rays, {2, 0, 2, 7}, RayShift{1, 0, 0, 0, 0});
  EXPECT_EQ(
      ValuesOf(rays),
      (std::vector<Values>{
          {0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {10, 0, 0, 0, 0}, {20, 0, 0, 0, 0}, {21, 0, 0, 0, 0}}));
  EXPECT_EQ(made, rays.GetAt(4));
}

// Rows refer to the list before any deletion, so the rays with x = 1 and x = 3 go, and the indices
// −1 and 9 are ignored. An empty selection deletes nothing, unlike AddShiftedRays, where it falls
// back to the last ray.
TEST(DeleteRayRows, RemovesTheSelectedRaysOnly) {
  CRayList rays;
  Fill(rays, {{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {2, 0, 0, 0, 0}, {3, 0, 0, 0, 0}});
  DeleteRayRows(rays, {3, 1, -1, 9});
  EXPECT_EQ(ValuesOf(rays), (std::vector<Values>{{0, 0, 0, 0, 0}, {2, 0, 0, 0, 0}}));
  DeleteRayRows(rays, {});
  EXPECT_EQ(rays.GetCount(), 2);
}

struct TraceScopeCase {
  const char* name;
  int selected;
  int total;
  const char* text;
};

class TraceScope : public ::testing::TestWithParam<TraceScopeCase> {};

// The line under the list names how many of the rays Trace will trace.
TEST_P(TraceScope, SaysHowManyRaysTraceTraces) {
  EXPECT_EQ(TraceScopeText(GetParam().selected, GetParam().total), GetParam().text);
}

// The special wordings take precedence over the plain count: an empty list is reported as such
// rather than as none of 0, and one selected ray out of one reads as the only one rather than as
// all 1.
INSTANTIATE_TEST_SUITE_P(
    Selections, TraceScope,
    ::testing::Values(
        TraceScopeCase{"EmptyList", 0, 0,
                       "Trace traces the selected rays: there is no ray (Add makes one)."},
        TraceScopeCase{"NoneSelected", 0, 10,
                       "Trace traces the selected rays: none of the 10 is selected (Ctrl+A "
                       "selects all)."},
        TraceScopeCase{"LastAdded", 1, 10,
                       "Trace traces the selected rays: 1 of 10 (Ctrl+A selects all)."},
        TraceScopeCase{"AllSelected", 10, 10, "Trace traces the selected rays: all 10."},
        TraceScopeCase{"TheOnlyRay", 1, 1, "Trace traces the selected rays: the only one."}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
