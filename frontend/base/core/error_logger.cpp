/*
 * Appends numbered lines to a log file that is open only while a line is written, and passes
 * errors on to live collectors and to a document's error count. All state sits in one process-wide
 * logger, where the scope objects at the end swap in a pointer or number and put the former one
 * back, so they must end in reverse order of creation. Until StartNewLogFile sets a path,
 * LogMessage writes no line and only feeds the collectors.
 */
#include "frontend/base/core/error_logger.h"

#include <ctime>
#include <iostream>

#include "frontend/base/core/c_locale.h"

namespace lumavert::fe {
namespace {

std::string LevelPrefix(int level) {
  switch (level) {
    case kLogError:
      return "ERROR ";
    case kLogWarning:
      return "WARNING ";
    case kLogDebug:
      return "DEBUG ";
    default:
      return {};
  }
}

std::string LocalDateAndTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[64];
  // strftime returns 0 when the text does not fit, which gives an empty string here.
  const size_t length = std::strftime(text, sizeof text, "%m/%d/%Y  %H:%M  ", &local);
  return std::string(text, length);
}

}  // namespace

CErrorLogger::~CErrorLogger() { Close(); }

void CErrorLogger::StartNewLogFile(const std::string& path, const std::string& text) {
  // Open returns early and ignores its mode while a file is open, so the old file has to be closed
  // before "w" can create the new one.
  Close();
  path_ = path;
  off_ = false;
  if (path_.empty()) return;
  Open("w");
  if (file_ == nullptr) {
    const std::string message = "Can't create logfile " + path;
    if (messageHandler_) {
      messageHandler_(message);
    } else {
      std::cerr << message << '\n';
    }
    off_ = true;
    path_.clear();
    return;
  }
  const std::string line = LocalDateAndTime() + text + "\n";
  std::fputs(line.c_str(), file_);
  Close();
}

void CErrorLogger::LogMessage(int level, const std::string& text) {
  if (level == kLogError) {
    // Runs ahead of the off_ check, so errors are collected even when no line can be written.
    for (LoggedErrors* collector = collector_; collector != nullptr;
         collector = collector->outer_) {
      collector->texts_.push_back(text);
    }
  }
  // A failed Open sets off_, so later messages do not try the file again until StartNewLogFile or
  // a successful direct Open clears it.
  if (off_) return;
  Open();
  if (file_ == nullptr) return;
  const std::string line = FormatC("%3.3d %s\n", LineNumber(), (LevelPrefix(level) + text).c_str());
  std::fwrite(line.data(), 1, line.size(), file_);
  Close();
  if (level != kLogError) return;
  // Reached only once the line was written. For number 7 an error "x" reads "007 ERROR x".
  LogDocument* document = currentDocument != nullptr ? currentDocument : ActiveDocument();
  if (document != nullptr) document->CountLoggedError();
}

void CErrorLogger::Open(const char* mode) {
  if (file_ != nullptr || path_.empty()) return;
  file_ = std::fopen(path_.c_str(), mode);
  off_ = file_ == nullptr;
}

void CErrorLogger::Close() {
  if (file_ == nullptr) return;
  std::fflush(file_);
  std::fclose(file_);
  file_ = nullptr;
}

void CErrorLogger::SetMessageHandler(std::function<void(const std::string&)> handler) {
  messageHandler_ = std::move(handler);
}

void CErrorLogger::SetActiveDocumentSource(std::function<LogDocument*()> source) {
  activeDocumentSource_ = std::move(source);
}

LogDocument* CErrorLogger::ActiveDocument() const {
  // Calling an empty std::function throws, hence the test.
  return activeDocumentSource_ ? activeDocumentSource_() : nullptr;
}

int CErrorLogger::LineNumber() const {
  if (fixedNumber_ > 0) return fixedNumber_;
  const LogDocument* document = ActiveDocument();
  return document != nullptr ? document->GetSerialNumber() : 0;
}

LoggedErrors::LoggedErrors() : outer_(GetErrorLogger().collector_) {
  GetErrorLogger().collector_ = this;
}

LoggedErrors::~LoggedErrors() { GetErrorLogger().collector_ = outer_; }

LoggingForDocument::LoggingForDocument(LogDocument& document)
    : formerDocument_(GetErrorLogger().currentDocument), formerId_(GetErrorLogger().GetId()) {
  CErrorLogger& logger = GetErrorLogger();
  logger.currentDocument = &document;
  // LineNumber does not look at currentDocument, so the serial must be set here too; a serial of 0
  // would fall back to the active document's.
  logger.SetId(document.GetSerialNumber());
}

LoggingForDocument::~LoggingForDocument() {
  CErrorLogger& logger = GetErrorLogger();
  logger.currentDocument = formerDocument_;
  logger.SetId(formerId_);
}

CErrorLogger& GetErrorLogger() {
  static CErrorLogger logger;
  return logger;
}

void LogMessage(int level, const std::string& text) { GetErrorLogger().LogMessage(level, text); }

}  // namespace lumavert::fe
