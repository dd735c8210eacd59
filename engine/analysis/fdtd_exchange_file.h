// The files the FDTD option exchanges with an outside finite-difference time-domain solver.
//
// An export holds, in order: NVIRON; NX, NY (integers), LX, LY; the NX*NY complex samples of Ex,
// Ey and Ez; DeltaZ; those of Bx, By and Bz. An import holds NVIRON; NMAX, NMAY (integers),
// LMAX, LMAY; the NMAX*NMAY samples of Ex and of Ey. Samples run along x first (i = 1..NX for
// j = 1, then j = 2, ...). Lengths are in wavelengths of the medium of index NVIRON.
//
// Two forms: ASCII, free-format text in which each item starts a new line, numbers in the C
// locale with the digits a float needs to read back exactly and complex values as (real,imag);
// and Binary, each item one record of the engine's unformatted files (gfortran's framing,
// little-endian, 4-byte integers and reals, complex values as two reals).
//
// An import is read whole into memory and checked before anyone takes it: a file is read as
// Binary only when its first two records are framed as the header records must be, so a text
// file is never taken for binary; sizes and lengths that are not positive, a mesh beyond NDIM,
// values that are missing, unreadable or not finite are refused with the item and value named.
#pragma once

#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/engine_arrays.h"
#include "engine/platform/file_error.h"

namespace lumavert {

enum class FdtdFileForm { kAscii, kBinary };

// Writes an export item by item to a temporary file, renamed into place by Commit(); without
// Commit() nothing appears and an older file stays. Throws FileError.
class FdtdExportWriter {
 public:
  FdtdExportWriter(const std::filesystem::path& path, FdtdFileForm form);
  ~FdtdExportWriter();
  FdtdExportWriter(const FdtdExportWriter&) = delete;
  FdtdExportWriter& operator=(const FdtdExportWriter&) = delete;

  void WriteReal(float value);
  void WriteGrid(int nx, int ny, float lx, float ly);
  void WriteSamples(std::span<const Complex> samples);
  void Commit();

 private:
  struct Sink;
  std::unique_ptr<Sink> sink_;
};

struct FdtdImport {
  FdtdFileForm form = FdtdFileForm::kAscii;
  float NVIRON = 0;
  int NMAX = 0, NMAY = 0;
  float LMAX = 0, LMAY = 0;
  std::vector<Complex> ex, ey;  // NMAX*NMAY each
};

class FdtdImportError : public FileError {
 public:
  enum class Kind { kUnopenable, kUnreadable, kTooLarge };
  FdtdImportError(Kind kind, const std::string& what) : FileError(what), kind_(kind) {}
  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

// Reads and checks a whole import file (matched ignoring case). Throws FdtdImportError.
FdtdImport ReadFdtdImport(const std::filesystem::path& path, int ndim);

// An import file's text or bytes for the given fields, as an outside solver would write it
// (tests and examples).
std::string FdtdImportText(const FdtdImport& data, FdtdFileForm form);

}  // namespace lumavert
