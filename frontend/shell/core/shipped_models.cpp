/*
 * Stocks a missing model folder from the shipped one. FillMissingModelFolders runs the same steps
 * for the two model folders of the settings: list the model files, copy them into a temporary
 * sibling folder, then rename that to the real name. A failure is logged and the temporary folder
 * removed, so a later start can try again.
 */
#include "frontend/shell/core/shipped_models.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "frontend/base/core/error_logger.h"
#include "frontend/base/core/text_helpers.h"

namespace lumavert::fe {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> ModelFilesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code error;
  // A folder that is missing or unreadable sets the error and gives an empty list, which the
  // caller takes as nothing to copy.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    // A separate error code, so that an entry that cannot be examined is skipped without ending
    // the loop.
    std::error_code notFile;
    if (EndsWithIgnoringCase(name, ".m3d") && it->is_regular_file(notFile)) {
      files.push_back(it->path());
    }
  }
  return files;
}

// The folder without a trailing '/', so that its parent and name are what a user means.
fs::path Folder(const std::string& text) {
  fs::path folder(text);
  return folder.has_filename() ? folder : folder.parent_path();
}

}  // namespace

std::string ShippedModelsFolder(const std::string& programFolder) {
  return (fs::path(programFolder) / ".." / "share" / "LumavertGUI").lexically_normal().string();
}

int FillMissingModelFolder(const std::string& source, const std::string& target) {
  const fs::path folder = Folder(target);
  std::error_code error;
  // When existence cannot be determined the folder is left alone as well.
  if (folder.empty() || fs::exists(folder, error) || error) return 0;
  const std::vector<fs::path> files = ModelFilesIn(source);
  if (files.empty()) return 0;
  // Filled under another name and renamed when complete: a folder that exists is taken for the
  // user's, so a half-filled one must never stand under the real name.
  const fs::path partial = folder.parent_path() / ("." + folder.filename().string() + ".part");
  fs::remove_all(partial, error);
  // create_directories returns false for a folder that is already there, so leftovers that could
  // not be removed count as a failure.
  bool copied = fs::create_directories(partial, error) && !error;
  for (const fs::path& file : files) {
    // Stopping at the first failure keeps its reason in error for the warning below.
    if (!copied) break;
    copied = fs::copy_file(file, partial / file.filename(), error) && !error;
  }
  if (copied) fs::rename(partial, folder, error);
  if (!copied || error) {
    LogMessage(kLogWarning, "Can't create the model folder " + folder.string() + " from " + source +
                                ": " + error.message());
    std::error_code ignored;
    fs::remove_all(partial, ignored);
    return 0;
  }
  const int count = static_cast<int>(files.size());
  LogMessage(kLogInfo, "Model folder " + folder.string() + " created with the " +
                           std::to_string(count) + " models shipped in " + source);
  return count;
}

void FillMissingModelFolders(const AppSettings& settings) {
  const std::string shipped = ShippedModelsFolder(settings.Folders().program);
  FillMissingModelFolder(shipped + "/models", settings.modelDirectory);
  FillMissingModelFolder(shipped + "/geomodels", settings.surfaceModelDirectory);
}

}  // namespace lumavert::fe
