// Command files as the front end opens and saves them: a document over the shipped models that
// opens a text and saves it, the command files that other programs wrote (the shipped example,
// one the engine recorded, every complete example of docs/command-files.md), and the remark
// lines a test inserts into them.
#pragma once

#include <cctype>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "frontend/base/core/app_settings.h"
#include "frontend/base/core/remark_list.h"
#include "frontend/base/core/text_file.h"
#include "frontend/document/core/lumavert_gui_doc.h"
#include "frontend/document/core/wavelength_model.h"
#include "tests/support/box_capture.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {

// Accepts the wavelength each file proposes and every question; keeps the clipboard.
class AcceptingHooks : public fe::DocumentHooks {
 public:
  bool AskWavelength(fe::WavelengthModel& model, const std::string&) override {
    return model.Accept(model.shownValue);
  }
  bool AskYesNo(const std::string& text) override {
    questions.push_back(text);
    return true;
  }
  void CopyToClipboard(const std::string& text) override { clipboard = text; }
  void SetStatusText(const std::string&, int) override {}
  std::vector<std::string> questions;
  std::string clipboard;
};

// One document over the shipped models, with a fixed date in the header, boxes and log lines
// captured. Open writes the text as RUN/COMMAND.DAT and opens it; Save writes it back.
class ShippedModelDocument {
 public:
  static constexpr std::time_t kFixedTime = 1800000000;

  ShippedModelDocument() : settings_(store_, {dir.path().string(), dir.path().string()}) {
    settings_.ReadAll();
    settings_.modelDirectory = std::string(LUMAVERT_SOURCE_DIR) + "/frontend/resources/models";
  }

  // False when the file gave no document.
  bool Open(const std::string& text) {
    dir.Write("RUN/COMMAND.DAT", text);
    document = std::make_unique<fe::CLumavertGUIDoc>(settings_, hooks);
    document->GetCommandFile().clock = [] { return kFixedTime; };
    if (!document->OnOpenDocument(Path())) return false;
    document->SetPathName(Path(), false);
    return true;
  }
  // The saved file's bytes; empty when the save failed.
  std::string Save() {
    if (!document->OnSaveDocument(Path())) return {};
    return dir.Read("RUN/COMMAND.DAT");
  }
  std::string Path() const { return (dir.path() / "RUN" / "COMMAND.DAT").string(); }

  TempDir dir;
  AcceptingHooks hooks;
  BoxCapture boxes;
  LogCapture log;
  std::unique_ptr<fe::CLumavertGUIDoc> document;

 private:
  fe::MemorySettingsStore store_;
  fe::AppSettings settings_;
};

inline std::string ReadSourceFile(const std::string& relative) {
  std::ifstream in(std::string(LUMAVERT_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The lines of `text` (LF, CR LF or CR ends), and back with LF ends.
inline std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  bool open = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(std::move(line));
      line.clear();
      open = false;
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      continue;
    }
    line += c;
    open = true;
  }
  if (open) lines.push_back(std::move(line));
  return lines;
}
inline std::string TextOf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// The front end's header line with the date and time of the save, masked.
inline std::string MaskSaveTime(std::string text) {
  const size_t at = text.find("@@ Date:");
  if (at != std::string::npos) text.replace(at, text.find(" @@", at + 2) - at, "@@ date");
  return text;
}

// A remark line as a user writes it: "!" and the text, "#" in column 75.
inline std::string RemarkLine(const std::string& text) { return fe::CRemarkList::FormatLine(text); }

struct NamedCommandFile {
  std::string name;
  std::string text;
};

// The command files other programs wrote: the shipped example, a session the engine recorded,
// and every complete example of the command-file reference (named by its section).
inline std::vector<NamedCommandFile> ForeignCommandFiles() {
  std::vector<NamedCommandFile> files;
  files.push_back({"ExamplesDemo", ReadSourceFile("examples/DEMO/COMMAND.DAT")});
  files.push_back(
      {"RecordedByTheEngine", ReadSourceFile("tests/fixtures/command_files/RECORDED_COMMAND.DAT")});
  std::istringstream in(ReadSourceFile("docs/command-files.md"));
  std::string heading;
  std::string body;
  bool inExample = false;
  bool inFence = false;
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    if (!inFence && line.rfind("#", 0) == 0) {
      heading.clear();
      for (const char c : line) {
        if (std::isalnum(static_cast<unsigned char>(c))) heading += c;
      }
      number = 0;
      continue;
    }
    if (line.rfind("```", 0) != 0) {
      if (inExample) body += line + "\n";
      continue;
    }
    if (!inFence) {
      inFence = true;
      inExample = line.rfind("```COMMAND.DAT", 0) == 0;
      body.clear();
      continue;
    }
    if (inExample) {
      files.push_back({"Reference_" + heading + "_" + std::to_string(++number), body});
    }
    inFence = false;
    inExample = false;
  }
  return files;
}

}  // namespace lumavert::testing
