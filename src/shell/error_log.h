// The error log "VTLerrorlog.txt" and the loggers of device result codes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/result_codes.h"

constexpr const char* kErrorLogName = "VTLerrorlog.txt";

// Every failure report: appends "Reported from Vantorel:  <text>" as one line; a log that
// cannot be opened loses the report. While a sink is set, the report goes to it instead.
void LogError(const char* text);

// Where reports go in place of the log file: the content checker collects them as it reads.
using LogSink = void (*)(const char* text, void* context);
// The content checker: sends every later report to sink (none: back to the log file).
void SetLogSink(LogSink sink, void* context);

// Collects every report in place of logging it while it lives (files read ahead of their use,
// whose reports belong to the moment they are used).
class LogCapture {
 public:
  explicit LogCapture(std::vector<std::string>& into);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

 private:
  static void collect(const char* text, void* context);
  std::vector<std::string>& into_;
  LogSink savedSink_;
  void* savedContext_;
};

// The game cannot start or cannot do what its command line asked: says so on standard error
// ("vantorel: TEXT"), in the log and in a message box, as a player started from the desktop
// has no terminal to read.
void ReportFailure(const std::string& text);

// Reports lines a LogCapture kept, in their order.
void LogLines(const std::vector<std::string>& lines);

// WinInit, when the window class cannot be registered: the system's reason in a message box.
void ShowSystemError();

// Display failures: logs the name of a listed code, nothing otherwise; always false.
bool LogDDResult(HResult code);
// Input failures: logs the code's name or "Unknown Error".
void LogDIResult(HResult code);
// Sound failures: logs the code's name or "Unknown Direct Sound Error.".
void LogDSResult(HResult code);

// The names the loggers write, for the log and for tests; none for an unlisted code.
const char* DDResultName(HResult code);
const char* DIResultName(HResult code);
const char* DSResultName(HResult code);
// How many display codes have a name.
int DDResultNameCount();

// Readers of content files, where a file breaks a rule the reader cannot go past:
// logs "<path> <problem>." as one line.
void LogFileProblem(const char* path, const char* problem);
