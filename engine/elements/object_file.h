// The object file XXXX.DAT of external objects: a complex transmission F(I, J), I = 1..NX along X
// and J = 1..NY along Y, sampled over LX by LY free-space wavelengths, with FRQMAX, the radius in
// the Fourier domain that holds its significant spatial frequencies. XOBJ imports such files and
// creates them from an exposed plate; both go through this one reader and writer.
//
// Three kinds of record, in either encoding:
//   1  NX NY LX LY    two integers, two reals
//   2  FRQMAX         one real
//   3 .. NY+2         row J: F(1, J) .. F(NX, J), complex
// Binary: unformatted sequential records in gfortran's framing (16 bytes, 4 bytes and 8*NX bytes;
// little-endian, complex values real part first). ASCII: list-directed text, each kind of record
// starting on a new line, complex values as "(re,im)", a row free to continue over lines.
//
// A file is read as Binary only when its first two records are framed as Binary records of 16 and
// 4 bytes; otherwise it is read as ASCII. Lengths are kept as the file holds them: converting them
// to wavelengths of the environment is the option's business.
//
// The file is outside input. Every fault - a header that cannot describe an object, a record of
// the wrong length, a truncated row, a value that is not a number - is an ObjectFileError naming
// the file, the record or line and the value; nothing is allocated before the header has been
// checked, and nothing the caller holds is touched before a read has succeeded.
#pragma once

#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/platform/file_error.h"

namespace lumavert {

enum class ObjectEncoding { kBinary, kAscii };

// The encoding word of the logs and key lines, six characters: "Binary" or "ASCII ".
std::string EncodingWord(ObjectEncoding encoding);

struct ObjectHeader {
  int NX = 0, NY = 0;
  float LX = 0, LY = 0;  // free-space wavelengths
  float FRQMAX = 0;
};

class ObjectFileError : public FileError {
 public:
  using FileError::FileError;
};

class ObjectFileReader {
 public:
  // Opens the file (matched ignoring case), chooses its encoding and reads and checks its header:
  // NX and NY at least 1, LX and LY positive and finite, FRQMAX finite. Throws ObjectFileError.
  explicit ObjectFileReader(const std::filesystem::path& path);
  ~ObjectFileReader();
  ObjectFileReader(ObjectFileReader&&) noexcept;
  ObjectFileReader& operator=(ObjectFileReader&&) noexcept;

  ObjectEncoding Encoding() const { return encoding_; }
  const ObjectHeader& Header() const { return header_; }

  // The NY rows, row J (1-based) at [(J-1)*NX, J*NX). The caller checks NX and NY against the
  // room it has; a file larger than `limit` samples along either axis is refused here too, before
  // anything is allocated. Throws ObjectFileError.
  std::vector<Complex> ReadRows(int limit);

 private:
  struct Source;
  std::unique_ptr<Source> source_;
  std::filesystem::path path_;
  ObjectEncoding encoding_ = ObjectEncoding::kBinary;
  ObjectHeader header_;
};

// Writes an object file whole (a temporary file renamed into place, so a failure leaves any
// older file as it was): the header, then row J from rows(1..NX, J). Throws FileError.
void WriteObjectFile(const std::filesystem::path& path, ObjectEncoding encoding,
                     const ObjectHeader& header, const ComplexArray& rows);

// The same from rows packed as ReadRows returns them.
void WriteObjectFile(const std::filesystem::path& path, ObjectEncoding encoding,
                     const ObjectHeader& header, std::span<const Complex> rows);

}  // namespace lumavert
