// The checker's order of work over the headless backend: characters, fonts, screens, effects.
#include "checker.h"

#include <filesystem>

#include "audio/sound.h"
#include "characters.h"
#include "content/roster.h"
#include "graphics/display.h"
#include "input/keyboard.h"
#include "platform/backend.h"
#include "platform/headless/headless_backend.h"
#include "screens.h"
#include "shell/command_line.h"
#include "shell/data_folder.h"
#include "shell/error_log.h"

namespace check {

namespace {

// The devices the readers need: a display for the fonts' and fighters' surfaces and a keyboard
// for the long reads' Escape test. Sound stays off: waves are read, not played.
class Devices {
 public:
  explicit Devices(std::string& error)
      : previous_(platform::hasBackend() ? &platform::backend() : nullptr) {
    platform::installBackend(&backend_);
    display = {};
    input = {};
    sound = {};
    soundDisabled = true;
    Collect quiet;  // a device that fails says why in error instead
    platform::WindowHandle window = 0;
    if (backend_.registerWindowClass("VTL")) window = backend_.createWindow("VTL", "Vantorel");
    open_ = window != 0 && DDInit(window) && DDCreateSurfaces() && DIInit();
    if (!open_) error = "the headless display or keyboard could not be opened";
  }
  ~Devices() {
    DDShutdown();
    DIShutdown();
    sound = {};
    platform::installBackend(previous_);
  }
  bool open() const { return open_; }

 private:
  platform::HeadlessBackend backend_;
  platform::Backend* previous_;
  bool open_ = false;
};

}  // namespace

bool CheckGameData(const std::string& folder, Report& report, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    error = folder + " is not a folder";
    return false;
  }
  const fs::path previous = fs::current_path(ec);
  fs::current_path(folder, ec);
  if (ec) {
    error = "cannot enter " + folder + ": " + ec.message();
    return false;
  }
  bool ok = false;
  {
    Devices devices(error);
    if (devices.open()) {
      Context ctx(report);
      roster = {};
      std::vector<std::string> names = checkCharacters(ctx);
      checkFonts(ctx, names);
      checkScreenPictures(ctx);
      checkEffects(ctx);
      ok = true;
    }
  }
  fs::current_path(previous, ec);
  return ok;
}

int RunChecker(int argc, const char* const* argv, FILE* out, FILE* err) {
  const char* const usage =
      "usage: vantorel-check [data folder] | vantorel-check --help | --version\n"
      "  lists the problems of a game data folder, one line each; with no folder it checks\n"
      "  the folder it is started in when that holds game data (clist.cfg), otherwise the\n"
      "  installed data, as the game and vantorel-sim choose\n";
  const std::string first = argc >= 2 ? argv[1] : "";
  if (argc == 2 && (first == "-h" || first == "--help")) {
    std::fputs(usage, out);
    return 0;
  }
  if (argc == 2 && first == "--version") {
    std::fprintf(out, "%s\n", cli::VersionLine("vantorel-check").c_str());
    return 0;
  }
  if (argc > 2 || (!first.empty() && first[0] == '-')) {
    std::fprintf(err, "vantorel-check: %s\n%s",
                 argc > 2 ? "give one data folder" : ("unknown argument \"" + first + "\"").c_str(),
                 usage);
    return cli::kStatusUsage;
  }
  std::string folder = argc == 2 ? first : ".";
  std::error_code ec;
  if (argc < 2 && !std::filesystem::exists("clist.cfg", ec) && !InstalledDataFolder().empty())
    folder = InstalledDataFolder();
  Report report;
  std::string error;
  if (!CheckGameData(folder, report, error)) {
    std::fprintf(err, "vantorel-check: %s\n", error.c_str());
    return 2;
  }
  for (const Problem& p : report.problems()) std::fprintf(out, "%s\n", formatProblem(p).c_str());
  for (const Problem& a : report.advice())
    std::fprintf(out, "%s\n", formatProblem({a.file, "advice: " + a.what}).c_str());
  const std::string advice =
      report.advice().empty() ? "" : " (" + std::to_string(report.advice().size()) + " advice)";
  if (report.problems().empty()) {
    std::fprintf(err, "vantorel-check: %s: no problems found%s\n", folder.c_str(), advice.c_str());
    return 0;
  }
  std::fprintf(err, "vantorel-check: %zu problems in %s%s\n", report.problems().size(),
               folder.c_str(), advice.c_str());
  return 1;
}

}  // namespace check
