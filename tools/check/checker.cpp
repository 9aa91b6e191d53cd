// The checker's order of work over the headless backend: characters, fonts, screens, effects.
#include "checker.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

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
#include "source.h"

namespace check {

namespace {

// The devices the readers need: a display for the fonts' and fighters' surfaces and a keyboard
// for the long reads' Escape test. Sound stays off: waves are read, not played.
class Devices {
 public:
  // The previously installed backend is kept as a pointer, null when there was none, so the
  // destructor can put it back. A failure does not throw: it leaves a reason in error and open()
  // false, which the caller must test before reading anything.
  explicit Devices(std::string& error)
      : previous_(platform::hasBackend() ? &platform::backend() : nullptr) {
    platform::installBackend(&backend_);
    // These are globals shared by the whole process, so they are reset to keep state from an
    // earlier run out of this one.
    display = {};
    input = {};
    sound = {};
    soundDisabled = true;
    Collect quiet;  // a device that fails says why in error instead
    platform::WindowHandle window = 0;
    if (backend_.registerWindowClass("VTL")) window = backend_.createWindow("VTL", "Vantorel");
    // The chain stops at the first step that fails, so surfaces are asked for only once the
    // display has started on a real window; window 0 means none was made.
    open_ = window != 0 && DDInit(window) && DDCreateSurfaces() && DIInit();
    if (!open_) error = "the headless display or keyboard could not be opened";
  }
  // Runs whether or not opening succeeded. The previous backend goes back last, after the
  // shutdowns, but still before the member backend_ is destroyed, or the installed pointer would
  // outlive its object.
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

// The result tells whether the check ran, not whether the data is good: a folder full of problems
// still gives true, with the problems in report.
bool CheckGameData(const std::string& folder, Report& report, std::string& error,
                   const std::string& only) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    error = folder + " is not a folder";
    return false;
  }
  const fs::path previous = fs::current_path(ec);
  // The working folder belongs to the whole process, so two checks must not run at once on
  // different threads. Relative names in folder are resolved before this point, and game paths
  // after it.
  fs::current_path(folder, ec);
  if (ec) {
    error = "cannot enter " + folder + ": " + ec.message();
    return false;
  }
  bool ok = false;
  {
    // The inner block closes the devices before the working folder is restored below.
    Devices devices(error);
    if (devices.open()) {
      Context ctx(report);
      Texts texts;
      Watch watch(texts);
      // The roster is a global too, and is emptied so that characters of an earlier check do not
      // remain in it.
      roster = {};
      std::vector<std::string> names = checkCharacters(ctx, only);
      // Fonts, screens and effects belong to the folder as a whole, so a run for one character
      // leaves them out. The names the character check returns are needed by the font check, which
      // fixes the order.
      if (only.empty()) {
        checkFonts(ctx, names);
        checkScreenPictures(ctx);
        checkEffects(ctx);
      }
      ok = true;
    }
  }
  // Reached also when the devices did not open, so the caller gets its working folder back on both
  // paths.
  fs::current_path(previous, ec);
  return ok;
}

namespace {

bool isDataFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  return std::filesystem::is_regular_file(folder / "clist.cfg", ec);
}

// The identity files clist.cfg lists, as written there.
std::vector<std::string> listedIdentities(const std::filesystem::path& folder) {
  std::vector<std::string> ids;
  std::ifstream in(folder / "clist.cfg");
  int count = 0;
  if (!(in >> count)) return ids;
  // The file starts with a count, then the paths separated by white space. The shorter of the two
  // wins: a count of 3 followed by two paths gives two. A negative count is raised to 0 before the
  // cast, which would otherwise turn it into a huge number.
  for (std::string id; ids.size() < size_t(std::max(count, 0)) && in >> id;) ids.push_back(id);
  return ids;
}

// A game path (folders by '\\') made a path of this system under folder.
std::filesystem::path under(const std::filesystem::path& folder, const std::string& gamePath) {
  // With folder "data", the game path "a\b.txt" becomes data/a/b.txt; an empty folder leaves just
  // a/b.txt.
  std::string p = gamePath;
  for (char& c : p)
    if (c == '\\') c = '/';
  return folder / p;
}

std::string lower(std::string s) {
  // The cast matters because std::tolower is undefined for negative values, which a plain char
  // above 127 can be.
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

bool FindCheckTarget(const std::string& argument, std::string& folder, std::string& only,
                     std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  only.clear();
  const fs::path given(argument);
  if (!fs::exists(given, ec)) {
    error = argument + " does not exist";
    return false;
  }
  // A data folder given directly leaves only empty, which means check everything.
  if (fs::is_directory(given, ec) && isDataFolder(given)) {
    folder = argument;
    return true;
  }
  // Made absolute and canonical so that the climb can reach every parent, and so that the
  // comparison below sees both paths in the same form.
  const fs::path target = fs::weakly_canonical(fs::absolute(given, ec), ec);
  fs::path data = target.parent_path();
  if (fs::is_directory(target, ec)) data = target;
  while (!data.empty() && !isDataFolder(data)) {
    // The root is its own parent, so without this test the climb would never end.
    if (data == data.parent_path()) {
      data.clear();
      break;
    }
    data = data.parent_path();
  }
  if (data.empty()) {
    error = argument + " is neither a data folder nor inside one (no clist.cfg above it)";
    return false;
  }
  // The character: the listed identity file that is the argument or lies in its folder.
  for (const std::string& id : listedIdentities(data)) {
    const fs::path idFile = fs::weakly_canonical(under(data, id), ec);
    // A folder matches the identity file's parent, a file matches the identity file itself, both
    // without regard to case. The first listed match wins.
    const bool match = fs::is_directory(target, ec)
                           ? lower(idFile.parent_path().string()) == lower(target.string())
                           : lower(idFile.string()) == lower(target.string());
    if (match) {
      only = id;
      // Kept relative to the working folder so the printed names stay short; it is "." when both
      // are the same. An empty result means no relative path could be formed, and the full one is
      // used.
      folder = fs::relative(data, fs::current_path(ec), ec).string();
      if (folder.empty()) folder = data.string();
      return true;
    }
  }
  error = argument + " is neither the folder nor the identity file of a character " +
          (data / "clist.cfg").string() + " lists";
  return false;
}

int RunChecker(int argc, const char* const* argv, FILE* out, FILE* err) {
  const char* const usage =
      "usage: vantorel-check [data folder | character folder | identity file] |\n"
      "       vantorel-check --help | --version\n"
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
  std::string argument = argc == 2 ? first : ".";
  std::error_code ec;
  // The installed data is the fallback only when no argument was given and the working folder has
  // no clist.cfg; a path that was given is never replaced.
  if (argc < 2 && !std::filesystem::exists("clist.cfg", ec) && !InstalledDataFolder().empty())
    argument = InstalledDataFolder();
  Report report;
  std::string error, folder, only;
  if (!FindCheckTarget(argument, folder, only, error) ||
      !CheckGameData(folder, report, error, only)) {
    std::fprintf(err, "vantorel-check: %s\n", error.c_str());
    return 2;
  }
  // Files are named from where the checker runs, so that an editor or terminal finds them.
  auto shown = [&folder](Problem p, const char* kind) {
    // For "." the folder is dropped, so names print without a leading "./". The problem was taken
    // by value, so the report keeps its own paths.
    p.file = (folder == "." ? under("", p.file) : under(folder, p.file)).string();
    p.what = kind + p.what;
    return formatProblem(p);
  };
  for (const Problem& p : report.problems()) std::fprintf(out, "%s\n", shown(p, "").c_str());
  for (const Problem& a : report.advice()) std::fprintf(out, "%s\n", shown(a, "advice: ").c_str());
  // Advice is printed and counted but leaves the exit status alone: a run with advice only still
  // returns 0.
  const std::string advice =
      report.advice().empty() ? "" : " (" + std::to_string(report.advice().size()) + " advice)";
  if (report.problems().empty()) {
    std::fprintf(err, "vantorel-check: %s: no problems found%s\n", argument.c_str(),
                 advice.c_str());
    return 0;
  }
  std::fprintf(err, "vantorel-check: %zu problems in %s%s\n", report.problems().size(),
               argument.c_str(), advice.c_str());
  return 1;
}

}  // namespace check
