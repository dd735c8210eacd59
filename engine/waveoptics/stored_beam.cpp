#include "engine/waveoptics/stored_beam.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "engine/core/command_readers.h"
#include "engine/core/file_name_check.h"
#include "engine/core/message_catalogue.h"
#include "engine/core/session_files.h"
#include "engine/platform/console.h"
#include "engine/platform/file_lookup.h"
#include "engine/platform/fortran_format.h"
#include "engine/platform/unformatted_file.h"
#include "engine/waveoptics/mesh_geometry.h"

namespace lumavert {
namespace {

using Kind = StoredBeamError::Kind;

std::size_t CornerSize(int nmax, int nmay) {
  return static_cast<std::size_t>(nmax) * static_cast<std::size_t>(nmay);
}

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
  explicit DstRecords(const std::filesystem::path& path) : reader_(Open(path)) {}

  // The next record, which must hold exactly `bytes` bytes.
  UnformattedRecordView Next(std::size_t bytes, std::string_view contents) {
    std::optional<UnformattedRecordView> record;
    try {
      record = reader_.ReadRecord();
    } catch (const FileError& error) {
      throw StoredBeamError(Kind::kUnreadable, error.what());
    }
    const int number = reader_.RecordNumber() + (record ? 0 : 1);
    if (!record)
      Refuse("ends before record " + std::to_string(number) + " (" + std::string(contents) + ")");
    if (record->Size() != bytes) {
      Refuse("record " + std::to_string(number) + " (" + std::string(contents) + ") holds " +
             std::to_string(record->Size()) + " bytes where " + std::to_string(bytes) +
             " are expected");
    }
    return std::move(*record);
  }

  std::vector<Complex> Corner(int nmax, int nmay, std::string_view contents) {
    std::vector<Complex> samples(CornerSize(nmax, nmay));
    Next(samples.size() * sizeof(Complex), contents).TakeComplexes(samples);
    return samples;
  }

  [[noreturn]] void Refuse(const std::string& problem, Kind kind = Kind::kUnreadable) const {
    throw StoredBeamError(kind, "Stored beam " + reader_.Path().string() + " " + problem);
  }

 private:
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

bool PositiveAndFinite(float value) { return std::isfinite(value) && value > 0.0f; }

}  // namespace

std::string StoredBeamFileName(std::string_view name) { return ShortFileName(name, ".DST"); }

std::string ReadableStoredBeamName(const EngineContext& context, const std::string& file) {
  if (FindExistingPath(SessionPath(context, file))) return file;
  const std::size_t dot = file.rfind('.');
  if (dot == std::string::npos || dot >= 4) return file;
  const std::string padded = file.substr(0, dot) + std::string(4 - dot, ' ') + file.substr(dot);
  return FindExistingPath(SessionPath(context, padded)) ? padded : file;
}

StoredBeam CaptureStoredBeam(const EngineContext& context) {
  const MESH& mesh = context.mesh;
  const BEAMST& beamst = context.beamst;
  const BSTATS& bstats = context.bstats;
  const EngineArrays& arrays = context.arrays;
  StoredBeam beam;
  beam.AXON = beamst.AXON;
  beam.AYON = beamst.AYON;
  beam.AZON = beamst.AZON;
  beam.RAYSON = beamst.RAYSON && CornerFits(arrays.BX, mesh) && CornerFits(arrays.BY, mesh);
  beam.NMAX = mesh.NMAX;
  beam.NMAY = mesh.NMAY;
  beam.LMAX = mesh.LMAX;
  beam.LMAY = mesh.LMAY;
  beam.NVIRON = beamst.NVIRON;
  beam.CR = beamst.CR;
  beam.XC = beamst.XC;
  beam.YC = beamst.YC;
  beam.FLUX = bstats.FLUX;
  beam.ZPOWER = bstats.ZPOWER;
  beam.PEAK = bstats.PEAK;
  beam.XPEAK = bstats.XPEAK;
  beam.YPEAK = bstats.YPEAK;
  const auto pack = [&mesh](bool on, const ComplexArray& a) {
    return on ? PackCorner(a, mesh.NMAX, mesh.NMAY) : std::vector<Complex>{};
  };
  beam.ax = pack(beam.AXON, arrays.AX);
  beam.ay = pack(beam.AYON, arrays.AY);
  beam.az = pack(beam.AZON, arrays.AZ);
  beam.wrky = pack(beam.AZON, arrays.WRKY);
  beam.bx = pack(beam.RAYSON, arrays.BX);
  beam.by = pack(beam.RAYSON, arrays.BY);
  return beam;
}

void WriteStoredBeam(const std::filesystem::path& path, const StoredBeam& beam) {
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
  writer.WriteRecord(UnformattedRecord().AddDouble(beam.CR).AddReal(beam.XC).AddReal(beam.YC));
  if (beam.AZON) {
    writer.WriteRecord(UnformattedRecord()
                           .AddReal(beam.FLUX)
                           .AddReal(beam.ZPOWER)
                           .AddReal(beam.PEAK)
                           .AddReal(beam.XPEAK)
                           .AddReal(beam.YPEAK));
  }
  const std::size_t size = CornerSize(beam.NMAX, beam.NMAY);
  const auto corner = [&writer, size](bool on, const std::vector<Complex>& samples) {
    if (!on) return;
    if (samples.size() != size) throw FileError("stored beam: an array does not fit its mesh");
    writer.WriteRecord(std::span<const Complex>(samples));
  };
  corner(beam.AXON, beam.ax);
  corner(beam.AYON, beam.ay);
  corner(beam.AZON, beam.az);
  corner(beam.AZON, beam.wrky);
  corner(beam.RAYSON, beam.bx);
  corner(beam.RAYSON, beam.by);
  writer.Commit();
}

StoredBeam ReadStoredBeam(const std::filesystem::path& path, int ndim, bool withRays) {
  DstRecords records(path);
  StoredBeam beam;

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
  if (beam.NMAX <= 0 || beam.NMAY <= 0) records.Refuse("has a mesh without points: " + sizes);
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

  if (beam.AZON) {
    UnformattedRecordView z = records.Next(20, "Z statistics");
    beam.FLUX = z.TakeReal();
    beam.ZPOWER = z.TakeReal();
    beam.PEAK = z.TakeReal();
    beam.XPEAK = z.TakeReal();
    beam.YPEAK = z.TakeReal();
  }
  if (!withRays) beam.RAYSON = false;
  const auto corner = [&](bool on, std::string_view contents) {
    return on ? records.Corner(beam.NMAX, beam.NMAY, contents) : std::vector<Complex>{};
  };
  beam.ax = corner(beam.AXON, "AX");
  beam.ay = corner(beam.AYON, "AY");
  beam.az = corner(beam.AZON, "AZ");
  beam.wrky = corner(beam.AZON, "intensity with Z");
  beam.bx = corner(beam.RAYSON, "rays RX, RY");
  beam.by = corner(beam.RAYSON, "rays RZ, R0");
  return beam;
}

std::string AskShortFileName(EngineContext& context, std::string_view prompt,
                             std::string_view extension) {
  Console& console = *context.io.console;
  if (!context.modes.INTERACTIVE) {
    console.Write(Window::kDialogue, prompt);
    const std::string name = ReadCommandText(context, 4);
    console.WriteRecord(Window::kDialogue, name);
    const std::string file = ShortFileName(name, extension);
    AcceptFileName(context, file, extension);
    return file;
  }
  for (;;) {
    console.Write(Window::kDialogue, prompt);
    std::string name = console.ReadKeyboard().substr(0, 4);
    name.resize(4, ' ');
    if (name == "    ") continue;
    const std::string file = ShortFileName(name, extension);
    if (AcceptFileName(context, file, extension)) return file;
  }
}

std::string AskStoredBeamName(EngineContext& context, std::string_view prompt) {
  return AskShortFileName(context, prompt, ".DST");
}

void ReportStoredBeamFault(EngineContext& context, std::string_view headline,
                           std::string_view fileName, std::string_view reason) {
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
    const Complex* column = samples.data() + static_cast<std::size_t>(k - 1) * nmax;
    std::copy(column, column + nmax, target.column(k));
  }
}

void CommitStoredBeam(EngineContext& context, const StoredBeam& beam) {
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
  if (beam.AZON) {
    BSTATS& bstats = context.bstats;
    bstats.FLUX = beam.FLUX;
    bstats.ZPOWER = beam.ZPOWER;
    bstats.PEAK = beam.PEAK;
    bstats.XPEAK = beam.XPEAK;
    bstats.YPEAK = beam.YPEAK;
  }
  EngineArrays& arrays = context.arrays;
  const auto place = [&beam](bool on, const std::vector<Complex>& samples, ComplexArray& target) {
    if (on) PlaceCorner(samples, beam.NMAX, beam.NMAY, target);
  };
  place(beam.AXON, beam.ax, arrays.AX);
  place(beam.AYON, beam.ay, arrays.AY);
  place(beam.AZON, beam.az, arrays.AZ);
  place(beam.AZON, beam.wrky, arrays.WRKY);
  place(beam.RAYSON, beam.bx, arrays.BX);
  place(beam.RAYSON, beam.by, arrays.BY);
}

}  // namespace lumavert
