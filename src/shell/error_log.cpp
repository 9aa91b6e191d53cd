// The error log: one appended line per report, the file opened and closed each time.
#include "shell/error_log.h"

#include <cstdio>
#include <string>

#include "platform/backend.h"
#include "platform/paths.h"
#include "shell/content_failure.h"

namespace {

// While logSink is null, reports go to the log file; the context is handed back to the sink
// untouched.
LogSink logSink = nullptr;
void* logSinkContext = nullptr;

}  // namespace

void SetLogSink(LogSink sink, void* context) {
  logSink = sink;
  logSinkContext = context;
}

// Remembers the sink it displaces, so captures can nest: the inner one collects until it ends,
// then the outer one again. They must end in the reverse of the order they began, and into must
// outlive the capture.
LogCapture::LogCapture(std::vector<std::string>& into)
    : into_(into), savedSink_(logSink), savedContext_(logSinkContext) {
  SetLogSink(&LogCapture::collect, this);
}

LogCapture::~LogCapture() {
  SetLogSink(savedSink_, savedContext_);
}

// Static so that it fits the plain LogSink pointer; the object itself arrives as context.
void LogCapture::collect(const char* text, void* context) {
  static_cast<LogCapture*>(context)->into_.emplace_back(text);
}

void LogLines(const std::vector<std::string>& lines) {
  // Goes through LogError, so a capture still in force collects these lines again instead of the
  // file getting them.
  for (const std::string& line : lines) LogError(line.c_str());
}

void LogError(const char* text) {
  if (logSink != nullptr) {
    logSink(text != nullptr ? text : "", logSinkContext);
    return;
  }
  FILE* f = platform::openFile(kErrorLogName, "a");
  if (f == nullptr) return;
  std::fprintf(f, "Reported from Vantorel:  %s\n", text != nullptr ? text : "");
  std::fclose(f);
}

// The log part follows the current sink like any other report. The message box needs an installed
// backend.
void ReportFailure(const std::string& text) {
  std::fprintf(stderr, "vantorel: %s\n", text.c_str());
  LogError(text.c_str());
  platform::backend().messageBox(text.c_str(), "Vantorel");
}

void ShowSystemError() {
  platform::Backend& b = platform::backend();
  std::string reason = b.lastErrorText();
  b.messageBox(reason.c_str(), "Error");
}

// The constant false lets a failing display call log and return in one statement.
bool LogDDResult(HResult code) {
  if (const char* name = DDResultName(code)) LogError(name);
  return false;
}

void LogDIResult(HResult code) {
  const char* name = DIResultName(code);
  LogError(name != nullptr ? name : "Unknown Error");
}

void LogDSResult(HResult code) {
  const char* name = DSResultName(code);
  LogError(name != nullptr ? name : "Unknown Direct Sound Error.");
}

void LogFileProblem(const char* path, const char* problem) {
  // The log line gets a full stop that the noted reason does not: "ended early" is logged as
  // "<path> ended early." but kept as "ended early".
  std::string line = std::string(path != nullptr ? path : "") + " " + problem + ".";
  LogError(line.c_str());
  NoteContentFailure(path, problem);
}
