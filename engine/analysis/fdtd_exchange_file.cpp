/*
 * Reads and writes a light field on a mesh for exchange with an FDTD program, as free-format text
 * or as length-framed binary records. Both forms hold the same sequence: NVIRON, then NMAX, NMAY,
 * LMAX and LMAY, then the Ex samples, then the Ey samples. Reading picks the form from the first
 * bytes, checks the header, sizes the sample arrays from it and fills them, and reports refusals
 * as FdtdImportError. Writing goes through a sink that holds either a record writer or a buffered
 * text file, and the caller must make the calls in the file's order and finish with Commit.
 */
#include "engine/analysis/fdtd_exchange_file.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <optional>

#include "engine/platform/atomic_file.h"
#include "engine/platform/file_lookup.h"
#include "engine/platform/list_directed.h"
#include "engine/platform/printable_text.h"
#include "engine/platform/unformatted_file.h"
#include "engine/platform/whole_file.h"

namespace lumavert {
namespace {

constexpr int kSamplesPerLine = 4;
constexpr std::size_t kLongestToken = 200;

// Without a precision argument, to_chars gives the shortest text that reads back as the same
// float, so the text form loses no digits. It also ignores the locale, so the decimal sign stays a
// point.
std::string Number(float value) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

std::string Number(int value) { return std::to_string(value); }

using Kind = FdtdImportError::Kind;

// Being noreturn, it lets callers dereference an optional straight after the check that calls it.
[[noreturn]] void Refuse(const std::string& what) {
  throw FdtdImportError(Kind::kUnreadable, what);
}

// Free-format values of a text file: separated by blanks, tabs, line ends or commas; a complex
// value is a parenthesised pair.
class FreeFormatSource {
 public:
  explicit FreeFormatSource(std::ifstream& in) : in_(in) {}

  // The next value's text, or nothing at the end of the file.
  std::optional<std::string> Next() {
    int c = in_.get();
    while (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',') {
      if (c == '\n') ++line_;
      c = in_.get();
    }
    if (c == std::char_traits<char>::eof()) return std::nullopt;
    std::string token(1, static_cast<char>(c));
    // An opening parenthesis turns off the separators: blanks, commas and line ends belong to the
    // value until the closing parenthesis, or the end of the file if there is none.
    const bool pair = c == '(';
    for (;;) {
      c = in_.peek();
      if (c == std::char_traits<char>::eof()) break;
      // The separator is only peeked at, so a line end after the value is not yet counted and
      // Line() still names the value's own line.
      if (!pair && (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',')) break;
      in_.get();
      if (c == '\n') ++line_;
      // Characters past the limit are consumed but not kept, which bounds memory on a file that is
      // not text. A pair cut this way has lost its closing parenthesis, so TextSamples refuses it.
      if (token.size() < kLongestToken) token += static_cast<char>(c);
      if (pair && c == ')') break;
    }
    return token;
  }
  // The line where the last value ended; for a pair broken over lines, that is the line of its
  // closing parenthesis.
  int Line() const { return line_; }

 private:
  std::ifstream& in_;
  int line_ = 1;
};

std::string Shown(const std::string& token) {
  return "\"" + PrintableText(token) + (token.size() >= kLongestToken ? "...\"" : "\"");
}

// The slash and the asterisk are refused because list-directed input gives them a meaning of their
// own: 3*1.5 stands for three values and a slash ends the input. Here one token must give exactly
// one value.
template <typename T>
T TextValue(FreeFormatSource& source, const std::string& item, const char* kind) {
  const std::optional<std::string> token = source.Next();
  if (!token) Refuse("the file ends before " + item);
  T value{};
  const ListDirectedResult result = ReadListDirected(*token, value);
  if (!result.ok() || result.filled != 1 || token->find_first_of("/*") != std::string::npos) {
    Refuse(item + " in line " + std::to_string(source.Line()) + ": " + Shown(*token) + " is not " +
           kind);
  }
  return value;
}

void TextSamples(FreeFormatSource& source, const char* name, std::vector<Complex>& samples) {
  for (std::size_t n = 0; n < samples.size(); ++n) {
    const std::string item = std::string(name) + " value " + std::to_string(n + 1);
    const std::optional<std::string> token = source.Next();
    if (!token) Refuse("the file ends before " + item + " of " + std::to_string(samples.size()));
    float re = 0, im = 0;
    bool ok = token->size() >= 2 && token->front() == '(' && token->back() == ')';
    if (ok) {
      std::string inside = token->substr(1, token->size() - 2);
      for (char& c : inside) {
        if (c == '\n' || c == '\r') c = ' ';  // a pair may be broken over lines
      }
      const ListDirectedResult result = ReadListDirected(inside, re, im);
      ok = result.ok() && result.filled == 2 && inside.find_first_of("/*") == std::string::npos;
    }
    if (!ok) {
      Refuse(item + " in line " + std::to_string(source.Line()) + ": " + Shown(*token) +
             " is not a complex number (re,im)");
    }
    samples[n] = Complex(re, im);
  }
}

void CheckHeader(const FdtdImport& data, int ndim) {
  // Written as a negated comparison so that NaN, which fails every comparison, is refused too;
  // isfinite then catches infinity.
  if (!(data.NVIRON > 0) || !std::isfinite(data.NVIRON)) {
    Refuse("NVIRON = " + Number(data.NVIRON) + " is not a positive index");
  }
  if (data.NMAX <= 0 || data.NMAY <= 0) {
    Refuse("NMAX, NMAY = " + Number(data.NMAX) + ", " + Number(data.NMAY) +
           " are not positive sizes");
  }
  if (!(data.LMAX > 0) || !(data.LMAY > 0) || !std::isfinite(data.LMAX) ||
      !std::isfinite(data.LMAY)) {
    Refuse("LMAX, LMAY = " + Number(data.LMAX) + ", " + Number(data.LMAY) +
           " are not positive lengths");
  }
  // Has to come before AllocateSamples: it keeps a huge size in the header from turning into a
  // huge allocation. It has its own kind, so a caller can tell a file that is too large from a
  // damaged one.
  if (data.NMAX > ndim || data.NMAY > ndim) {
    throw FdtdImportError(Kind::kTooLarge, "NMAX, NMAY = " + Number(data.NMAX) + ", " +
                                               Number(data.NMAY) +
                                               " exceed NDIM = " + Number(ndim));
  }
}

void CheckFinite(const std::vector<Complex>& samples, const char* name) {
  for (std::size_t n = 0; n < samples.size(); ++n) {
    if (!std::isfinite(samples[n].real()) || !std::isfinite(samples[n].imag())) {
      Refuse(std::string(name) + " value " + std::to_string(n + 1) + " is not a finite number");
    }
  }
}

void AllocateSamples(FdtdImport& data) {
  // Both factors are widened before multiplying, so the product is not formed in int.
  const auto count = static_cast<std::size_t>(data.NMAX) * static_cast<std::size_t>(data.NMAY);
  data.ex.assign(count, Complex());
  data.ey.assign(count, Complex());
}

// The order of the reads is the file format: each call takes the next value from the source. The
// header is checked before its sizes decide how many samples are expected.
FdtdImport ReadText(const std::filesystem::path& path, int ndim) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw FdtdImportError(Kind::kUnopenable, std::strerror(errno));
  SkipByteOrderMark(in);
  FreeFormatSource source(in);
  FdtdImport data;
  data.form = FdtdFileForm::kAscii;
  data.NVIRON = TextValue<float>(source, "NVIRON", "a number");
  data.NMAX = TextValue<int>(source, "NMAX", "a whole number");
  data.NMAY = TextValue<int>(source, "NMAY", "a whole number");
  data.LMAX = TextValue<float>(source, "LMAX", "a number");
  data.LMAY = TextValue<float>(source, "LMAY", "a number");
  CheckHeader(data, ndim);
  AllocateSamples(data);
  TextSamples(source, "Ex", data.ex);
  TextSamples(source, "Ey", data.ey);
  if (in.bad()) throw FdtdImportError(Kind::kUnreadable, std::strerror(errno));
  return data;
}

// Puts the number together from its lowest byte first, whatever the byte order of the machine: 16,
// 0, 0, 0 gives 16. The sum is unsigned, so a high top byte cannot overflow a signed value.
std::int32_t Int32At(const std::array<unsigned char, 36>& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value * 256 + bytes[at + static_cast<std::size_t>(i)];
  return static_cast<std::int32_t>(value);
}

// True when the file opens with a record of 4 bytes (NVIRON) and one of 16 (the mesh), each with
// its length before and after.
bool FramedAsBinary(const std::filesystem::path& path) {
  // The 36 bytes are 4 + 4 + 4 for the first record and 4 + 16 + 4 for the second, which puts the
  // length marks at 0, 8, 12 and 32. A shorter or unopenable file gives false and goes on to
  // ReadText, which reports the failure.
  std::ifstream in(path, std::ios::binary);
  std::array<unsigned char, 36> head{};
  if (!in.read(reinterpret_cast<char*>(head.data()), head.size())) return false;
  return Int32At(head, 0) == 4 && Int32At(head, 8) == 4 && Int32At(head, 12) == 16 &&
         Int32At(head, 32) == 16;
}

UnformattedRecordView NextRecord(UnformattedReader& reader, const char* name) {
  std::optional<UnformattedRecordView> record = reader.ReadRecord();
  if (!record) Refuse(std::string("the file ends before the record of ") + name);
  return std::move(*record);
}

void BinarySamples(UnformattedReader& reader, const char* name, std::vector<Complex>& samples) {
  std::optional<UnformattedRecordView> record = NextRecord(reader, name);
  // Checked before the samples are taken, so that the record and the mesh agree: a 3 by 2 mesh
  // needs exactly 6 complex values.
  if (record->Size() != samples.size() * sizeof(Complex)) {
    Refuse(std::string("the record of ") + name + " holds " + std::to_string(record->Size()) +
           " bytes, not the " + std::to_string(samples.size() * sizeof(Complex)) +
           " of NMAX*NMAY complex values");
  }
  record->TakeComplexes(samples);
  CheckFinite(samples, name);
}

FdtdImport ReadBinary(const std::filesystem::path& path, int ndim) {
  try {
    UnformattedReader reader(path);
    FdtdImport data;
    data.form = FdtdFileForm::kBinary;
    data.NVIRON = NextRecord(reader, "NVIRON").TakeReal();
    UnformattedRecordView mesh = NextRecord(reader, "the mesh");
    data.NMAX = mesh.TakeInt32();
    data.NMAY = mesh.TakeInt32();
    data.LMAX = mesh.TakeReal();
    data.LMAY = mesh.TakeReal();
    CheckHeader(data, ndim);
    AllocateSamples(data);
    BinarySamples(reader, "Ex", data.ex);
    BinarySamples(reader, "Ey", data.ey);
    return data;
  } catch (const FdtdImportError&) {
    // Passed on unchanged to keep its kind, such as kTooLarge from CheckHeader; only file errors
    // of the reader become kUnreadable below.
    throw;
  } catch (const FileError& error) {
    throw FdtdImportError(Kind::kUnreadable, error.what());
  }
}

}  // namespace

// The constructor fills exactly one of binary and text, and the write methods choose their form by
// testing binary. The pending buffer serves the text form alone.
struct FdtdExportWriter::Sink {
  FdtdFileForm form;
  std::optional<UnformattedWriter> binary;
  std::optional<AtomicFile> text;
  std::string pending;

  void Flush(bool always) {
    // Text gathers until it reaches 1 MiB (2^20 bytes), so that small values do not each cost a
    // write; Commit passes true to push out the rest.
    if (!text || (!always && pending.size() < (1u << 20))) return;
    text->Write(pending);
    pending.clear();
  }
};

FdtdExportWriter::FdtdExportWriter(const std::filesystem::path& path, FdtdFileForm form)
    : sink_(std::make_unique<Sink>()) {
  sink_->form = form;
  if (form == FdtdFileForm::kBinary) {
    sink_->binary.emplace(path);
  } else {
    sink_->text.emplace(path);
  }
}

// Defined here, where Sink is complete, because the unique_ptr needs the full type to delete it.
// It does not flush: text still pending without a Commit is dropped.
FdtdExportWriter::~FdtdExportWriter() = default;

void FdtdExportWriter::WriteReal(float value) {
  if (sink_->binary) {
    sink_->binary->WriteRecord(UnformattedRecord().AddReal(value));
    return;
  }
  sink_->pending += Number(value) + "\n";
  sink_->Flush(false);
}

void FdtdExportWriter::WriteGrid(int nx, int ny, float lx, float ly) {
  if (sink_->binary) {
    sink_->binary->WriteRecord(
        UnformattedRecord().AddInt32(nx).AddInt32(ny).AddReal(lx).AddReal(ly));
    return;
  }
  sink_->pending += Number(nx) + " " + Number(ny) + " " + Number(lx) + " " + Number(ly) + "\n";
  sink_->Flush(false);
}

// In binary one call makes one record, and the reader wants a whole component in one record, so Ex
// and Ey must each be passed in a single call.
void FdtdExportWriter::WriteSamples(std::span<const Complex> samples) {
  if (sink_->binary) {
    sink_->binary->WriteRecord(samples);
    return;
  }
  for (std::size_t n = 0; n < samples.size(); ++n) {
    sink_->pending += "(" + Number(samples[n].real()) + "," + Number(samples[n].imag()) + ")";
    // A line ends after every fourth sample and after the last: 6 samples give lines of 4 and 2.
    // Each call therefore starts the next component on a new line.
    sink_->pending += (n + 1) % kSamplesPerLine == 0 || n + 1 == samples.size() ? "\n" : " ";
    sink_->Flush(false);
  }
}

// The buffered text must reach the file before the file is committed, or its tail would be
// missing.
void FdtdExportWriter::Commit() {
  if (sink_->binary) {
    sink_->binary->Commit();
    return;
  }
  sink_->Flush(true);
  sink_->text->Commit();
}

FdtdImport ReadFdtdImport(const std::filesystem::path& path, int ndim) {
  const std::optional<std::filesystem::path> found = FindExistingPath(path);
  if (!found) throw FdtdImportError(Kind::kUnopenable, "it does not exist");
  std::error_code code;
  // With an error code the test does not throw; if it fails it gives false, and the readers then
  // report what is wrong with the path.
  if (std::filesystem::is_directory(*found, code)) {
    throw FdtdImportError(Kind::kUnopenable, "it is a directory");
  }
  return FramedAsBinary(*found) ? ReadBinary(*found, ndim) : ReadText(*found, ndim);
}

// Builds in memory the same layout that the writer puts in a file, in the order the readers
// expect.
std::string FdtdImportText(const FdtdImport& data, FdtdFileForm form) {
  if (form == FdtdFileForm::kBinary) {
    std::string bytes;
    const auto record = [&bytes](const std::string& body) {
      const auto size = static_cast<std::uint32_t>(body.size());
      std::string marker;
      // The length goes out lowest byte first, as Int32At reads it: the 16 bytes of the mesh are
      // marked 16, 0, 0, 0 before and after the body.
      for (int i = 0; i < 4; ++i) marker += static_cast<char>((size >> (8 * i)) & 0xFF);
      bytes += marker + body + marker;
    };
    record(UnformattedRecord().AddReal(data.NVIRON).Bytes());
    record(UnformattedRecord()
               .AddInt32(data.NMAX)
               .AddInt32(data.NMAY)
               .AddReal(data.LMAX)
               .AddReal(data.LMAY)
               .Bytes());
    record(UnformattedRecord().AddComplexes(data.ex).Bytes());
    record(UnformattedRecord().AddComplexes(data.ey).Bytes());
    return bytes;
  }
  std::string text = Number(data.NVIRON) + "\n" + Number(data.NMAX) + " " + Number(data.NMAY) +
                     " " + Number(data.LMAX) + " " + Number(data.LMAY) + "\n";
  for (const std::vector<Complex>* samples : {&data.ex, &data.ey}) {
    for (std::size_t n = 0; n < samples->size(); ++n) {
      text += "(" + Number((*samples)[n].real()) + "," + Number((*samples)[n].imag()) + ")";
      text += (n + 1) % kSamplesPerLine == 0 || n + 1 == samples->size() ? "\n" : " ";
    }
  }
  return text;
}

}  // namespace lumavert
