// The backend the game plays on: an SDL2 window with the picture scaled to fit.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/backend.h"

namespace platform {

// Where the backend keeps its files; each is asked for when first needed, and an empty answer
// (or no function) means none: settings then last for the run only, and F12 says it cannot
// write.
struct SdlFiles {
  std::function<std::string()> settingsPath;      // settings.cfg, read when the window is made
  std::function<std::string()> screenshotFolder;  // asked at each screenshot
  // Called when the connection to the display is lost, just before the program ends: what a
  // closed window would have written (a battle's replay) is written here.
  std::function<void()> displayLost;
};

// A new SDL backend; SDL itself starts when the window is made. From then on a hang-up (SIGHUP:
// the terminal closed) is taken as the window closed, as SDL takes SIGINT and SIGTERM.
std::unique_ptr<Backend> makeSdlBackend(SdlFiles files = {});

}  // namespace platform
