// The checker's findings: one line per problem, naming the file, and the capture of the lines
// the game's own readers log while the checker has them read a file.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace check {

// A place in a text file as an editor shows it: line and column from 1 (0: the whole file).
struct Where {
  int32_t line = 0;
  int32_t column = 0;
};

// One problem: the file as the game names it, where in it, and what is wrong.
struct Problem {
  std::string file;
  std::string what;
  Where at;
};

// The line the checker prints: "<file>:<line>:<column>: <what>", or "<file>: <what>" for a
// problem of the whole file.
std::string formatProblem(const Problem& problem);

class Report {
 public:
  // Every check: records a problem once; the same file and text again adds nothing.
  void add(const std::string& file, const std::string& what, Where at = {});
  const std::vector<Problem>& problems() const { return problems_; }
  // How many problems so far: the checker runs a whole load only on characters that add none.
  size_t count() const { return problems_.size(); }
  // Whether a problem of file was recorded.
  bool names(const std::string& file) const;
  // Checks of content that loads and plays but plays badly: advice, once each, that does not
  // count as a problem.
  void advise(const std::string& file, const std::string& what, Where at = {});
  const std::vector<Problem>& advice() const { return advice_; }

 private:
  std::vector<Problem> problems_;
  std::vector<Problem> advice_;
  std::set<std::string> seen_;
};

// While alive, every line the game logs comes here instead of the log file. Captures nest: the
// newest one takes the lines until it ends.
class LogCapture {
 public:
  LogCapture();
  virtual ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

 protected:
  virtual void line(const std::string& text) = 0;

 private:
  static void take(const char* text, void* self);
  LogCapture* outer_;
};

// Every logged line becomes a problem of file; a line that starts with the file's own name
// (as the readers write them) loses that start, and a line after the file's reads were watched
// is placed at the read it came from and told in full.
class Reading : public LogCapture {
 public:
  Reading(Report& report, std::string file) : report_(report), file_(std::move(file)) {}
  // Then the mistakes the reader passed over in the file.
  ~Reading() override;

 protected:
  void line(const std::string& text) override;

 private:
  Report& report_;
  std::string file_;
  bool complained_ = false;  // the file's reader logged a line of its own
};

// Logged lines are kept for the caller to sort out.
class Collect : public LogCapture {
 public:
  std::vector<std::string> lines;

 protected:
  void line(const std::string& text) override { lines.push_back(text); }
};

}  // namespace check
