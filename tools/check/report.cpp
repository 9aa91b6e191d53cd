// The checker's findings and the capture of the readers' log lines.
#include "report.h"

#include "explain.h"
#include "shell/error_log.h"

namespace check {

namespace {

// Collects findings and turns the readers' log lines into them. The newest LogCapture is the log
// sink and current points to it; each one remembers the capture before it and puts it back when it
// ends, so captures must end in reverse order. Reading hands its file's lines to explainLogged
// when reads are known, and runs lintReads at its end.
LogCapture* current = nullptr;

}  // namespace

std::string formatProblem(const Problem& problem) {
  if (problem.at.line <= 0) return problem.file + ": " + problem.what;
  return problem.file + ":" + std::to_string(problem.at.line) + ":" +
         std::to_string(problem.at.column) + ": " + problem.what;
}

void Report::add(const std::string& file, const std::string& what, Where at) {
  // The position is not part of the key, so the same text for a file is kept once, at its first
  // place.
  if (!seen_.insert(file + '\n' + what).second) return;
  problems_.push_back({file, what, at});
}

bool Report::names(const std::string& file) const {
  for (const Problem& p : problems_)
    if (p.file == file) return true;
  return false;
}

void Report::advise(const std::string& file, const std::string& what, Where at) {
  // The prefix keeps advice and a problem of the same wording from shutting each other out.
  if (!seen_.insert("advice\n" + file + '\n' + what).second) return;
  advice_.push_back({file, what, at});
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
  // The path must be followed by a blank: for file "a.txt", "a.txt bad row" becomes "bad row".
  // Other lines are reported whole and without a position.
  const bool own = what.size() > file_.size() && what.compare(0, file_.size(), file_) == 0 &&
                   what[file_.size()] == ' ';
  if (own) what.erase(0, file_.size() + 1);
  complained_ = complained_ || own;
  const Texts* texts = watchedTexts();
  const TextFile* read = own && texts != nullptr ? texts->find(file_) : nullptr;
  if (read != nullptr && !read->reads.empty()) {
    const Placed placed = explainLogged(what, *read);
    report_.add(file_, placed.what, placed.at);
    return;
  }
  report_.add(file_, what);
}

Reading::~Reading() {
  const Texts* texts = watchedTexts();
  const TextFile* read = texts != nullptr ? texts->find(file_) : nullptr;
  if (read != nullptr) lintReads(report_, file_, *read, complained_);
}

}  // namespace check
