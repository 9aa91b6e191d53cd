// What every program of the game answers the same way on its command line: --help prints the
// usage on standard output and succeeds, --version prints the version, and a refused command
// line says why on standard error with the usage and ends with kStatusUsage.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cli {

inline constexpr int kStatusUsage = 2;

// "vantorel 0.19" for the game, "vantorel-sim 0.19" for another program.
std::string VersionLine(const std::string& program);

// Options that only mean something online; each refused without --host or --join.
const std::vector<std::string>& OnlineOnlyOptions();
std::string OnlineOnlyRefusal(const std::string& option);

// Walks a program's arguments. The parse loop asks for each option's value through value():
// a missing one is named ("--replay needs a value") and ends the parse.
class Arguments {
 public:
  Arguments(std::string program, const char* usage, int argc, const char* const* argv);

  // The next argument, false past the last.
  bool next();
  const std::string& current() const { return args_[i_]; }
  // --help or --version: printed on standard output; status is then 0.
  bool standard(int& status) const;
  // The current option's value; false (and the refusal set) when there is none.
  bool value(std::string& out);
  // A value that may be left out: the next argument unless it is an option.
  bool optionalValue(std::string& out);
  // Prints "PROGRAM: WHY" and the usage on standard error; returns kStatusUsage.
  int refuse(const std::string& why) const;
  // The refusal value() left, or "unknown argument" for the current one.
  int refuseMissing() const { return refuse(missing_); }
  int refuseUnknown() const;
  // Whether an option was given anywhere on the command line.
  bool given(const std::string& option) const;

 private:
  std::string program_;
  const char* usage_;
  std::vector<std::string> args_;
  size_t i_ = 0;
  bool started_ = false;
  std::string missing_;
};

// The port of --host [PORT]: 1 to 65535.
bool ParsePort(const std::string& text, uint16_t& port);

}  // namespace cli
