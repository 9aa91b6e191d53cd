// The checker's findings and the capture of the readers' log lines.
#include "report.h"

#include "shell/error_log.h"

namespace check {

namespace {

// The newest live capture, or null. Each capture remembers the one before it in outer_, so they
// must end in the reverse order of their creation.
LogCapture* current = nullptr;

}  // namespace

std::string formatProblem(const Problem& problem) {
  return problem.file + ": " + problem.what;
}

void Report::add(const std::string& file, const std::string& what) {
  // The newline keeps file and text apart in the key, so "ab" with "c" differs from "a" with "bc".
  if (!seen_.insert(file + '\n' + what).second) return;
  problems_.push_back({file, what});
}

void Report::advise(const std::string& file, const std::string& what) {
  // The prefix keeps advice from hiding a problem with the same text.
  if (!seen_.insert("advice\n" + file + '\n' + what).second) return;
  advice_.push_back({file, what});
}

LogCapture::LogCapture() : outer_(current) {
  current = this;
  SetLogSink(&LogCapture::take, this);
}

LogCapture::~LogCapture() {
  current = outer_;
  if (outer_ != nullptr) {
    SetLogSink(&LogCapture::take, outer_);
  } else {
    SetLogSink(nullptr, nullptr);
  }
}

void LogCapture::take(const char* text, void* self) {
  static_cast<LogCapture*>(self)->line(text);
}

void Reading::line(const std::string& text) {
  std::string what = text;
  // The size test guarantees a character after the name to compare with the blank.
  if (what.size() > file_.size() && what.compare(0, file_.size(), file_) == 0 &&
      what[file_.size()] == ' ')
    what.erase(0, file_.size() + 1);
  report_.add(file_, what);
}

}  // namespace check
