/*
 * Stores the engine's beam in a file of length-checked records and brings it back, together with
 * the file-name dialogue and the fault reports that go with this. The writer and the readers share
 * one layout: flags, mesh, environment, curvature, the Z statistics if present, then one record
 * for each array that the flags announce. Saving streams columns straight from the engine's
 * arrays. Loading goes through the file twice, first to check every record it will need and then
 * to copy the samples, and the mesh and beam records change only after the last array is in. File
 * errors met while reading come out as StoredBeamError, whose kind tells an unopenable file from
 * an unreadable or too large one.
 */
#include "engine/waveoptics/stored_beam.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "common/text.h"
#include "engine/core/command_readers.h"
#include "engine/core/file_name_check.h"
#include "engine/core/message_catalogue.h"
#include "engine/core/session_files.h"
#include "engine/platform/console.h"
#include "engine/platform/file_lookup.h"
#include "engine/platform/fortran_format.h"
#include "engine/platform/unformatted_file.h"
#include "engine/waveoptics/mesh_geometry.h"
#include "engine/waveoptics/stored_beam_reference.h"

namespace lumavert {
namespace {

using Kind = StoredBeamError::Kind;

std::size_t CornerSize(int nmax, int nmay) {
  // Both factors are widened before the product, because int could overflow: 50000 x 50000 is
  // 2,500,000,000, above the 32-bit limit of 2,147,483,647.
  return static_cast<std::size_t>(nmax) * static_cast<std::size_t>(nmay);
}

// Packs the used corner without gaps, column after column. With nmax = 3 and nmay = 2 the order is
// (1,1), (2,1), (3,1), (1,2), (2,2), (3,2), the same order in which the file holds an array.
std::vector<Complex> PackCorner(const ComplexArray& source, int nmax, int nmay) {
  std::vector<Complex> samples;
  samples.reserve(CornerSize(nmax, nmay));
  for (int k = 1; k <= nmay; ++k) {
    const Complex* column = source.column(k);
    samples.insert(samples.end(), column, column + nmax);
  }
  return samples;
}

// Reads the records of one file in order, naming the file and record in every refusal.
class DstRecords {
 public:
  // Open is static because it runs while reader_ is still being constructed; it gives a failed
  // opening its own error kind.
  explicit DstRecords(const std::filesystem::path& path) : reader_(Open(path)) {}

  // The next record, which must hold exactly `bytes` bytes.
  UnformattedRecordView Next(std::size_t bytes, std::string_view contents) {
    // The record is assigned inside the guarded step, so it needs a place outside it. It stays
    // empty at the end of the file, which CheckLength turns into a refusal; the dereference below
    // therefore always finds a record.
    std::optional<UnformattedRecordView> record;
    Guarded([&] { record = reader_.ReadRecord(); });
    CheckLength(record ? std::optional<std::size_t>(record->Size()) : std::nullopt, bytes,
                contents);
    return std::move(*record);
  }

  std::vector<Complex> Corner(int nmax, int nmay, std::string_view contents) {
    // The whole record is allocated before its length is known, so nmax and nmay must already have
    // passed the checks of ReadBeamHead.
    std::vector<Complex> samples(CornerSize(nmax, nmay));
    Guarded([&] {
      Begin(samples.size() * sizeof(Complex), contents);
      reader_.ReadComplexes(samples);
      reader_.EndRecord();
    });
    return samples;
  }

  // The same record read column by column into the leading corner of `target`.
  void CornerInto(ComplexArray& target, int nmax, int nmay, std::string_view contents) {
    // The file's record is packed to nmax samples per column, while the next column of the target
    // need not begin right after the nmax-th sample. One read per column puts each in its place.
    Guarded([&] {
      Begin(CornerSize(nmax, nmay) * sizeof(Complex), contents);
      for (int k = 1; k <= nmay; ++k) {
        reader_.ReadComplexes(std::span<Complex>(target.column(k), static_cast<std::size_t>(nmax)));
      }
      reader_.EndRecord();
    });
  }

  // Steps over the next record, which must hold exactly `bytes` bytes.
  void Skip(std::size_t bytes, std::string_view contents) {
    // Checks a record as strictly as Next does but keeps none of its contents, which lets
    // LoadStoredBeam verify a file without room for its arrays.
    std::optional<std::size_t> length;
    Guarded([&] { length = reader_.SkipRecord(); });
    CheckLength(length, bytes, contents);
  }

  // Never returns, and the callers rely on it: they go on to use lengths and sizes that would be
  // invalid had the refusal not thrown.
  [[noreturn]] void Refuse(const std::string& problem, Kind kind = Kind::kUnreadable) const {
    throw StoredBeamError(kind, "Stored beam " + reader_.Path().string() + " " + problem);
  }

 private:
  // Runs one reading step and turns a FileError into a StoredBeamError of kind kUnreadable, so
  // that callers have a single type to catch.
  template <typename Step>
  static void Guarded(const Step& step) {
    try {
      step();
    } catch (const FileError& error) {
      throw StoredBeamError(Kind::kUnreadable, error.what());
    }
  }

  // The record just begun (or the end of the file, nothing) must hold exactly `bytes` bytes.
  void CheckLength(std::optional<std::size_t> length, std::size_t bytes,
                   std::string_view contents) const {
    // At the end of the file no record was begun, so one is added to the reader's count and the
    // message names the record that was wanted. If the file stops after record 4, the refusal
    // speaks of record 5.
    const int number = reader_.RecordNumber() + (length ? 0 : 1);
    if (!length) {
      Refuse("ends before record " + std::to_string(number) + " (" + std::string(contents) + ")");
    }
    if (*length != bytes) {
      Refuse("record " + std::to_string(number) + " (" + std::string(contents) + ") holds " +
             std::to_string(*length) + " bytes where " + std::to_string(bytes) + " are expected");
    }
  }

  void Begin(std::size_t bytes, std::string_view contents) {
    CheckLength(reader_.BeginRecord(), bytes, contents);
  }

  // Kept apart from Guarded because a failure here means kUnopenable, which ReportStoredBeamFault
  // words differently from a file that opens but cannot be read.
  static UnformattedReader Open(const std::filesystem::path& path) {
    try {
      return UnformattedReader(path);
    } catch (const FileError& error) {
      throw StoredBeamError(Kind::kUnopenable, error.what());
    }
  }

  UnformattedReader reader_;
};

// The engine keeps true with all bits set and gfortran with 1; the lowest bit decides.
bool TakeStoredLogical(UnformattedRecordView& record) { return (record.TakeInt32() & 1) != 0; }

// The comparison alone would let infinity through; isfinite rejects it, and NaN as well.
bool PositiveAndFinite(float value) { return std::isfinite(value) && value > 0.0f; }

// The array records of a file in their order: whether each is there, and what it holds.
struct CornerRecord {
  // Off means that the file has no record for this array, not an empty one.
  bool on;
  std::string_view contents;
};
constexpr std::size_t kCornerRecords = 6;

// The order here is the order of the records in the file. Each list of arrays or sample vectors
// indexed alongside it must keep the same order, or samples would land in the wrong array. AZON
// governs two records and so does RAYSON.
std::array<CornerRecord, kCornerRecords> CornerRecords(const StoredBeam& beam) {
  return {{{beam.AXON, "AX"},
           {beam.AYON, "AY"},
           {beam.AZON, "AZ"},
           {beam.AZON, "intensity with Z"},
           {beam.RAYSON, "rays RX, RY"},
           {beam.RAYSON, "rays RZ, R0"}}};
}

// The engine's arrays in the order of CornerRecords.
std::array<const ComplexArray*, kCornerRecords> EngineCorners(const EngineArrays& a) {
  return {&a.AX, &a.AY, &a.AZ, &a.WRKY, &a.BX, &a.BY};
}

// Writes a whole file: the records of `beam` before its arrays, then each array present as one
// record, written column by column from `column(i, k)` (column k of the i-th corner record,
// NMAX values), so that no copy of an array is made.
template <typename ColumnOf>
void WriteBeamFile(const std::filesystem::path& path, const StoredBeam& beam,
                   const ColumnOf& column) {
  // Commit is reached only when every record has been written; an exception on the way leaves this
  // function without it.
  UnformattedWriter writer(path);
  writer.WriteRecord(UnformattedRecord()
                         .AddLogical(beam.AXON)
                         .AddLogical(beam.AYON)
                         .AddLogical(beam.AZON)
                         .AddLogical(beam.RAYSON));
  writer.WriteRecord(
      UnformattedRecord().AddInt32(beam.NMAX).AddInt32(beam.NMAY).AddReal(beam.LMAX).AddReal(
          beam.LMAY));
  writer.WriteRecord(UnformattedRecord().AddReal(beam.NVIRON));
  // One double and two reals make the 16 bytes that ReadBeamHead demands; a change to any record
  // here needs the same change there.
  writer.WriteRecord(UnformattedRecord().AddDouble(beam.CR).AddReal(beam.XC).AddReal(beam.YC));
  if (beam.AZON) {
    writer.WriteRecord(UnformattedRecord()
                           .AddReal(beam.FLUX)
                           .AddReal(beam.ZPOWER)
                           .AddReal(beam.PEAK)
                           .AddReal(beam.XPEAK)
                           .AddReal(beam.YPEAK));
  }
  // Widened once here because each column is handed over as a pointer with an unsigned count.
  const std::size_t nmax = static_cast<std::size_t>(beam.NMAX);
  const std::array<CornerRecord, kCornerRecords> corners = CornerRecords(beam);
  for (std::size_t i = 0; i < kCornerRecords; ++i) {
    if (!corners[i].on) continue;
    // The length is announced before the data, so the loop must deliver exactly NMAY columns of
    // NMAX samples. A 256 x 256 mesh with 8-byte samples announces 524,288 bytes.
    writer.BeginRecord(CornerSize(beam.NMAX, beam.NMAY) * sizeof(Complex));
    for (int k = 1; k <= beam.NMAY; ++k) writer.WriteComplexes({column(i, k), nmax});
    writer.EndRecord();
  }
  writer.Commit();
}

// The records before the arrays, checked: flags, mesh (refused beyond ndim), environment,
// curvature and the Z statistics. Without withRays a stored RAYSON is cleared.
StoredBeam ReadBeamHead(DstRecords& records, int ndim, bool withRays) {
  StoredBeam beam;
  // Values are taken in the order they were written, here and in the records below; swapping two
  // lines would silently swap two values of the same type.
  UnformattedRecordView flags = records.Next(16, "presence flags");
  beam.AXON = TakeStoredLogical(flags);
  beam.AYON = TakeStoredLogical(flags);
  beam.AZON = TakeStoredLogical(flags);
  beam.RAYSON = TakeStoredLogical(flags);

  UnformattedRecordView mesh = records.Next(16, "mesh");
  beam.NMAX = mesh.TakeInt32();
  beam.NMAY = mesh.TakeInt32();
  beam.LMAX = mesh.TakeReal();
  beam.LMAY = mesh.TakeReal();
  const std::string sizes =
      "NMAX=" + std::to_string(beam.NMAX) + ", NMAY=" + std::to_string(beam.NMAY);
  // This must come before any use of CornerSize, where a negative count cast to an unsigned type
  // would become a huge one.
  if (beam.NMAX <= 0 || beam.NMAY <= 0) records.Refuse("has a mesh without points: " + sizes);
  // A mesh of exactly ndim points a side is accepted. The separate kind lets a caller tell a sound
  // but oversized file from a damaged one.
  if (beam.NMAX > ndim || beam.NMAY > ndim) {
    records.Refuse("has a mesh larger than NDIM=" + std::to_string(ndim) + ": " + sizes,
                   Kind::kTooLarge);
  }
  if (!PositiveAndFinite(beam.LMAX) || !PositiveAndFinite(beam.LMAY)) {
    records.Refuse("has mesh lengths that are not positive: LMAX=" + std::to_string(beam.LMAX) +
                   ", LMAY=" + std::to_string(beam.LMAY));
  }

  beam.NVIRON = records.Next(4, "environment").TakeReal();
  if (!PositiveAndFinite(beam.NVIRON)) {
    records.Refuse("has an environment index that is not positive: NVIRON=" +
                   std::to_string(beam.NVIRON));
  }

  UnformattedRecordView curvature = records.Next(16, "curvature");
  beam.CR = curvature.TakeDouble();
  beam.XC = curvature.TakeReal();
  beam.YC = curvature.TakeReal();

  // This record exists only when AZON is set, so reading it regardless would take the first array
  // record for it.
  if (beam.AZON) {
    UnformattedRecordView z = records.Next(20, "Z statistics");
    beam.FLUX = z.TakeReal();
    beam.ZPOWER = z.TakeReal();
    beam.PEAK = z.TakeReal();
    beam.XPEAK = z.TakeReal();
    beam.YPEAK = z.TakeReal();
  }
  // The rays are the last records of the file, so they can be left unread without shifting
  // anything else. With the flag cleared, CornerRecords reports them as absent and the readers
  // stop before them.
  if (!withRays) beam.RAYSON = false;
  return beam;
}

// Everything of a read beam but its arrays becomes the engine's.
void CommitBeamHead(EngineContext& context, const StoredBeam& beam) {
  // Called by LoadStoredBeam after the arrays are filled, since these flags are what declare the
  // samples present.
  BEAMST& beamst = context.beamst;
  beamst.AXON = beam.AXON;
  beamst.AYON = beam.AYON;
  beamst.AZON = beam.AZON;
  beamst.RAYSON = beam.RAYSON;
  beamst.NVIRON = beam.NVIRON;
  beamst.CR = beam.CR;
  beamst.XC = beam.XC;
  beamst.YC = beam.YC;
  beamst.vectorField = false;  // the file does not say; the beam is taken as a new one
  context.mesh.Set(beam.NMAX, beam.NMAY, beam.LMAX, beam.LMAY);
  // Without a Z component the file carries no statistics, and the engine's present ones stay as
  // they are.
  if (beam.AZON) {
    BSTATS& bstats = context.bstats;
    bstats.FLUX = beam.FLUX;
    bstats.ZPOWER = beam.ZPOWER;
    bstats.PEAK = beam.PEAK;
    bstats.XPEAK = beam.XPEAK;
    bstats.YPEAK = beam.YPEAK;
  }
}

}  // namespace

std::string StoredBeamFileName(std::string_view name) { return ShortFileName(name, ".DST"); }

// Tries the name as given first, then the name filled with spaces to four characters before the
// dot: "AB.DST" has its dot at 2, so two spaces go in after "AB". If neither exists the unpadded
// name is returned, so a later error shows that one.
std::string ReadableStoredBeamName(const EngineContext& context, const std::string& file) {
  if (FindExistingPath(SessionPath(context, file))) return file;
  const std::size_t dot = file.rfind('.');
  if (dot == std::string::npos || dot >= 4) return file;
  const std::string padded = file.substr(0, dot) + std::string(4 - dot, ' ') + file.substr(dot);
  return FindExistingPath(SessionPath(context, padded)) ? padded : file;
}

namespace {

// The present beam as it would be stored, without its arrays.
StoredBeam CaptureStoredBeamHead(const EngineContext& context) {
  const MESH& mesh = context.mesh;
  const BEAMST& beamst = context.beamst;
  const BSTATS& bstats = context.bstats;
  const EngineArrays& arrays = context.arrays;
  StoredBeam beam;
  beam.AXON = beamst.AXON;
  beam.AYON = beamst.AYON;
  beam.AZON = beamst.AZON;
  // Rays are stored only if both arrays cover the mesh, because the writer will read NMAX samples
  // from each of NMAY columns of them.
  beam.RAYSON = beamst.RAYSON && CornerFits(arrays.BX, mesh) && CornerFits(arrays.BY, mesh);
  beam.NMAX = mesh.NMAX;
  beam.NMAY = mesh.NMAY;
  beam.LMAX = mesh.LMAX;
  beam.LMAY = mesh.LMAY;
  beam.NVIRON = beamst.NVIRON;
  beam.CR = beamst.CR;
  beam.XC = beamst.XC;
  beam.YC = beamst.YC;
  // Captured whether or not there is a Z component; the writer leaves them out when AZON is off.
  beam.FLUX = bstats.FLUX;
  beam.ZPOWER = bstats.ZPOWER;
  beam.PEAK = bstats.PEAK;
  beam.XPEAK = bstats.XPEAK;
  beam.YPEAK = bstats.YPEAK;
  return beam;
}

}  // namespace

void SaveEngineBeam(const std::filesystem::path& path, const EngineContext& context) {
  // Indexed by the writer's record number, so the columns go to the file directly from the
  // engine's memory.
  const std::array<const ComplexArray*, kCornerRecords> arrays = EngineCorners(context.arrays);
  WriteBeamFile(path, CaptureStoredBeamHead(context),
                [&](std::size_t i, int k) -> const Complex* { return arrays[i]->column(k); });
}

StoredBeam ReadStoredBeam(const std::filesystem::path& path, int ndim, bool withRays) {
  DstRecords records(path);
  StoredBeam beam = ReadBeamHead(records, ndim, withRays);
  const std::array<std::vector<Complex>*, kCornerRecords> samples = {
      &beam.ax, &beam.ay, &beam.az, &beam.wrky, &beam.bx, &beam.by};
  // Taken after the head, so that a RAYSON cleared for withRays = false counts. The vectors of
  // absent arrays stay empty.
  const std::array<CornerRecord, kCornerRecords> corners = CornerRecords(beam);
  for (std::size_t i = 0; i < kCornerRecords; ++i) {
    if (corners[i].on) *samples[i] = records.Corner(beam.NMAX, beam.NMAY, corners[i].contents);
  }
  return beam;
}

void LoadStoredBeam(EngineContext& context, const std::filesystem::path& path, bool withRays) {
  const int ndim = context.sizes.NDIM;
  StoredBeam beam;
  {
    // The whole file is checked before the first sample reaches the arrays.
    DstRecords records(path);
    // A refusal in this first pass leaves the function before anything of the engine was touched,
    // so the present beam survives a bad file.
    beam = ReadBeamHead(records, ndim, withRays);
    const std::size_t bytes = CornerSize(beam.NMAX, beam.NMAY) * sizeof(Complex);
    for (const CornerRecord& corner : CornerRecords(beam)) {
      if (corner.on) records.Skip(bytes, corner.contents);
    }
  }
  EngineArrays& arrays = context.arrays;
  const std::array<ComplexArray*, kCornerRecords> targets = {&arrays.AX,   &arrays.AY, &arrays.AZ,
                                                             &arrays.WRKY, &arrays.BX, &arrays.BY};
  try {
    DstRecords records(path);
    // Read again only to bring the new reader to the first array record; the values used are those
    // of the first pass.
    ReadBeamHead(records, ndim, withRays);
    const std::array<CornerRecord, kCornerRecords> corners = CornerRecords(beam);
    for (std::size_t i = 0; i < kCornerRecords; ++i) {
      if (corners[i].on) {
        records.CornerInto(*targets[i], beam.NMAX, beam.NMAY, corners[i].contents);
      }
    }
  } catch (const StoredBeamError& error) {
    // The file changed or failed after it was checked: the arrays hold part of it, so the mesh
    // holds no beam any more.
    BEAMST& beamst = context.beamst;
    // The mesh and the other beam records still describe the former beam, but its samples may be
    // partly overwritten, so no component may count as present.
    beamst.AXON = beamst.AYON = beamst.AZON = beamst.RAYSON = false;
    throw StoredBeamError(StoredBeamError::Kind::kUnreadable,
                          std::string(error.what()) + "; the beam in the mesh is lost");
  }
  CommitBeamHead(context, beam);
}

std::string AskShortFileName(EngineContext& context, std::string_view prompt,
                             std::string_view extension) {
  Console& console = *context.io.console;
  // Outside interactive mode the name comes from the command input and is echoed, so the dialogue
  // reads as if it had been typed.
  if (!context.modes.INTERACTIVE) {
    console.Write(Window::kDialogue, prompt);
    const std::string name = ReadCommandText(context, 4);
    console.WriteRecord(Window::kDialogue, name);
    const std::string file = ShortFileName(name, extension);
    AcceptFileName(context, file, extension);
    return file;
  }
  // A blank answer comes back as no name, and here that only repeats the question; this function
  // has no way to report a cancelled choice.
  for (;;) {
    if (std::optional<std::string> file = AskTypedFileName(context, prompt, extension)) {
      return *file;
    }
  }
}

std::optional<std::string> AskTypedFileName(EngineContext& context, std::string_view prompt,
                                            std::string_view extension) {
  Console& console = *context.io.console;
  for (;;) {
    console.Write(Window::kDialogue, prompt);
    // Only the first four characters count, so "BEAM12" becomes "BEAM". An empty line is no
    // problem for substr at position 0.
    const std::string name = console.ReadKeyboard().substr(0, 4);
    // Blank input gives the caller nothing to open and ends the dialogue, whereas a name that is
    // not accepted asks again.
    if (OnlySpaces(name)) return std::nullopt;
    std::string file = ShortFileName(name, extension);
    if (AcceptFileName(context, file, extension)) return file;
  }
}

std::string AskStoredBeamName(EngineContext& context, std::string_view prompt) {
  return AskShortFileName(context, prompt, ".DST");
}

void ReportStoredBeamFault(EngineContext& context, std::string_view headline,
                           std::string_view fileName, std::string_view reason) {
  // The lines are built once and then sent to both the dialogue window and the log, so the two
  // agree. An empty reason drops its line instead of leaving a blank one.
  std::vector<std::string> records = {
      "", FormatRecord("5X, \"ERROR: \", A, 1X, A", {headline, fileName})};
  if (!reason.empty()) records.push_back("     " + std::string(reason));
  records.push_back("     " + std::string(36, '*'));
  for (const std::string& record : records) {
    context.io.console->WriteRecord(Window::kDialogue, record);
    LogRecord(context, record);
  }
}

void ReportStoredBeamFault(EngineContext& context, const StoredBeamError& error,
                           std::string_view fileName) {
  // Every kind except kUnopenable counts as a reading fault, a mesh that is too large included.
  const bool opened = error.kind() != StoredBeamError::Kind::kUnopenable;
  ReportStoredBeamFault(context, opened ? "Cannot read the file" : "Cannot open the file", fileName,
                        error.what());
}

void AfterStoredBeamFault(EngineContext& context) {
  if (!context.modes.INTERACTIVE) EndSession(context, kExitFatalInput);
  ShowMessage(context, 100);
}

void PlaceCorner(const std::vector<Complex>& samples, int nmax, int nmay, ComplexArray& target) {
  for (int k = 1; k <= nmay; ++k) {
    // Columns are numbered from 1 but samples from 0: with nmax = 4, column 3 starts at sample 8.
    // The vector must hold nmax * nmay samples and the target at least that corner.
    const Complex* column = samples.data() + static_cast<std::size_t>(k - 1) * nmax;
    std::copy(column, column + nmax, target.column(k));
  }
}

// The reference twins of SaveEngineBeam and LoadStoredBeam (stored_beam_reference.h): they
// share the record layout above, and the engine never calls them.
namespace reference {

StoredBeam CaptureStoredBeam(const EngineContext& context) {
  // The head comes first because its flags and mesh decide which arrays are packed and how much of
  // each.
  StoredBeam beam = CaptureStoredBeamHead(context);
  const auto pack = [&beam](bool on, const ComplexArray& a) {
    return on ? PackCorner(a, beam.NMAX, beam.NMAY) : std::vector<Complex>{};
  };
  const EngineArrays& arrays = context.arrays;
  beam.ax = pack(beam.AXON, arrays.AX);
  beam.ay = pack(beam.AYON, arrays.AY);
  beam.az = pack(beam.AZON, arrays.AZ);
  beam.wrky = pack(beam.AZON, arrays.WRKY);
  beam.bx = pack(beam.RAYSON, arrays.BX);
  beam.by = pack(beam.RAYSON, arrays.BY);
  return beam;
}

void WriteStoredBeam(const std::filesystem::path& path, const StoredBeam& beam) {
  const std::array<const std::vector<Complex>*, kCornerRecords> samples = {
      &beam.ax, &beam.ay, &beam.az, &beam.wrky, &beam.bx, &beam.by};
  const std::array<CornerRecord, kCornerRecords> corners = CornerRecords(beam);
  // All sizes are checked before the writer is created, so a beam that does not fit its mesh never
  // gets as far as the file.
  for (std::size_t i = 0; i < kCornerRecords; ++i) {
    if (corners[i].on && samples[i]->size() != CornerSize(beam.NMAX, beam.NMAY)) {
      throw FileError("stored beam: an array does not fit its mesh");
    }
  }
  WriteBeamFile(path, beam, [&](std::size_t i, int k) {
    return samples[i]->data() + static_cast<std::size_t>(k - 1) * beam.NMAX;
  });
}

void CommitStoredBeam(EngineContext& context, const StoredBeam& beam) {
  // No file is read here, so the head can go first, unlike in LoadStoredBeam. Arrays the beam
  // lacks keep their old samples, with their flags now off.
  CommitBeamHead(context, beam);
  const std::array<const std::vector<Complex>*, kCornerRecords> samples = {
      &beam.ax, &beam.ay, &beam.az, &beam.wrky, &beam.bx, &beam.by};
  const std::array<ComplexArray*, kCornerRecords> targets = {
      &context.arrays.AX,   &context.arrays.AY, &context.arrays.AZ,
      &context.arrays.WRKY, &context.arrays.BX, &context.arrays.BY};
  const std::array<CornerRecord, kCornerRecords> corners = CornerRecords(beam);
  for (std::size_t i = 0; i < kCornerRecords; ++i) {
    if (corners[i].on) PlaceCorner(*samples[i], beam.NMAX, beam.NMAY, *targets[i]);
  }
}

}  // namespace reference

}  // namespace lumavert
