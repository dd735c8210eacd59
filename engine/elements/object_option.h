// What the two modes of XOBJ share: the Z component kept aside while AZ holds an object or a
// plate, the object files read in the session's directory, and the ways a pass ends when a file
// fails or the user gives up.
//
// Ending a pass: in Interactive mode a cancel takes back every COMMAND.DAT record the block has
// recorded (its two heading records and the key lines written so far) and returns 2; in Step and
// Zoom mode it ends the run.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/core/parameter_input.h"
#include "engine/elements/object_file.h"

namespace lumavert {

inline constexpr int kObjectPlaced = 1;
inline constexpr int kObjectOptionEnded = 2;  // a transparency saved, or a cancel

class ObjectOption {
 public:
  explicit ObjectOption(EngineContext& context) : context_(context), block_(context) {}

  EngineContext& Context() { return context_; }

  // When AZON: message 1144 and a copy of the NMAX x NMAY corner of AZ.
  void KeepZComponent();
  // When a copy is kept: message 1146 and AZ's corner back from it; the copy is dropped.
  void RestoreZComponent();
  // Drops the copy (AZ now holds something else for good).
  void DropZComponent() { keptZ_.reset(); }

  // The file of the session directory that `file` ("XXXX.DAT") names, found ignoring case.
  std::string ReadableName(const std::string& file) const;
  bool Exists(const std::string& file) const;
  ObjectFileReader OpenObjectFile(const std::string& file) const;

  // A read of data records, or the open or write of an output file, failed: the kept Z component
  // goes back to AZ, then the file error path.
  [[nodiscard]] int DataError(const std::string& file, std::string_view reason);
  // A file that cannot be opened or read: "Error opening/reading" with the reason in SESSION.DAT
  // and the dialogue window, the "Abort" box in Interactive and Step mode, then a cancel.
  [[nodiscard]] int FileError(const std::string& file, std::string_view reason);
  // Interactive: takes back the block's records and returns 2. Step and Zoom: ends the run.
  [[nodiscard]] int Cancel();

 private:
  EngineContext& context_;
  RecordedBlock block_;
  std::optional<std::vector<Complex>> keptZ_;
};

// FRQMAX kept within 0.1 .. 0.99: 0 and below (no estimate) become 0.1.
float BoundedFrequency(float frqmax);

}  // namespace lumavert
