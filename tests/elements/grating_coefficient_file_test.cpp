// Grating coefficient files: the header and derived quantities, both encodings of the same
// records giving the same table, the symmetry fills of one-sided and reversed ranges, the range
// rule, look-ups outside the table, and every kind of unacceptable file with its reason.
#include "engine/elements/grating_coefficient_file.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <complex>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/grating_files.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

using C = std::complex<float>;

// Writes the contents under the fixed name G.DAT and reads them back, so a second call with the
// same dir reuses that name. The dialogue callback is set only when shown is given, and each
// message is then appended in the order it arrives. A refusal leaves as an exception, which the
// refusal tests catch.
GratingCoefficients ReadText(const TempDir& dir, const std::string& contents, float nviron = 1,
                             std::vector<std::string>* shown = nullptr) {
  dir.Write("G.DAT", contents);
  GratingFileProgress progress;
  if (shown != nullptr) {
    progress.dialogue = [shown](const std::string& r) { shown->push_back(r); };
  }
  return ReadGratingCoefficientFile(dir / "G.DAT", "G.DAT", nviron, progress);
}

// A reflection grating periodic along Y' (period 2), steps 0.25: one incidence per record
// group, each coefficient record distinct so that fills can be traced.
GratingFileRecords SmallFile(int i1, int i2, int j1, int j2) {
  // The i range is written as given, so a reversed pair such as 1, 0 reaches the file, but the
  // records always follow in ascending i. The j loop has no such ordering: j1 must not exceed j2,
  // or the range would be announced with no records behind it.
  GratingFileRecords f;
  // The header values are Nsub, Ninc, PERX, PERY, STEPA and STEPB. PERX is 0, so no l range is
  // written after the k range.
  f.Letter('R').Header({1.2f, 1.0f, 0, 2, 0.25f, 0.25f}).Range(i1, i2);
  const int lo = std::min(i1, i2), hi = std::max(i1, i2);
  for (int i = lo; i <= hi; ++i) {
    f.Range(j1, j2);
    for (int j = j1; j <= j2; ++j) {
      f.Range(0, 1);
      for (int k = 0; k <= 1; ++k) {
        // The real part names the record and the imaginary part, 1 to 4, names the coefficient
        // within it. Record (1, 1, 1) carries 111 and record (1, -1, 1) carries 100 - 10 + 1 = 91,
        // so a value found elsewhere in the table shows where it came from.
        const float tag = 100.0f * i + 10.0f * j + k;
        f.Coefficients({C(tag, 1), C(tag, 2), C(tag, 3), C(tag, 4)});
      }
    }
  }
  return f;
}

TEST(GratingCoefficientFile, HeaderDerivedQuantitiesAndDialogue) {
  TempDir dir;
  std::vector<std::string> shown;
  const GratingCoefficients g = ReadText(dir, SmallFile(0, 1, 0, 1).Ascii(), 1, &shown);
  EXPECT_EQ(g.type, 'R');
  EXPECT_EQ(g.encoding, "ASCII");
  EXPECT_FLOAT_EQ(g.Nd, 1.0f);
  // For a reflection grating F is 1 although Nsub is 1.2; the transmission file further down gets
  // Ninc / Nsub instead.
  EXPECT_FLOAT_EQ(g.F, 1.0f);
  EXPECT_FLOAT_EQ(g.PERYD, 2.0f);
  // The table's half extents follow from the header: a step of 0.25 gives 1 / 0.25 = 4 in i and in
  // j, the period 2 gives 4 in k, and PERX = 0 leaves only l = 0.
  EXPECT_EQ(g.M1, 4);
  EXPECT_EQ(g.M2, 4);
  EXPECT_EQ(g.N2, 4);
  EXPECT_EQ(g.N1, 0);
  // Two values each of i, j and k make 8 records. Entries filled in by symmetry are not counted,
  // although this file's one-sided ranges call for them.
  EXPECT_EQ(g.count, 8);
  // Must be an ASSERT: the indexing below, from the front and from the back, would run outside the
  // vector if too few lines had arrived.
  ASSERT_GE(shown.size(), 8u);
  EXPECT_EQ(shown[1], "     Importing grating coefficients from    G.DAT...");
  EXPECT_EQ(shown[2], "     Grating type: Reflection");
  EXPECT_EQ(shown[3], "     Substrate's refractive index:  1.200000");
  EXPECT_EQ(shown.back(), "");
  EXPECT_EQ(shown[shown.size() - 3],
            "     Number of diffraction orders contained in    G.DAT:       8");
}

TEST(GratingCoefficientFile, BinaryAndTextGiveTheSameTable) {
  TempDir dir;
  const GratingFileRecords f = SmallFile(-1, 1, -1, 1);
  const GratingCoefficients text = ReadText(dir, f.Ascii());
  const GratingCoefficients binary = ReadText(dir, f.Binary());
  EXPECT_EQ(binary.encoding, "Binary");
  EXPECT_EQ(binary.count, text.count);
  // The loops span the full half extents of 4, so entries that no record sets are compared as well
  // as those read from the file.
  for (int i = -4; i <= 4; ++i) {
    for (int j = -4; j <= 4; ++j) {
      for (int k = -4; k <= 4; ++k) {
        EXPECT_EQ(binary.table.At(i, j, k, 0), text.table.At(i, j, k, 0)) << i << j << k;
      }
    }
  }
  EXPECT_EQ(text.table.At(1, -1, 1, 0)[0], C(91, 1));
}

TEST(GratingCoefficientFile, OneSidedRangesAreMirrored) {
  TempDir dir;
  const GratingCoefficients g = ReadText(dir, SmallFile(0, 1, 0, 1).Ascii());
  // As read.
  EXPECT_EQ(g.table.At(1, 1, 1, 0)[1], C(111, 2));
  // MIRRORJ: (i, -j, -k, l) := (C1, -C2, -C3, C4).
  const CoefficientMatrix mj = g.table.At(1, -1, -1, 0);
  EXPECT_EQ(mj[0], C(111, 1));
  EXPECT_EQ(mj[1], -C(111, 2));
  EXPECT_EQ(mj[2], -C(111, 3));
  EXPECT_EQ(mj[3], C(111, 4));
  // MIRRORI: (-i, j, k, -l) := (C1, -C2, -C3, C4).
  EXPECT_EQ(g.table.At(-1, 1, 1, 0)[2], -C(111, 3));
  // Both: (-i, -j, -k, -l) := C.
  EXPECT_EQ(g.table.At(-1, -1, -1, 0)[1], C(111, 2));
  // j = 0 is not mirrored onto itself; i = 0 neither.
  EXPECT_EQ(g.table.At(0, 0, 1, 0)[1], C(1, 2));
  // Record (0, 0, 1) exists, but its image at k = -1 stays zero because neither index has a
  // distinct opposite side to fill.
  EXPECT_EQ(g.table.At(0, 0, -1, 0)[1], C(0, 0));
}

TEST(GratingCoefficientFile, ReversedRangeAsksForThePointSymmetryOnly) {
  TempDir dir;
  const GratingCoefficients g = ReadText(dir, SmallFile(1, 0, 0, 1).Ascii());
  EXPECT_EQ(g.table.At(1, 1, 1, 0)[1], C(111, 2));
  EXPECT_EQ(g.table.At(-1, -1, -1, 0)[1], C(111, 2));
  // The third coefficient keeps its sign here, whereas a single mirror in i or j would negate it.
  // This tells the point symmetry apart from the mirrors.
  EXPECT_EQ(g.table.At(-1, -1, -1, 0)[2], C(111, 3));
  // No mirror images.
  EXPECT_EQ(g.table.At(1, -1, -1, 0)[0], C(0, 0));
  EXPECT_EQ(g.table.At(-1, 1, 1, 0)[0], C(0, 0));
  // (0, 0) is its own image: its orders are not reflected.
  EXPECT_EQ(g.table.At(0, 0, -1, 0)[0], C(0, 0));
}

TEST(GratingCoefficientFile, TextRecordsMayRunOverLinesAndUseCommas) {
  TempDir dir;
  const GratingCoefficients g = ReadText(dir,
                                         "T and the rest of the line is ignored\n"
                                         "1.5, 1.0, 0.0,\n 2.0\n0.5 0.5\n"
                                         "0 0\n0,0\n0 0\n"
                                         "(1.0,0.5) (0,0)\n\n (0, 0),(2.5,-1)\n");
  EXPECT_EQ(g.type, 'T');
  EXPECT_FLOAT_EQ(g.F, 1.0f / 1.5f);
  EXPECT_EQ(g.count, 1);
  const CoefficientMatrix c = g.table.At(0, 0, 0, 0);
  EXPECT_EQ(c[0], C(1, 0.5f));
  EXPECT_EQ(c[3], C(2.5f, -1));
}

TEST(GratingCoefficientFile, TwoDimensionalGratingsReadTheirLRanges) {
  TempDir dir;
  GratingFileRecords f;
  // With PERX = 2 a fourth range, for l, follows those for i, j and k. The first coefficient of
  // each record equals its l, so a shifted or reversed l index would show up.
  f.Letter('R').Header({1, 1, 2, 2, 0.5f, 0.5f}).Range(0, 0).Range(0, 0).Range(0, 0).Range(-1, 1);
  for (int l = -1; l <= 1; ++l) f.Coefficients({C(float(l), 0), 0, 0, 0});
  const GratingCoefficients g = ReadText(dir, f.Binary());
  EXPECT_EQ(g.N1, 4);
  EXPECT_EQ(g.count, 3);
  EXPECT_EQ(g.table.At(0, 0, 0, -1)[0], C(-1, 0));
  EXPECT_EQ(g.table.At(0, 0, 0, 1)[0], C(1, 0));
}

TEST(GratingCoefficientFile, LookUpsOutsideTheTableReadZero) {
  // The arguments are the half extents of i, j, k and l, so the table covers -1..1, -1..1, -2..2
  // and l = 0. The look-ups below leave it through i, k, l and j in turn.
  const CoefficientTable t(1, 1, 2, 0);
  EXPECT_FALSE(t.Contains(2, 0, 0, 0));
  EXPECT_EQ(t.At(2, 0, 0, 0)[0], C(0, 0));
  EXPECT_EQ(t.At(0, 0, 3, 0)[0], C(0, 0));
  EXPECT_EQ(t.At(0, 0, 0, 1)[0], C(0, 0));
  EXPECT_EQ(t.At(-1, -2, 0, 0)[0], C(0, 0));
}

// Inputs and expected result of AdmissibleOrders. The expected values follow period * (-r - u * f)
// and period * (r - u * f), rounded to the nearest integer. For u = 0.3, r = 1, period = 10 and f
// = 1 the ends are -13 and 7.
struct RangeCase {
  const char* name;
  bool reflection;
  float u, r, period, f;
  int kmin, kmax;
};

class RangeRule : public ::testing::TestWithParam<RangeCase> {};

TEST_P(RangeRule, GivesTheAdmissibleOrders) {
  const RangeCase& c = GetParam();
  const auto [kmin, kmax] = AdmissibleOrders(c.reflection, c.u, c.r, c.period, c.f);
  EXPECT_EQ(kmin, c.kmin);
  EXPECT_EQ(kmax, c.kmax);
}

// HalvesAwayFromZero has ends -2.5 and 1.5, giving -3 and 2. In TransmissionWidenedDown the ends
// -0.45 and -0.3 both round to 0, and since both are negative the order -1 is added; WidenedUp is
// its mirror image. In the two BeyondInt cases the ends are near -5e19 and 5e19, where adding a
// neighbour would overflow int.
INSTANTIATE_TEST_SUITE_P(
    Cases, RangeRule,
    ::testing::Values(
        RangeCase{"ReflectionNormal", true, 0, 1, 20, 1, -20, 20},
        RangeCase{"ReflectionOblique", true, 0.3f, 1, 10, 1, -13, 7},
        RangeCase{"HalvesAwayFromZero", true, 0.25f, 1, 2, 1, -3, 2},
        RangeCase{"TransmissionScaled", false, 0.5f, 1, 4, 0.5f, -5, 3},
        // One order from both ends (lo = -0.2, hi = 0.2) stays one order; a
        // single order with both ends well on one side gains its neighbour.
        RangeCase{"TransmissionSingleOrderKept", false, 0, 0.2f, 1, 1, 0, 0},
        RangeCase{"TransmissionWidenedDown", false, 0.375f, 0.075f, 1, 1, -1, 0},
        RangeCase{"TransmissionWidenedUp", false, -0.375f, 0.075f, 1, 1, 0, 1},
        // Both ends beyond int (an index ratio of 1e20) stay held there: no
        // neighbour is gained past INT_MIN or INT_MAX.
        RangeCase{"TransmissionBeyondIntBelow", false, 0.5f, 1, 1, 1e20f, INT_MIN, INT_MIN},
        RangeCase{"TransmissionBeyondIntAbove", false, -0.5f, 1, 1, 1e20f, INT_MAX, INT_MAX}),
    [](const auto& info) { return std::string(info.param.name); });

// The reason has to contain says as a substring, so a case can quote just its decisive part. The
// contents are a std::string because binary files hold zero bytes.
struct RefusedCase {
  const char* name;
  std::string contents;
  std::string says;
  float nviron = 1;
};

class UnacceptableFile : public ::testing::TestWithParam<RefusedCase> {};

// Only UnacceptableGratingFile counts as a refusal; an exception of another type escapes the
// handler and fails the test.
TEST_P(UnacceptableFile, IsRefusedWithItsReason) {
  const RefusedCase& c = GetParam();
  TempDir dir;
  try {
    ReadText(dir, c.contents, c.nviron);
    FAIL() << "accepted";
  } catch (const UnacceptableGratingFile& refused) {
    EXPECT_NE(refused.why.find(c.says), std::string::npos) << refused.why;
  }
}

std::string Header(const std::string& letter, const std::string& values) {
  return letter + "\n" + values + "\n";
}

// A valid header with half extents of 4 in i, j and k. Cases append ranges and coefficients to it,
// so that the fault lies in what follows the header.
const std::string kGood = Header("R", "1 1 0 2 0.25 0.25");

// The cut must not exceed the size: the unsigned difference would wrap and substr would return the
// string whole.
std::string Truncated(std::string bytes, std::size_t cut) {
  return bytes.substr(0, bytes.size() - cut);
}

// A binary file whose coefficient record holds three complex numbers instead of four.
std::string ShortRecord() {
  GratingFileRecords f;
  f.Letter('R').Header({1, 1, 0, 2, 0.25f, 0.25f}).Range(0, 0).Range(0, 0).Range(0, 0);
  std::string bytes = f.Binary();
  // Three complex numbers of 8 bytes each, where a full record has 4 * 8 = 32.
  const std::int32_t length = 24;
  char raw[4];
  std::memcpy(raw, &length, 4);
  // The length stands before and after the payload and agrees in both places, so the framing is
  // consistent and only the record's size is wrong.
  bytes.append(raw, 4).append(24, '\0').append(raw, 4);
  return bytes;
}

// A binary coefficient record takes 4 + 32 + 4 = 40 bytes. Cutting 10 therefore ends the file
// inside the last record, while cutting 2 * 40 removes both coefficient records and ends it on a
// record boundary. The oversized table has 2001 * 2001 * 41 * 1 positions of 4 complex numbers,
// about 6.57e8 entries of 8 bytes. Its file stops after the header, so the size has to be refused
// before any range is read.
INSTANTIATE_TEST_SUITE_P(
    Rules, UnacceptableFile,
    ::testing::Values(
        RefusedCase{"Empty", "", "empty"},
        RefusedCase{"UnknownType", Header("X", "1 1 0 2 0.25 0.25") + "0 0\n", "neither R nor T"},
        RefusedCase{"TransmissionSubstrateBelowOne", Header("T", "0.9 1 0 2 0.25 0.25"),
                    "Nsub = 0.9 is below 1"},
        RefusedCase{"IncidenceBelowEnvironment", kGood, "below the environment's index 1.5", 1.5f},
        RefusedCase{"NegativePerx", Header("R", "1 1 -1 2 0.25 0.25"), "PERX = -1"},
        RefusedCase{"ZeroPery", Header("R", "1 1 0 0 0.25 0.25"), "PERY = 0"},
        RefusedCase{"StepAOne", Header("R", "1 1 0 2 1 0.25"), "STEPA = 1"},
        RefusedCase{"StepBZero", Header("R", "1 1 0 2 0.25 0"), "STEPB = 0"},
        RefusedCase{"HeaderCutShort", Header("R", "1 1 0 2"), "stops inside the record of line 2"},
        RefusedCase{"HeaderNotANumber", Header("R", "1 1 0 two 0.25 0.25"), "line 2"},
        RefusedCase{"IRangeBeyondTable", kGood + "-5 0\n", "beyond M1 = 4"},
        RefusedCase{"JRangeReversed", kGood + "0 0\n1 0\n", "reversed or reaches beyond 4"},
        RefusedCase{"JRangeBeyondTheCone", kGood + "3 3\n0 4\n", "reaches beyond 3"},
        RefusedCase{"KRangeOutsideTheCone", kGood + "0 0\n0 0\n-3 0\n", "leaves the admissible"},
        // Ninc 1e20 over Nsub 1 turns the j = 1 row's cone beyond every order the table holds.
        RefusedCase{
            "KRangeWhereNoOrderIsAdmissible", Header("T", "1 1e20 0 1 0.5 0.5") + "0 0\n1 1\n0 0\n",
            "the k range 0, 0 of i = 0, j = 1 leaves the admissible orders (there are none)"},
        RefusedCase{"EndsBeforeCoefficients", kGood + "0 0\n0 0\n0 0\n", "ends after line 5"},
        RefusedCase{"StopsMidRecord", kGood + "0 0\n0 0\n0 0\n(1,0) (0,0)\n(0,0)\n",
                    "stops inside the record of line 6"},
        RefusedCase{"CoefficientNotComplex", kGood + "0 0\n0 0\n0 0\n1 0 0 0 0 0 0 0\n",
                    "is not (re,im)"},
        RefusedCase{"BinaryTruncated", Truncated(SmallFile(0, 1, 0, 1).Binary(), 10),
                    "truncated file"},
        RefusedCase{"BinaryRecordOfWrongLength", ShortRecord(), "holds 24 bytes instead of 32"},
        RefusedCase{"BinaryEndsEarly", Truncated(SmallFile(0, 0, 0, 0).Binary(), 2 * 40),
                    "the file ends after record"},
        RefusedCase{"TableOverHalfAGigabyte", Header("R", "1 1 0 10 0.001 0.001"),
                    "M1=1000, M2=1000, N2=20, N1=0) would hold 6.56656e+08 entries, 5.3 GB"}),
    [](const auto& info) { return std::string(info.param.name); });

// A name that leads to a directory is refused like any unreadable file, not thrown past the
// option as a stream failure.
TEST(GratingCoefficientFile, DirectoryIsRefused) {
  TempDir dir;
  // The reader is called directly because ReadText would try to write a file under the name the
  // directory already has.
  std::filesystem::create_directory(dir / "G.DAT");
  try {
    ReadGratingCoefficientFile(dir / "G.DAT", "G.DAT", 1, {});
    FAIL() << "accepted";
  } catch (const UnacceptableGratingFile& refused) {
    EXPECT_NE(refused.why.find("directory"), std::string::npos) << refused.why;
  }
}

// nint rounds halves away from zero and holds the int range, as the library's round does.
struct Rounding {
  const char* name;
  double x;
  int expected;
};

class NearestIntegerOf : public ::testing::TestWithParam<Rounding> {};

TEST_P(NearestIntegerOf, IsTheRoundedValue) {
  EXPECT_EQ(NearestInteger(GetParam().x), GetParam().expected);
}

// 0.49999999999999994 is the largest double below 0.5; adding 0.5 and truncating would give 1,
// since the sum rounds up to 1.0. The smallest int is written as -2147483647 - 1 because
// 2147483648 does not fit an int literal. Values beyond the range, infinity included, are held at
// the nearer limit, and NaN gives 0.
INSTANTIATE_TEST_SUITE_P(
    Values, NearestIntegerOf,
    ::testing::Values(
        Rounding{"Zero", 0.0, 0}, Rounding{"MinusZero", -0.0, 0}, Rounding{"HalfUp", 0.5, 1},
        Rounding{"HalfDown", -0.5, -1}, Rounding{"JustBelowHalf", 0.49999999999999994, 0},
        Rounding{"JustAboveMinusHalf", -0.49999999999999994, 0}, Rounding{"TwoAndAHalf", 2.5, 3},
        Rounding{"MinusTwoAndAHalf", -2.5, -3}, Rounding{"Fraction", 17.3, 17},
        Rounding{"NegativeFraction", -17.7, -18}, Rounding{"LargestHalf", 2147483646.5, 2147483647},
        Rounding{"BelowTheLargest", 2147483646.4, 2147483646},
        Rounding{"SmallestHalf", -2147483647.5, -2147483647 - 1},
        Rounding{"Huge", 1e300, 2147483647}, Rounding{"MinusHuge", -1e300, -2147483647 - 1},
        Rounding{"Infinity", HUGE_VAL, 2147483647}, Rounding{"NaN", std::nan(""), 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
