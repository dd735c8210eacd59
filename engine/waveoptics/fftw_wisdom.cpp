/*
 * Loads stored FFTW wisdom before planning and saves the process's wisdom after a new plan when
 * the export differs from the last one written. One process-wide keeper holds the path, the
 * outcome of reading it and the pending notes, all behind one mutex. Until a path is set, both
 * planning hooks do nothing. What the import finds decides whether the hook after planning may
 * write.
 */
#include "engine/waveoptics/fftw_wisdom.h"

#include <fftw3.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <string_view>
#include <system_error>
#include <utility>

namespace lumavert {
namespace {

// FFTW hands the exported string over in malloc memory, so it must go back through free, not
// delete.
struct FftwText {
  void operator()(char* p) const { std::free(p); }
};

std::string ExportedWisdom() {
  const std::unique_ptr<char, FftwText> text(fftwf_export_wisdom_to_string());
  return text ? std::string(text.get()) : std::string();
}

class WisdomKeeper {
 public:
  static WisdomKeeper& Instance() {
    static WisdomKeeper keeper;
    return keeper;
  }

  // Clearing the flags makes the next BeforePlanning read the new file, and blocks writing until
  // that read has judged it.
  void Keep(std::optional<std::filesystem::path> file) {
    std::lock_guard lock(mutex_);
    file_ = std::move(file);
    read_ = false;
    writable_ = false;
    imported_ = false;
  }

  std::vector<std::string> TakeNotes() {
    std::lock_guard lock(mutex_);
    return std::exchange(notes_, {});
  }

  bool BeforePlanning() {
    std::lock_guard lock(mutex_);
    if (file_ && !read_) {
      // Set before the attempt, so that a missing or refused file is not tried again at every
      // plan.
      read_ = true;
      Import();
    }
    return imported_;
  }

  void AfterPlanning() {
    std::lock_guard lock(mutex_);
    if (!file_ || !writable_) return;
    std::string wisdom = ExportedWisdom();
    if (wisdom.empty() || wisdom == stored_) return;
    if (Write(wisdom)) stored_ = std::move(wisdom);
  }

 private:
  void Refuse(const std::string& why) {
    notes_.push_back("     FFTW wisdom file " + file_->string() + " not used: " + why);
  }

  void Import() {
    std::error_code error;
    if (!std::filesystem::exists(*file_, error)) {
      // exists also returns false when the check itself fails; only a file known to be absent
      // leaves error clear and may be created.
      writable_ = !error;
      return;
    }
    std::ifstream in(*file_, std::ios::binary);
    std::string first;
    if (!in || !std::getline(in, first)) {
      Refuse("it cannot be read");
      return;
    }
    // Binary reading keeps the carriage return of CRLF line ends, which would spoil the
    // comparison.
    if (!first.empty() && first.back() == '\r') first.pop_back();
    if (first != kWisdomFirstLine) {
      Refuse("it was not written by LUMAVERT, and is left as it is");
      return;
    }
    std::ostringstream rest;
    rest << in.rdbuf();
    // Set before the import, so that a file with the right first line but contents FFTW rejects
    // can be replaced.
    writable_ = true;
    if (fftwf_import_wisdom_from_string(rest.str().c_str()) == 0) {
      fftwf_forget_wisdom();  // nothing of a refused file may steer the planner
      Refuse("FFTW refuses its contents, and it will be written anew");
      return;
    }
    // Not exported again to compare with later: a plan that the file holds adds nothing to it,
    // and one that it lacks adds to it.
    imported_ = true;
  }

  // The whole file under a temporary name in its folder, then renamed over the old one.
  bool Write(const std::string& wisdom) const {
    std::error_code error;
    const std::filesystem::path folder = file_->parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder, error);
    std::filesystem::path temporary = *file_;
    // The random suffix keeps processes writing at the same time off each other's temporary file.
    temporary += ".tmp" + std::to_string(std::random_device{}());
    {
      std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
      out << kWisdomFirstLine << '\n' << wisdom;
      // Flushing brings out a late failure, such as a full disk, before the rename.
      out.flush();
      if (!out) {
        out.close();
        std::filesystem::remove(temporary, error);
        return false;
      }
    }
    std::filesystem::rename(temporary, *file_, error);
    if (error) std::filesystem::remove(temporary, error);
    return !error;
  }

  // Guards the fields below. It is not recursive: Refuse, Import and Write rely on their caller
  // holding it and must not lock it.
  std::mutex mutex_;
  std::optional<std::filesystem::path> file_;
  bool read_ = false;
  bool writable_ = false;
  bool imported_ = false;  // FFTW holds the file's wisdom
  std::string stored_;     // the wisdom as last written
  std::vector<std::string> notes_;
};

}  // namespace

std::optional<std::filesystem::path> FftwWisdomFileFromEnvironment() {
  const char* setting = std::getenv("LUMAVERT_FFTW_WISDOM");
  if (setting != nullptr && *setting != '\0') {
    if (std::string_view(setting) == "off") return std::nullopt;
    return std::filesystem::path(setting);
  }
  std::filesystem::path cache;
  // Only absolute folders count: with XDG_CACHE_HOME=cache and HOME=/home/u the result is
  // /home/u/.cache/lumavert/fftwf-wisdom.
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg != nullptr && *xdg == '/') {
    cache = xdg;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/') {
    cache = std::filesystem::path(home) / ".cache";
  } else {
    return std::nullopt;
  }
  return cache / "lumavert" / "fftwf-wisdom";
}

void KeepFftwWisdom(std::optional<std::filesystem::path> file) {
  WisdomKeeper::Instance().Keep(std::move(file));
}

std::vector<std::string> TakeFftwWisdomNotes() { return WisdomKeeper::Instance().TakeNotes(); }

bool PlanningStarts() { return WisdomKeeper::Instance().BeforePlanning(); }

void PlanMade() { WisdomKeeper::Instance().AfterPlanning(); }

}  // namespace lumavert
