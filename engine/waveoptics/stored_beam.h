// The stored-beam file XXXX.DST: the whole cross-section of a beam (presence flags, mesh,
// environment, curvature, Z statistics and the NMAX x NMAY corners of its arrays) in unformatted
// sequential records with gfortran's framing. SAVE and STOR write it, READ loads it back and the
// interference option adds it to the present beam, all through this one reader and writer.
//
// Records, in order: 1 AXON AYON AZON RAYSON (logicals); 2 NMAX NMAY (integers) LMAX LMAY;
// 3 NVIRON; 4 CR (double) XC YC; 5 FLUX ZPOWER PEAK XPEAK YPEAK when AZON; then the complex
// corners AX when AXON, AY when AYON, AZ and WRKY when AZON, BX and BY when RAYSON, each column
// by column (first index fastest). Lengths are in wavelengths of the medium, on the real mesh.
//
// Reading is all or nothing: the file is checked whole (record sizes against the flags, mesh
// sizes against NDIM, positive lengths and index) before anything of it reaches the engine, so a
// refused file leaves the present beam exactly as it was. SAVE and READ move the samples between
// the file and the arrays column by column, with no copy of a whole array.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/platform/file_error.h"
#include "engine/platform/file_names.h"

namespace lumavert {

struct StoredBeam {
  bool AXON = false, AYON = false, AZON = false, RAYSON = false;
  int NMAX = 0, NMAY = 0;
  float LMAX = 0, LMAY = 0;
  float NVIRON = 0;
  double CR = 0;
  float XC = 0, YC = 0;
  float FLUX = 0, ZPOWER = 0, PEAK = 0, XPEAK = 0, YPEAK = 0;
  // NMAX*NMAY samples each, column by column; empty when the flag is off.
  std::vector<Complex> ax, ay, az, wrky, bx, by;
};

// Why a file was refused. kTooLarge is a mesh beyond NDIM (its own message in the options); a
// file that is missing or cannot be opened is kUnopenable; every other fault - truncated, records
// that do not fit the flags, nonsense sizes - is kUnreadable.
class StoredBeamError : public FileError {
 public:
  enum class Kind { kUnopenable, kUnreadable, kTooLarge };
  StoredBeamError(Kind kind, const std::string& what) : FileError(what), kind_(kind) {}
  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

// "XXXX.DST": the four-character name as ShortFileName spells it ("QVA.DST" for "QVA ").
std::string StoredBeamFileName(std::string_view name);

// The stored beam `file` (a name from StoredBeamFileName) as it can be read in the session's
// directory: the name itself, or a short name's blank-padded spelling of older runs
// ("QVA .DST"); `file` when neither exists.
std::string ReadableStoredBeamName(const EngineContext& context, const std::string& file);

// The file of the engine's present beam, written whole (temporary name, then renamed into place)
// record by record straight from the arrays: a SAVE needs no memory beyond them. Rays are stored
// only while RAYSON is set and BX, BY hold the mesh corner. Throws FileError.
void SaveEngineBeam(const std::filesystem::path& path, const EngineContext& context);

// Reads and checks a whole file (matched ignoring case). Meshes larger than ndim along either
// axis are refused as kTooLarge. Without withRays a stored RAYSON is cleared and the ray records
// are not read. Throws StoredBeamError.
StoredBeam ReadStoredBeam(const std::filesystem::path& path, int ndim, bool withRays);

// Reads the file into the engine: flags, mesh (with its derived fields), NVIRON, curvature, the
// Z statistics when AZON, and the array corners of the set flags, the samples straight into the
// arrays. The whole file is checked first (its records stepped over), so a refused file leaves
// the present beam as it was; a file that fails after that check (changed meanwhile, a read
// error) leaves the beam absent and is reported as kUnreadable. Throws StoredBeamError.
void LoadStoredBeam(EngineContext& context, const std::filesystem::path& path, bool withRays);

// The options' side of the file: the name the user gives and the reports of a file that cannot
// be used. Names are four characters: typed ones are taken as typed (four blanks ask again),
// COMMAND.DAT ones are read by ReadCommandText from the next value line, whose value must not be
// blank (the next line's value would be taken for the name), and shown after the prompt. Every
// name goes through AcceptFileName: a refused one is asked again, or ends a command-file run.
// Returns "XXXX.DST".
std::string AskStoredBeamName(EngineContext& context, std::string_view prompt);
// The same question for a name with another extension.
std::string AskShortFileName(EngineContext& context, std::string_view prompt,
                             std::string_view extension);
// One typed name: "XXXX" + extension (ShortFileName), asked again while AcceptFileName refuses
// it; nothing for a blank answer, which each caller gives its own meaning.
std::optional<std::string> AskTypedFileName(EngineContext& context, std::string_view prompt,
                                            std::string_view extension);

// "ERROR: <headline> <file>" with the reason below, underlined with 36 asterisks, to the
// dialogue window and SESSION.DAT.
void ReportStoredBeamFault(EngineContext& context, std::string_view headline,
                           std::string_view fileName, std::string_view reason);

// The report of a file that could not be read: "Cannot open the file" when it could not be
// opened, else "Cannot read the file", with the error's reason.
void ReportStoredBeamFault(EngineContext& context, const StoredBeamError& error,
                           std::string_view fileName);

// Where an option goes after a fault it has reported: Interactive mode pauses (message 100) and
// the caller returns its cancel result; a command-file run ends.
void AfterStoredBeamFault(EngineContext& context);

// Copies a packed NMAX x NMAY corner into the leading corner of an array.
void PlaceCorner(const std::vector<Complex>& samples, int nmax, int nmay, ComplexArray& target);

}  // namespace lumavert
