/*
 * Reads and writes object files: a header with NX, NY, LX, LY and then FRQMAX, followed by NY rows
 * of NX complex samples, either as Fortran unformatted records or as list-directed text. Opening
 * tries the binary form first and then the text form; the source that managed to read the header
 * is kept, standing at the first row. ReadRows continues from there, and as the sources move only
 * forward, a reader gives its rows once. The writer puts out the same sequence of records and ends
 * with a commit.
 */
#include "engine/elements/object_file.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <locale>
#include <optional>
#include <sstream>
#include <utility>
#include <variant>

#include "common/text.h"
#include "engine/core/parameter_input.h"
#include "engine/platform/atomic_file.h"
#include "engine/platform/file_lookup.h"
#include "engine/platform/list_directed.h"
#include "engine/platform/unformatted_file.h"
#include "engine/platform/whole_file.h"

namespace lumavert {
namespace {

// Two 4-byte integers and two 4-byte reals, the first record; FRQMAX has a record of its own.
constexpr std::size_t kHeaderBytes = 16;
constexpr std::size_t kFrequencyBytes = 4;
// A row of the largest mesh fits many times over; a longer line is not an object file's.
constexpr std::size_t kLongestLine = std::size_t{1} << 26;

// The classic locale keeps the decimal sign a point whatever the global locale. Nine digits tell
// any two single-precision values apart: 0.1 is shown as 0.100000001.
std::string Shown(float value) {
  std::ostringstream text;
  text.imbue(std::locale::classic());
  text.precision(9);
  text << value;
  return text.str();
}

// Widens nx before multiplying, so the product is not formed in int. nx must not be negative;
// HeaderFault has refused such a header before rows are read.
std::size_t RowBytes(int nx) { return static_cast<std::size_t>(nx) * sizeof(Complex); }

// The lines of a text file, ended by LF, CR-LF or CR, numbered from 1.
class TextLines {
 public:
  explicit TextLines(const std::filesystem::path& path) : path_(path) {
    try {
      // The whole text is held in memory, and Next walks through it by offset.
      text_ = ReadTextFile(path);
    } catch (const FileError& e) {
      throw ObjectFileError(e.what());
    }
  }

  bool Next(std::string& line) {
    if (at_ >= text_.size()) return false;
    // Without a further line end the find gives npos and the minimum the text's size, so a last
    // line that is not ended is still returned.
    const std::size_t end = std::min(text_.find_first_of("\r\n", at_), text_.size());
    if (end - at_ > kLongestLine) {
      throw ObjectFileError(path_.string() + ": line " + std::to_string(number_ + 1) +
                            " is longer than " + std::to_string(kLongestLine) + " characters");
    }
    line.assign(text_, at_, end - at_);
    at_ = end;
    // Steps over one line end, counting CR-LF as a single one: after "a" in "a\r\nb" it skips two
    // characters, in "a\nb" one. A line end at the very end of the text adds no empty line.
    if (at_ < text_.size() && text_[at_++] == '\r' && at_ < text_.size() && text_[at_] == '\n') {
      ++at_;
    }
    ++number_;
    return true;
  }

  int Number() const { return number_; }

 private:
  std::filesystem::path path_;
  std::string text_;
  std::size_t at_ = 0;
  int number_ = 0;
};

// List-directed reads, each starting on a new line and taking further lines until its items are
// filled, as a Fortran READ does.
class AsciiSource {
 public:
  explicit AsciiSource(const std::filesystem::path& path) : path_(path), lines_(path) {}

  // The items share one reader, and the comma fold fills them from left to right, so they may
  // stand on one line or be spread over several. What is left on the last line is dropped, as the
  // next Read starts a new one.
  template <typename... T>
  void Read(const std::string& what, T&... items) {
    ListDirectedReader reader = Start(what);
    (Take(reader, what, items), ...);
  }

  void ReadAll(const std::string& what, std::span<Complex> items) {
    ListDirectedReader reader = Start(what);
    for (Complex& item : items) Take(reader, what, item);
  }

  [[noreturn]] void Refuse(const std::string& problem) const {
    throw ObjectFileError(path_.string() + " (ASCII): " + problem);
  }

 private:
  ListDirectedReader Start(const std::string& what) {
    if (!lines_.Next(line_)) Refuse("ends before " + what);
    return ListDirectedReader(line_);
  }

  template <typename T>
  void Take(ListDirectedReader& reader, const std::string& what, T& item) {
    // Goes on to the next line as long as the item finds no value, so a line without values is
    // passed over. The text ending here, in the middle of the items, is told apart from its ending
    // before them.
    while (reader.Read(item) == ListDirectedStatus::kEndOfRecord) {
      if (!lines_.Next(line_)) Refuse("ends in " + what);
      reader.Continue(line_);
    }
    if (reader.Result().status == ListDirectedStatus::kBadValue) {
      Refuse("line " + std::to_string(lines_.Number()) + " (" + what + "), column " +
             std::to_string(reader.Result().column) + ": " + reader.Result().message);
    }
  }

  std::filesystem::path path_;
  TextLines lines_;
  std::string line_;
};

// Records whose lengths are fixed by the header.
class BinarySource {
 public:
  explicit BinarySource(const std::filesystem::path& path) : reader_(path) {}

  // Demands the exact length, so that a record of another size is refused before any value is
  // taken from it. This is also what makes a text file fail as binary.
  UnformattedRecordView Next(std::size_t bytes, const std::string& what) {
    std::optional<UnformattedRecordView> record;
    try {
      record = reader_.ReadRecord();
    } catch (const FileError& error) {
      Refuse(error.what());
    }
    // A missing record gets the number after the last one read: with two records read, the message
    // names record 3.
    const std::string name =
        "record " + std::to_string(reader_.RecordNumber() + (record ? 0 : 1)) + " (" + what + ")";
    if (!record) Refuse("ends before " + name);
    if (record->Size() != bytes) {
      Refuse(name + " holds " + std::to_string(record->Size()) + " bytes where " +
             std::to_string(bytes) + " are expected");
    }
    return std::move(*record);
  }

  [[noreturn]] void Refuse(const std::string& problem) const {
    throw ObjectFileError(reader_.Path().string() + " (Binary): " + problem);
  }

 private:
  UnformattedReader reader_;
};

// The values are taken from the record one after the other, so the order of these calls is the
// layout of the file.
ObjectHeader ReadBinaryHeader(BinarySource& source) {
  ObjectHeader header;
  UnformattedRecordView sizes = source.Next(kHeaderBytes, "NX, NY, LX, LY");
  header.NX = sizes.TakeInt32();
  header.NY = sizes.TakeInt32();
  header.LX = sizes.TakeReal();
  header.LY = sizes.TakeReal();
  header.FRQMAX = source.Next(kFrequencyBytes, "FRQMAX").TakeReal();
  return header;
}

ObjectHeader ReadAsciiHeader(AsciiSource& source) {
  ObjectHeader header;
  source.Read("the header NX, NY, LX, LY", header.NX, header.NY, header.LX, header.LY);
  source.Read("FRQMAX", header.FRQMAX);
  return header;
}

// Why a header cannot describe an object; empty when it can.
std::string HeaderFault(const ObjectHeader& h) {
  if (h.NX < 1 || h.NY < 1) {
    return "NX=" + std::to_string(h.NX) + ", NY=" + std::to_string(h.NY) +
           ": the numbers of samples must be at least 1";
  }
  // The finiteness test refuses NaN and infinity, the comparison zero and negative lengths.
  if (!(std::isfinite(h.LX) && h.LX > 0) || !(std::isfinite(h.LY) && h.LY > 0)) {
    return "LX=" + Shown(h.LX) + ", LY=" + Shown(h.LY) + ": the lengths must be positive";
  }
  if (!std::isfinite(h.FRQMAX)) return "FRQMAX=" + Shown(h.FRQMAX) + " is not a number";
  return {};
}

}  // namespace

// Defined here, so the header can hold a pointer to it without knowing the two sources.
struct ObjectFileReader::Source {
  std::variant<BinarySource, AsciiSource> source;
};

// "ASCII " is padded to the six characters of "Binary", so both words take the same width.
std::string EncodingWord(ObjectEncoding encoding) {
  return encoding == ObjectEncoding::kBinary ? "Binary" : "ASCII ";
}

ObjectFileReader::ObjectFileReader(const std::filesystem::path& path) {
  const std::optional<std::filesystem::path> found = FindExistingPath(path);
  if (!found) throw ObjectFileError("File " + path.string() + " does not exist");
  std::string binaryFault;
  try {
    // The fallback below works because a refusal of the binary source is caught as a FileError;
    // header_ and source_ are set only after the whole header was read.
    BinarySource binary(*found);
    header_ = ReadBinaryHeader(binary);
    // Moving the source keeps the file open at its place after the header.
    source_ = std::make_unique<Source>(Source{std::move(binary)});
    encoding_ = ObjectEncoding::kBinary;
  } catch (const FileError& error) {
    // Kept for the case that the text form fails as well, when both reasons are given.
    binaryFault = error.what();
  }
  if (!source_) {
    try {
      AsciiSource ascii(*found);
      header_ = ReadAsciiHeader(ascii);
      source_ = std::make_unique<Source>(Source{std::move(ascii)});
      encoding_ = ObjectEncoding::kAscii;
    } catch (const FileError& error) {
      throw ObjectFileError("Not an object file, neither as Binary nor as ASCII. " + binaryFault +
                            ". " + error.what());
    }
  }
  path_ = *found;
  // Checked after the encoding is settled: a binary header with impossible values is refused and
  // not tried again as text.
  if (const std::string fault = HeaderFault(header_); !fault.empty()) {
    const char* kind = encoding_ == ObjectEncoding::kBinary ? "Binary" : "ASCII";
    throw ObjectFileError(found->string() + " (" + kind + "): " + fault);
  }
}

// Defaulted here and not in the header, since destroying or moving the pointer's target needs
// Source to be a complete type.
ObjectFileReader::~ObjectFileReader() = default;
ObjectFileReader::ObjectFileReader(ObjectFileReader&&) noexcept = default;
ObjectFileReader& ObjectFileReader::operator=(ObjectFileReader&&) noexcept = default;

std::vector<Complex> ObjectFileReader::ReadRows(int limit) {
  const int nx = header_.NX;
  const int ny = header_.NY;
  // Tested before the allocation, so that a large size in a header does not lead to a large
  // request for memory.
  if (nx > limit || ny > limit) {
    throw ObjectFileError(path_.string() + ": NX=" + std::to_string(nx) +
                          ", NY=" + std::to_string(ny) + ": the object exceeds " +
                          std::to_string(limit) + " samples");
  }
  std::vector<Complex> rows(static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny));
  for (int j = 1; j <= ny; ++j) {
    // Row j starts at element (j-1)*nx: with NX=4 the third row starts at element 8.
    const std::span<Complex> row(rows.data() + static_cast<std::size_t>(j - 1) * nx,
                                 static_cast<std::size_t>(nx));
    const std::string what = "row " + std::to_string(j) + " of " + std::to_string(ny);
    std::visit(
        [&](auto& source) {
          using S = std::decay_t<decltype(source)>;
          // A binary row is one record of exactly nx samples, while a row of text may run over
          // several lines.
          if constexpr (std::is_same_v<S, BinarySource>) {
            source.Next(RowBytes(nx), what).TakeComplexes(row);
          } else {
            source.ReadAll(what, row);
          }
        },
        source_->source);
  }
  return rows;
}

void WriteObjectFile(const std::filesystem::path& path, ObjectEncoding encoding,
                     const ObjectHeader& header, std::span<const Complex> rows) {
  // A negative count becomes 0, as the cast would turn it into a huge size.
  const std::size_t nx = static_cast<std::size_t>(std::max(header.NX, 0));
  const std::size_t ny = static_cast<std::size_t>(std::max(header.NY, 0));
  // Checked before a file is opened. More samples than needed are accepted, and the surplus is not
  // written.
  if (rows.size() < nx * ny) throw FileError("object file " + path.string() + ": rows missing");
  const auto row = [&](std::size_t j) { return rows.subspan(j * nx, nx); };
  if (encoding == ObjectEncoding::kBinary) {
    UnformattedWriter writer(path);
    // The two header records match the 16 and 4 bytes the reader expects.
    writer.WriteRecord(
        UnformattedRecord().AddInt32(header.NX).AddInt32(header.NY).AddReal(header.LX).AddReal(
            header.LY));
    writer.WriteRecord(UnformattedRecord().AddReal(header.FRQMAX));
    for (std::size_t j = 0; j < ny; ++j) writer.WriteRecord(row(j));
    writer.Commit();
    return;
  }
  // List-directed as gfortran writes it: integers in 12 columns, reals with nine significant
  // digits (enough to read back the same single-precision value), one record per line.
  AtomicFile file(path);
  file.Write(ShownValue(header.NX) + ShownValue(header.NY) + ShownValue(header.LX) +
             ShownValue(header.LY) + "\n");
  file.Write(ShownValue(header.FRQMAX) + "\n");
  // Cuts the padding of the fixed-width numbers, which is wanted between header values but not
  // inside the parentheses of a sample.
  const auto trimmed = [](const std::string& text) { return std::string(TrimSpaces(text)); };
  std::string line;
  for (std::size_t j = 0; j < ny; ++j) {
    line.clear();
    for (const Complex value : row(j)) {
      line +=
          " (" + trimmed(ShownValue(value.real())) + "," + trimmed(ShownValue(value.imag())) + ")";
    }
    file.Write(line + "\n");
  }
  file.Commit();
}

void WriteObjectFile(const std::filesystem::path& path, ObjectEncoding encoding,
                     const ObjectHeader& header, const ComplexArray& rows) {
  const int nx = std::max(header.NX, 0);
  const int ny = std::max(header.NY, 0);
  // The array may be larger than the object; the samples outside the first nx by ny are left out.
  if (rows.rows() < nx || rows.cols() < ny) {
    throw FileError("object file " + path.string() + ": the array is smaller than the object");
  }
  std::vector<Complex> packed;
  packed.reserve(static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny));
  // Column j of the array is row j of the file. With NX=3 and columns of 5, the first three of
  // each column are copied, which closes the gaps and gives the other overload exactly nx*ny
  // samples.
  for (int j = 1; j <= ny; ++j) packed.insert(packed.end(), rows.column(j), rows.column(j) + nx);
  WriteObjectFile(path, encoding, header, std::span<const Complex>(packed));
}

}  // namespace lumavert
