// The front end's log file (LOGFILE.TXT by default): one numbered line per message, so that
// model and command-file inconsistencies and the milestones of the work can be read afterwards,
// also by other programs while the front end runs. The file is opened around every line and
// flushed, so nothing already logged is lost if the program dies.
//
// Line format: "%3.3d %s" - the number (a fixed number when one is set, else the serial of the
// active document, else 0), a blank, a level prefix and the text. The first line of a new file is
// the local date and time "%m/%d/%Y  %H:%M  " followed by a start text.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace lumavert::fe {

enum LogLevel { kLogError = 1, kLogWarning = 2, kLogInfo = 4, kLogDebug = 8 };

// What the logger needs of a document: its serial number for the line and a count of the errors
// logged against it (the main frame shows "ERRORS!" while it is not zero).
class LogDocument {
 public:
  virtual ~LogDocument() = default;
  virtual int GetSerialNumber() const = 0;
  virtual void CountLoggedError() = 0;
};

class LoggedErrors;

class CErrorLogger {
 public:
  CErrorLogger() = default;
  ~CErrorLogger();
  CErrorLogger(const CErrorLogger&) = delete;
  CErrorLogger& operator=(const CErrorLogger&) = delete;

  // Makes `path` the log file: creates it empty (replacing an older one) and writes the date line
  // with `text`. When it cannot be created, says so through the message handler and disables
  // logging until the next successful start. An empty path disables logging quietly.
  void StartNewLogFile(const std::string& path, const std::string& text);

  // Appends one numbered line; never fails and never reports anything to the caller. Does nothing
  // while logging is disabled or off. Level 1 also counts one error against the document.
  void LogMessage(int level, const std::string& text);

  // Opens the log file (append by default) unless one is open or the path is empty; a failure
  // sets the logger off, a success clears it.
  void Open(const char* mode = "a");
  void Close();

  // A number above 0 is written in front of every line instead of the active document's serial.
  void SetId(int n) { fixedNumber_ = n; }
  int GetId() const { return fixedNumber_; }
  bool IsEnabled() const { return !path_.empty(); }
  bool IsOff() const { return off_; }
  const std::string& GetFileName() const { return path_; }

  // Where "Can't create logfile ..." goes; standard error until the GUI sets its message box.
  void SetMessageHandler(std::function<void(const std::string&)> handler);
  // Finds the document of the active window; none until the main frame provides it.
  void SetActiveDocumentSource(std::function<LogDocument*()> source);

  // The document being created or opened: errors count against it, ahead of the active one.
  // Set and reset by the document itself.
  LogDocument* currentDocument = nullptr;

 private:
  LogDocument* ActiveDocument() const;
  int LineNumber() const;

  friend class LoggedErrors;
  LoggedErrors* collector_ = nullptr;
  std::FILE* file_ = nullptr;
  int fixedNumber_ = 0;
  bool off_ = false;
  std::string path_;
  std::function<void(const std::string&)> messageHandler_;
  std::function<LogDocument*()> activeDocumentSource_;
};

// Collects the texts of the errors (level 1) logged through the process-wide logger while it
// lives, whether or not a log file is open, so that a caller can tell which of its steps went
// wrong. Collectors nest: each one sees every error logged during its own life.
class LoggedErrors {
 public:
  LoggedErrors();
  ~LoggedErrors();
  LoggedErrors(const LoggedErrors&) = delete;
  LoggedErrors& operator=(const LoggedErrors&) = delete;

  const std::vector<std::string>& Texts() const { return texts_; }

 private:
  friend class CErrorLogger;
  LoggedErrors* outer_;
  std::vector<std::string> texts_;
};

// While it lives, the process-wide logger logs against `document`: its lines carry the document's
// serial and its errors count against it, whichever window is active. The former state comes back
// at its end.
class LoggingForDocument {
 public:
  explicit LoggingForDocument(LogDocument& document);
  ~LoggingForDocument();
  LoggingForDocument(const LoggingForDocument&) = delete;
  LoggingForDocument& operator=(const LoggingForDocument&) = delete;

 private:
  LogDocument* formerDocument_;
  int formerId_;
};

// The process-wide logger, made on first use.
CErrorLogger& GetErrorLogger();

// Logs through the process-wide logger.
void LogMessage(int level, const std::string& text);

}  // namespace lumavert::fe
