/*
 * Checks that a beam saved to a record-structured binary file comes back bit for bit, and that a
 * damaged file is refused without harm to the beam in memory. Two routes are compared: the
 * reference one captures the engine state in a packed StoredBeam, writes it, reads it whole and
 * commits it, while SaveEngineBeam and LoadStoredBeam move samples directly between arrays and
 * file. FullBeam supplies the same distinctive state on each call, so a second call can stand in
 * for a copy. The damage tests write a good file, alter its bytes at known offsets and expect a
 * StoredBeamError.
 */
#include "engine/waveoptics/stored_beam.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/platform/unformatted_file.h"
#include "engine/waveoptics/stored_beam_reference.h"
#include "tests/support/beam_context.h"
#include "tests/support/temp_dir.h"

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::BeamContext;
using testing::SameCorner;
using testing::TempDir;

// A beam with every component and rays on an odd-sized corner of a larger array, with values
// that are not round, so that any lost bit shows.
std::unique_ptr<EngineContext> FullBeam() {
  auto context = BeamContext(8, 7, 5, 31.7f, 12.3f, true);
  BEAMST& b = context->beamst;
  b.AXON = b.AYON = b.AZON = b.RAYSON = true;
  b.NVIRON = 1.333f;
  // CR is a double in the file, and these digits exceed what a float can hold, so a passage
  // through single precision would show.
  b.CR = -0.0123456789012345;
  b.XC = 1.1f;
  b.YC = -2.7f;
  BSTATS& s = context->bstats;
  s.FLUX = 0.91f;
  s.ZPOWER = 1e-3f;
  s.PEAK = 2.5f;
  s.XPEAK = -0.3f;
  s.YPEAK = 0.7f;
  EngineArrays& a = context->arrays;
  // The counter runs on through the six arrays, so no two samples share an imaginary part: AX
  // starts at n = 1 and AY at n = 65. Exchanged arrays or columns are therefore noticed.
  int n = 0;
  for (ComplexArray* array : {&a.AX, &a.AY, &a.AZ, &a.WRKY, &a.BX, &a.BY}) {
    // The fill covers the full 8 by 8 storage, not just the 7 by 5 beam, so a copy with the wrong
    // column stride picks up wrong numbers rather than blanks.
    for (int k = 1; k <= 8; ++k) {
      for (int j = 1; j <= 8; ++j) {
        ++n;
        (*array)(j, k) = Complex(0.1f * n / 3.0f, -1.0f / n);
      }
    }
  }
  return context;
}

TEST(StoredBeam, SaveThenReadRestoresEverythingBitForBit) {
  TempDir dir;
  const auto saved = FullBeam();
  reference::WriteStoredBeam(dir / "BEAM.DST", reference::CaptureStoredBeam(*saved));

  // The target starts with another mesh, 2 by 2 of unit length, so that the values checked below
  // have to come from the file.
  auto restored = BeamContext(8, 2, 2, 1, 1, true);
  // The name is in small letters on purpose: the reader has to find BEAM.DST even where the file
  // system distinguishes case.
  reference::CommitStoredBeam(*restored, ReadStoredBeam(dir / "beam.dst", 8, true));

  const BEAMST& b = restored->beamst;
  EXPECT_TRUE(b.AXON && b.AYON && b.AZON && b.RAYSON);
  EXPECT_EQ(b.NVIRON, 1.333f);
  EXPECT_EQ(b.CR, saved->beamst.CR);
  EXPECT_EQ(b.XC, 1.1f);
  EXPECT_EQ(b.YC, -2.7f);
  const MESH& m = restored->mesh;
  EXPECT_EQ(m.NMAX, 7);
  EXPECT_EQ(m.NMAY, 5);
  EXPECT_EQ(m.LMAX, 31.7f);
  EXPECT_EQ(m.LMAY, 12.3f);
  // The mesh record holds just the two counts and two lengths, so NMAXH (7 / 2 = 3) and the
  // spacings have to be derived again when the beam is committed.
  EXPECT_EQ(m.NMAXH, 3);
  EXPECT_EQ(m.DX, saved->mesh.DX);
  EXPECT_EQ(m.DY, saved->mesh.DY);
  // A file with one transverse component has no record for these statistics, as the record sizes
  // in the next test show, so checking them needs the full beam.
  const BSTATS& s = restored->bstats;
  EXPECT_EQ(s.FLUX, 0.91f);
  EXPECT_EQ(s.ZPOWER, 1e-3f);
  EXPECT_EQ(s.PEAK, 2.5f);
  EXPECT_EQ(s.XPEAK, -0.3f);
  EXPECT_EQ(s.YPEAK, 0.7f);
  const EngineArrays& a = restored->arrays;
  const EngineArrays& o = saved->arrays;
  EXPECT_TRUE(SameCorner(a.AX, o.AX, m));
  EXPECT_TRUE(SameCorner(a.AY, o.AY, m));
  EXPECT_TRUE(SameCorner(a.AZ, o.AZ, m));
  EXPECT_TRUE(SameCorner(a.WRKY, o.WRKY, m));
  EXPECT_TRUE(SameCorner(a.BX, o.BX, m));
  EXPECT_TRUE(SameCorner(a.BY, o.BY, m));
}

// Gives the payload size of each record up to the end of the file, without the length markers that
// frame it.
std::vector<std::size_t> RecordSizes(const std::filesystem::path& path) {
  UnformattedReader reader(path);
  std::vector<std::size_t> sizes;
  while (auto record = reader.ReadRecord()) sizes.push_back(record->Size());
  return sizes;
}

TEST(StoredBeam, OnlyThePresentComponentsAreWritten) {
  TempDir dir;
  auto context = BeamContext(4, 3, 2, 3, 2);
  context->beamst.AYON = true;
  reference::WriteStoredBeam(dir / "AB.DST", reference::CaptureStoredBeam(*context));
  // Four 4-byte flags; two counts and two lengths; NVIRON; the double CR with the floats XC and
  // YC; then one array of 3 * 2 complex samples of 8 bytes. An absent component leaves no empty
  // record behind.
  EXPECT_EQ(RecordSizes(dir / "AB.DST"), (std::vector<std::size_t>{16, 16, 4, 16, 3 * 2 * 8}));
}

// Names the engine creates are upper case in every mode, and a short name has no blanks.
struct NameCase {
  std::string name;
  // May carry a trailing blank or dot. "QVA." has to lose its dot before the extension is added,
  // or the file would be QVA..DST, and "ABCDE" keeps its first four letters.
  std::string given;
  std::string file;
};

class StoredBeamNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(StoredBeamNames, AreCapitalsWithoutBlanks) {
  EXPECT_EQ(StoredBeamFileName(GetParam().given), GetParam().file);
}

INSTANTIATE_TEST_SUITE_P(Table, StoredBeamNames,
                         ::testing::Values(NameCase{"FourCapitals", "FOCU", "FOCU.DST"},
                                           NameCase{"SmallLetters", "focu", "FOCU.DST"},
                                           NameCase{"MixedCase", "FoCu", "FOCU.DST"},
                                           NameCase{"ThreeLetters", "QVA ", "QVA.DST"},
                                           NameCase{"ShortNameReadBack", "QVA.", "QVA.DST"},
                                           NameCase{"TwoLetters", "AB", "AB.DST"},
                                           NameCase{"LongerNameIsCut", "ABCDE", "ABCD.DST"}),
                         [](const auto& info) { return info.param.name; });

TEST(StoredBeam, RaysAreDroppedWhenTheRunTracesNone) {
  TempDir dir;
  reference::WriteStoredBeam(dir / "R.DST", reference::CaptureStoredBeam(*FullBeam()));
  // The file does hold rays; the last argument says that this run traces none, and it overrides
  // the flag in the file.
  const StoredBeam beam = ReadStoredBeam(dir / "R.DST", 8, false);
  EXPECT_FALSE(beam.RAYSON);
  EXPECT_TRUE(beam.bx.empty() && beam.by.empty());
  // 7 * 5 = 35 samples: the copy is packed to the mesh, not to the 8 by 8 storage, and WRKY is
  // kept although the rays are dropped.
  EXPECT_EQ(beam.wrky.size(), 35u);
}

TEST(StoredBeam, LogicalsAreTestedByTheirLowestBit) {
  TempDir dir;
  // The file is built by hand because the flag values -1 and 2 are the point of the test.
  UnformattedWriter writer(dir / "L.DST");
  const std::int32_t flags[] = {-1, 2, 0, 0};  // all bits set: true; 2: false
  writer.WriteRecord(std::span<const std::int32_t>(flags));
  writer.WriteRecord(UnformattedRecord().AddInt32(1).AddInt32(1).AddReal(1).AddReal(1));
  writer.WriteRecord(UnformattedRecord().AddReal(1));
  writer.WriteRecord(UnformattedRecord().AddDouble(0).AddReal(0).AddReal(0));
  // One sample for the 1 by 1 mesh, and one array record in total. A reader that took the flag 2
  // as true would look for a second array and not find it.
  writer.WriteRecord(UnformattedRecord().AddComplex({1, 2}));
  writer.Commit();
  const StoredBeam beam = ReadStoredBeam(dir / "L.DST", 4, true);
  EXPECT_TRUE(beam.AXON);
  EXPECT_FALSE(beam.AYON);
  EXPECT_EQ(beam.ax, (std::vector<Complex>{{1, 2}}));
}

// Binary mode keeps the bytes as stored, with no translation of line ends, which an exact
// comparison needs.
std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Which components a saved beam has, and whether the reading run traces rays.
struct PresenceCase {
  std::string name;
  bool ax, ay, az, rays;
  bool readWithRays;
};

// Lets the test framework print a case by its name instead of as raw bytes; it is found because it
// shares the namespace of the type.
void PrintTo(const PresenceCase& c, std::ostream* os) { *os << c.name; }

class StoredBeamStreaming : public ::testing::TestWithParam<PresenceCase> {};

// SAVE and READ move the samples between the arrays and the file column by column; the file is
// the same, byte for byte, as the one written from packed copies, and reading it back gives the
// same engine state as reading it whole.
TEST_P(StoredBeamStreaming, SameBytesAndSameBeamAsThroughCopies) {
  const PresenceCase& c = GetParam();
  TempDir dir;
  auto saved = FullBeam();
  BEAMST& b = saved->beamst;
  // Just the flags change. The arrays keep their samples, so a component written against its flag
  // would appear as extra bytes.
  b.AXON = c.ax;
  b.AYON = c.ay;
  b.AZON = c.az;
  b.RAYSON = c.rays;
  reference::WriteStoredBeam(dir / "COPY.DST", reference::CaptureStoredBeam(*saved));
  SaveEngineBeam(dir / "LIVE.DST", *saved);
  // Stops here on a difference, since both readings below use LIVE.DST and would say little about
  // a wrong file.
  ASSERT_EQ(FileBytes(dir / "LIVE.DST"), FileBytes(dir / "COPY.DST"));

  auto whole = BeamContext(8, 2, 2, 1, 1, true);
  reference::CommitStoredBeam(*whole, ReadStoredBeam(dir / "LIVE.DST", 8, c.readWithRays));
  // Starts from the same state as whole, so any difference between the two comes from the way of
  // reading.
  auto streamed = BeamContext(8, 2, 2, 1, 1, true);
  LoadStoredBeam(*streamed, dir / "LIVE.DST", c.readWithRays);
  const BEAMST& w = whole->beamst;
  const BEAMST& r = streamed->beamst;
  EXPECT_EQ(std::make_tuple(r.AXON, r.AYON, r.AZON, r.RAYSON, r.NVIRON, r.CR, r.XC, r.YC),
            std::make_tuple(w.AXON, w.AYON, w.AZON, w.RAYSON, w.NVIRON, w.CR, w.XC, w.YC));
  // Rays survive when the file has them and the run traces them; either one missing clears the
  // flag.
  EXPECT_EQ(r.RAYSON, c.rays && c.readWithRays);
  EXPECT_EQ(std::make_tuple(streamed->mesh.NMAX, streamed->mesh.NMAY, streamed->mesh.LMAX),
            std::make_tuple(7, 5, 31.7f));
  EXPECT_EQ(streamed->bstats.PEAK, whole->bstats.PEAK);
  const EngineArrays& wa = whole->arrays;
  const EngineArrays& ra = streamed->arrays;
  const MESH& mesh = saved->mesh;
  // Arrays of absent components are not compared, because nothing is promised about what they hold
  // after a read.
  if (c.ax) {
    EXPECT_TRUE(SameCorner(ra.AX, saved->arrays.AX, mesh));
  }
  if (c.ay) {
    EXPECT_TRUE(SameCorner(ra.AY, saved->arrays.AY, mesh));
  }
  if (c.az) {
    // WRKY travels with AZ under the one flag AZON, so the two are checked together.
    EXPECT_TRUE(SameCorner(ra.AZ, wa.AZ, mesh) && SameCorner(ra.WRKY, wa.WRKY, mesh));
  }
  // Tests the flag after reading, not c.rays: in RaysDroppedByTheRun the file has rays that were
  // never loaded.
  if (r.RAYSON) {
    EXPECT_TRUE(SameCorner(ra.BX, wa.BX, mesh) && SameCorner(ra.BY, wa.BY, mesh));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, StoredBeamStreaming,
    ::testing::Values(PresenceCase{"OnlyAX", true, false, false, false, true},
                      PresenceCase{"OnlyAY", false, true, false, false, true},
                      PresenceCase{"WithZ", true, true, true, false, true},
                      PresenceCase{"Everything", true, true, true, true, true},
                      PresenceCase{"RaysDroppedByTheRun", true, false, true, true, false},
                      PresenceCase{"NoComponent", false, false, false, false, true}),
    [](const auto& info) { return info.param.name; });

// A damaged copy of a good file, and what the refusal must say.
struct Damage {
  const char* name;
  // Takes the bytes of the good file by value and returns the damaged ones, so each case starts
  // from an undamaged copy.
  std::function<std::string(std::string)> damage;
  StoredBeamError::Kind kind;
  const char* mentions;
};

// Byte offsets in a file: the AZON flag of record 1, NMAX of record 2 and NVIRON of record 3
// (each record framed by two 4-byte markers).
constexpr std::size_t kAzonFlag = 4 + 8;
// Record 1 takes 4 + 16 + 4 = 24 bytes and record 2 as many, so its values start at 28: NMAX
// there, NMAY at +4 and LMAX at +8. NVIRON follows at 48 + 4 = 52.
constexpr std::size_t kMeshValue = 24 + 4;
constexpr std::size_t kEnvironment = 48 + 4;

// Writes the value low byte first, so -3 becomes fd ff ff ff. An offset past the end throws
// through at() instead of quietly damaging nothing.
std::string Poke(std::string bytes, std::size_t offset, std::int32_t value) {
  for (int i = 0; i < 4; ++i) bytes.at(offset + i) = static_cast<char>((value >> (8 * i)) & 0xff);
  return bytes;
}

std::string PokeReal(std::string bytes, std::size_t offset, float value) {
  std::int32_t bits;
  // Copies the bit pattern; a conversion would store the integer -3 where the file needs the float
  // -3.0.
  std::memcpy(&bits, &value, 4);
  return Poke(std::move(bytes), offset, bits);
}

using K = StoredBeamError::Kind;
// The good file has 140 bytes: 24 + 24 + 12 + 24 for the first four records and 56 for the array.
// Truncated keeps 120 and so cuts inside record 5, while MissingArrays keeps 84, ending exactly
// between records. The count 9 exceeds both the NDIM of 4 used when reading whole and the 8 of the
// beam in the arrays, and is the one case with its own kind, kTooLarge.
const Damage kDamages[] = {
    {"Truncated", [](std::string b) { return b.substr(0, b.size() - 20); }, K::kUnreadable,
     "truncated"},
    {"MissingArrays", [](std::string b) { return b.substr(0, 4 + 16 + 4 + 2 * (8 + 16) + 12); },
     K::kUnreadable, "ends before record 5"},
    {"FlagsAskForMore",
     [](std::string b) { return Poke(std::move(b), kAzonFlag, 1); },  // no Z records follow
     K::kUnreadable, "record 5"},
    {"ZeroSize", [](std::string b) { return Poke(std::move(b), kMeshValue, 0); }, K::kUnreadable,
     "NMAX=0"},
    {"NegativeSize", [](std::string b) { return Poke(std::move(b), kMeshValue + 4, -3); },
     K::kUnreadable, "NMAY=-3"},
    {"LargerThanNdim", [](std::string b) { return Poke(std::move(b), kMeshValue, 9); },
     K::kTooLarge, "NDIM=4"},
    {"NegativeLength", [](std::string b) { return PokeReal(std::move(b), kMeshValue + 8, -3); },
     K::kUnreadable, "LMAX="},
    {"ZeroEnvironment", [](std::string b) { return PokeReal(std::move(b), kEnvironment, 0); },
     K::kUnreadable, "NVIRON="},
};

void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

class StoredBeamRefusal : public ::testing::TestWithParam<Damage> {};

TEST_P(StoredBeamRefusal, NamesTheFault) {
  TempDir dir;
  auto context = BeamContext(4, 3, 2, 3, 2);
  context->beamst.AXON = true;
  reference::WriteStoredBeam(dir / "GOOD.DST", reference::CaptureStoredBeam(*context));
  std::ifstream in(dir / "GOOD.DST", std::ios::binary);
  const std::string good((std::istreambuf_iterator<char>(in)), {});
  // The temporary stream is destroyed at the end of this statement, which closes the file before
  // it is read.
  std::ofstream(dir / "BAD.DST", std::ios::binary) << GetParam().damage(good);

  try {
    ReadStoredBeam(dir / "BAD.DST", 4, true);
    // Reached when nothing was thrown. An exception of another type passes the handler below and
    // fails the test as well.
    FAIL() << "accepted";
  } catch (const StoredBeamError& error) {
    EXPECT_EQ(error.kind(), GetParam().kind);
    EXPECT_NE(std::string(error.what()).find(GetParam().mentions), std::string::npos)
        << error.what();
    EXPECT_NE(std::string(error.what()).find("BAD.DST"), std::string::npos) << error.what();
  }
}

// The same damaged files, read straight into the engine: the present beam stays as it was.
TEST_P(StoredBeamRefusal, LeavesThePresentBeamWhenReadIntoTheArrays) {
  TempDir dir;
  auto context = BeamContext(4, 3, 2, 3, 2);
  context->beamst.AXON = true;
  reference::WriteStoredBeam(dir / "GOOD.DST", reference::CaptureStoredBeam(*context));
  std::ofstream(dir / "BAD.DST", std::ios::binary)
      << GetParam().damage(FileBytes(dir / "GOOD.DST"));

  auto present = FullBeam();
  const auto before = FullBeam();
  // Truncated and MissingArrays have four sound records before the fault, so the loader has to
  // find it before it changes flags, mesh or samples.
  EXPECT_THROW(LoadStoredBeam(*present, dir / "BAD.DST", true), StoredBeamError);
  const BEAMST& b = present->beamst;
  EXPECT_TRUE(b.AXON && b.AYON && b.AZON && b.RAYSON);
  EXPECT_EQ(std::make_tuple(present->mesh.NMAX, present->mesh.NMAY), std::make_tuple(7, 5));
  const EngineArrays& a = present->arrays;
  const EngineArrays& o = before->arrays;
  EXPECT_TRUE(SameCorner(a.AX, o.AX, before->mesh) && SameCorner(a.AY, o.AY, before->mesh) &&
              SameCorner(a.AZ, o.AZ, before->mesh) && SameCorner(a.BY, o.BY, before->mesh));
}

INSTANTIATE_TEST_SUITE_P(Damages, StoredBeamRefusal, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StoredBeam, AMissingFileIsUnreadable) {
  TempDir dir;
  // A file that does not exist gives the same exception type as a damaged one, so one handler
  // serves both.
  EXPECT_THROW(ReadStoredBeam(dir / "NONE.DST", 4, true), StoredBeamError);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert
