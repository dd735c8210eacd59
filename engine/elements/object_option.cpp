/*
 * Sets AZ aside and puts it back, finds session files, and ends a pass that fails. DataError
 * restores AZ, then runs through FileError to Cancel; FileError alone leaves the kept copy
 * untouched. Keeping and restoring must see the same mesh, since each reads NMAX and NMAY afresh.
 */
#include "engine/elements/object_option.h"

#include <algorithm>

#include "engine/core/message_catalogue.h"
#include "engine/core/session_files.h"
#include "engine/platform/file_lookup.h"
#include "engine/waveoptics/stored_beam.h"

namespace lumavert {

void ObjectOption::KeepZComponent() {
  if (!context_.beamst.AZON) return;
  ShowMessage(context_, 1144);
  const MESH& mesh = context_.mesh;
  std::vector<Complex> copy;
  // Both factors are widened before multiplying, so the product cannot overflow int.
  copy.reserve(static_cast<std::size_t>(mesh.NMAX) * static_cast<std::size_t>(mesh.NMAY));
  for (int k = 1; k <= mesh.NMAY; ++k) {
    const Complex* column = context_.arrays.AZ.column(k);
    // Columns are packed without gaps: with NMAX 4, column 3 starts at index 8.
    copy.insert(copy.end(), column, column + mesh.NMAX);
  }
  keptZ_ = std::move(copy);
}

void ObjectOption::RestoreZComponent() {
  // With no copy kept this does nothing, so DataError can call it unconditionally.
  if (!keptZ_) return;
  ShowMessage(context_, 1146);
  PlaceCorner(*keptZ_, context_.mesh.NMAX, context_.mesh.NMAY, context_.arrays.AZ);
  keptZ_.reset();
}

std::string ObjectOption::ReadableName(const std::string& file) const {
  return ReadableStoredBeamName(context_, file);
}

bool ObjectOption::Exists(const std::string& file) const {
  return FindExistingPath(SessionPath(context_, ReadableName(file))).has_value();
}

ObjectFileReader ObjectOption::OpenObjectFile(const std::string& file) const {
  return ObjectFileReader(SessionPath(context_, ReadableName(file)));
}

int ObjectOption::DataError(const std::string& file, std::string_view reason) {
  RestoreZComponent();
  return FileError(file, reason);
}

int ObjectOption::FileError(const std::string& file, std::string_view reason) {
  LogValues(context_, "10X, \"Error opening/reading \", A", {file});
  if (!reason.empty()) ShowAndLog(context_, "          " + std::string(reason));
  if (context_.modes.ATTENDED) {
    ShowComposedBox(context_, "Abort", BoxKind::kOkStop, "Cannot open/read " + file);
  }
  return Cancel();
}

int ObjectOption::Cancel() {
  if (!context_.modes.INTERACTIVE) EndSession(context_, kExitFatalInput);
  block_.Cancel();
  return kObjectOptionEnded;
}

float BoundedFrequency(float frqmax) {
  if (frqmax <= 0.0f) return 0.1f;
  // A positive value below 0.99 passes unchanged: 0.5 stays 0.5, while 1.3 becomes 0.99.
  return std::min(frqmax, 0.99f);
}

}  // namespace lumavert
