/*
 * Turns argv into a list that a program's parse loop walks with next(), reading each option
 * through current() and its value through value() or optionalValue(). Both of these move the
 * position onto the value they take, so the following next() lands on the next option. A refusal
 * prints the reason with the usage and gives back the exit status for the caller to return;
 * nothing here ends the process.
 */
#include "shell/command_line.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "replay/replay_record.h"

namespace cli {

std::string VersionLine(const std::string& program) {
  const std::string game = kGameVersion;  // "vantorel 0.19"
  // The cut keeps the space: "vantorel 0.19" gives " 0.19", which makes "vantorel-sim 0.19" for
  // that program.
  const size_t space = game.find(' ');
  return program == "vantorel" || space == std::string::npos ? game
                                                             : program + game.substr(space);
}

const std::vector<std::string>& OnlineOnlyOptions() {
  static const std::vector<std::string> options = {"--delay", "--key", "--net-sim",
                                                   "--port-mapping", "--no-port-mapping"};
  return options;
}

std::string OnlineOnlyRefusal(const std::string& option) {
  return option + " is for online play: give --host or --join too";
}

Arguments::Arguments(std::string program, const char* usage, int argc, const char* const* argv)
    : program_(std::move(program)), usage_(usage) {
  // Starts at 1 to leave out the program's own name. The arguments are copied, but usage_ stays a
  // pointer to the caller's text, which must outlive this object.
  for (int i = 1; i < argc; ++i) args_.emplace_back(argv[i]);
}

bool Arguments::next() {
  // The first call stays on argument 0 and only later ones advance, so current() may be used only
  // after next() has returned true.
  if (started_) ++i_;
  started_ = true;
  return i_ < args_.size();
}

bool Arguments::standard(int& status) const {
  const std::string& a = current();
  if (a == "--help" || a == "-h") {
    std::fputs(usage_, stdout);
  } else if (a == "--version") {
    std::printf("%s\n", VersionLine(program_).c_str());
  } else {
    return false;
  }
  status = 0;
  return true;
}

bool Arguments::value(std::string& out) {
  // Takes the next argument even when it begins with '-', so "--delay -1" reaches the caller's
  // range check.
  if (i_ + 1 >= args_.size()) {
    missing_ = current() + " needs a value";
    return false;
  }
  out = args_[++i_];
  return true;
}

bool Arguments::optionalValue(std::string& out) {
  // When the next argument is empty or looks like an option, the position stays put and the parse
  // loop meets that argument itself.
  if (i_ + 1 >= args_.size() || args_[i_ + 1].empty() || args_[i_ + 1][0] == '-') return false;
  out = args_[++i_];
  return true;
}

int Arguments::refuse(const std::string& why) const {
  std::fprintf(stderr, "%s: %s\n%s", program_.c_str(), why.c_str(), usage_);
  return kStatusUsage;
}

int Arguments::refuseUnknown() const { return refuse("unknown argument \"" + current() + "\""); }

bool Arguments::given(const std::string& option) const {
  return std::find(args_.begin(), args_.end(), option) != args_.end();
}

bool ParsePort(const std::string& text, uint16_t& port) {
  // Five digits at most keep strtol far from overflow: "99999" goes on to the range check,
  // "007733" stops here. port is unchanged on refusal.
  if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  const long n = std::strtol(text.c_str(), nullptr, 10);
  if (n < 1 || n > 65535) return false;
  port = uint16_t(n);
  return true;
}

}  // namespace cli
